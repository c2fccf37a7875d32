// A program of its own started on the headless adapter in a temporary directory, with stand-in
// window kinds for results, replace and editor windows that record what the frame asks of them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/program.h"
#include "frame/startup.h"
#include "platform/headless/headless_adapter.h"
#include "platform/headless/headless_windows.h"

namespace lyr::frame::testing {

// What a stand-in child was asked to do.
struct StandIn {
  int updates = 0;
  int stops = 0;
  int prints = 0;
  std::string resultFile;  // empty: no selected result
  app::UpdateOutcome outcome = app::kUpdated;
  bool refuseClose = false;
  const ui::FontDescription* lastFont = nullptr;
  bool fontSet = false;
};

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the program with these arguments; the settings file may be written first.
  headless::HeadlessFrame* start(const std::vector<std::string>& arguments = {});
  // A settings file in the temporary directory holding `text`.
  void writeSettings(const std::string& text);
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::string readFile(const std::string& name) const;
  // Opens a stand-in child of a class; the record stays with the test.
  ui::Window* openChild(const char* className, StandIn& record);
  // The stand-in kinds of results, replace and editor windows, registered into `program`.
  static void addStandIns(app::Program& program);
  // The "editor" setting of the running program.
  void setEditor(const std::string& name);

  std::filesystem::path dir_;
  // The program outlives the adapter: windows reach it until they are gone.
  app::Program program_;
  headless::HeadlessAdapter adapter_;
  FrameOptions options_;
  std::vector<std::vector<std::string>> started_;  // processes the frame started
  bool startSucceeds_ = true;
  std::vector<std::string> openedFiles_;  // master-mode Edit
  headless::HeadlessFrame* frame_ = nullptr;
};

}  // namespace lyr::frame::testing
