// Results windows on the headless adapter over files in a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/program.h"
#include "platform/headless/headless_adapter.h"
#include "platform/headless/headless_controls.h"
#include "platform/headless/headless_windows.h"
#include "search/search_query.h"

namespace lyr::results::testing {

class ResultsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The temporary directory alone, for tests that start the whole program.
  void prepareDirectory();

  // Writes a file below the temporary directory (directories made as needed); returns its path.
  std::string write(const std::string& name, const std::string& bytes);
  std::string read(const std::string& name) const;
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // A query of the temporary directory: every file but *.exe, recursing unless told.
  search::SearchQuery request(const char* word1, uint32_t flags = search::kRecurse,
                              const char* word2 = "", uint8_t link = 0);
  // Opens a results window on the query.
  headless::HeadlessChild* open(const search::SearchQuery& query);
  // Waits until the window's search has ended.
  static void wait(ui::Window* window);
  static headless::HeadlessTree* treeOf(ui::Window* window);
  static std::string statusOf(ui::Window* window);
  // The root item whose text begins with `prefix`.
  static ui::TreeItem fileItem(ui::Window* window, const std::string& prefix);
  static void expandAll(ui::Window* window);
  // What lyrgrep prints for the query (the run into its in-memory tree, then the results text).
  static std::string lyrgrepText(const search::SearchQuery& query);

  std::filesystem::path dir_;
  app::Program program_;  // the test's own; outlives the adapter
  headless::HeadlessAdapter adapter_;
  ui::FrameWindow* frame_ = nullptr;
  ui::MdiClient* mdi_ = nullptr;
};

}  // namespace lyr::results::testing
