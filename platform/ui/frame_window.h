// The frame window port: the program's main window with its menu, toolbar and MDI client.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/mdi.h"
#include "platform/ui/templates.h"
#include "platform/ui/window.h"

namespace lyr::ui {

// What the frame is made of. The frame's procedure receives WM_CREATE (the MDI client and the
// toolbar exist by then), WM_COMMAND (menu and toolbar: the command number; accelerator table:
// AcceleratorCommand(number); a command the procedure leaves unhandled goes to the MDI client,
// which activates child 30 + n of the Window menu), WM_PAINT once at the first paint,
// WM_SIZE, WM_CLOSE (unhandled: the frame is destroyed) and WM_DESTROY.
struct FrameSpec {
  std::string className;  // "Lyrshell"
  std::string title;
  Rect rect;  // the restored rectangle in screen pixels
  const MenuTemplate* menu = nullptr;
  int windowMenu = -1;  // index of the popup that lists the children
  int firstChildCommand = 30;
  const ToolbarTemplate* toolbar = nullptr;
  const AcceleratorTable* accelerators = nullptr;
  std::string iconFile;
  WindowProc proc = nullptr;
  intptr_t createData = 0;
};

class FrameWindow : public Window {
 public:
  // Null when the MDI client could not be made.
  virtual MdiClient* mdiClient() = 0;
  virtual void enableMenuItem(int command, bool enabled) = 0;
  virtual bool isMenuItemEnabled(int command) const = 0;
  virtual void enableButton(int command, bool enabled) = 0;
  virtual bool isButtonEnabled(int command) const = 0;
  // The text line height of the frame's font: height plus external leading, in pixels.
  virtual int textLineHeight() const = 0;
  // The rectangle the frame has when neither maximised nor minimised, in screen pixels (left and
  // top may be negative when the frame stands partly off the screen).
  virtual Rect restoredRect() const = 0;
  virtual void show() = 0;
};

}  // namespace lyr::ui
