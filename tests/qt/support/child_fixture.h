// A frame with one MDI child on the Qt adapter, for tests of the controls a child holds; the
// adapter serves a program of the test's own, at its defaults.
#pragma once

#include <gtest/gtest.h>

#include "app/program.h"
#include "platform/qt/qt_adapter.h"

namespace lyr::qt::testing {

class ChildFixture : public ::testing::Test {
 protected:
  static intptr_t QuietProc(ui::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

  void SetUp() override {
    app::AttachProgram(adapter_, program_);
    ASSERT_TRUE(adapter_.registerClass({"Kid", QuietProc, ""}));
    ui::FrameSpec spec;
    spec.className = "Lyrshell";
    spec.rect = {10, 10, 620, 460};
    spec.proc = QuietProc;
    frame_ = adapter_.createFrame(spec);
    ASSERT_NE(frame_, nullptr);
    child_ = frame_->mdiClient()->createChild("Kid", 0);
    ASSERT_NE(child_, nullptr);
  }
  void TearDown() override {
    if (frame_) frame_->destroy();
  }

  app::Program program_;  // outlives the adapter
  QtAdapter adapter_;
  ui::FrameWindow* frame_ = nullptr;
  ui::Window* child_ = nullptr;
};

}  // namespace lyr::qt::testing
