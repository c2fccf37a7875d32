// The frame every Qt test makes: the program's menu, toolbar and accelerators at 10, 10, 620x460.
#pragma once

#include "platform/ui/frame_window.h"
#include "resources/registry.h"

namespace lyr::qt::testing {

// The program's own frame, its messages going to `proc`.
inline ui::FrameSpec TestFrameSpec(ui::WindowProc proc) {
  ui::FrameSpec spec;
  spec.className = "Lyrshell";
  spec.title = "Lyrshell";
  spec.rect = {10, 10, 620, 460};
  spec.menu = &res::MasterMenu();
  spec.windowMenu = 2;
  spec.toolbar = &res::FrameToolbar();
  spec.accelerators = &res::ShellAccelerators();
  spec.proc = proc;
  return spec;
}

}  // namespace lyr::qt::testing
