// The adapter port: what makes windows and dialogs, asks the user, and runs the loop.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/font.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/mdi.h"
#include "platform/ui/message_box.h"
#include "platform/ui/templates.h"

namespace lyr::ui {

// One per program (or per test). Everything here is called on the GUI thread, except
// messageBox, which a worker may call too (it then waits for the GUI thread).
class Adapter {
 public:
  virtual ~Adapter() = default;

  // Registers a window class for MDI children; false when it cannot be registered.
  virtual bool registerClass(const WindowClass& windowClass) = 0;
  virtual void unregisterClass(std::string_view name) = 0;

  // Creates the frame; its procedure's WM_CREATE runs inside this call. Null on failure.
  virtual FrameWindow* createFrame(const FrameSpec& spec) = 0;

  // A modeless dialog: WM_INITDIALOG with `param` runs inside this call; the dialog then lives
  // until it ends itself. Null when it cannot be made.
  virtual Dialog* createDialog(const DialogTemplate& templ, DialogProc proc, intptr_t param,
                               Window* owner) = 0;
  // A modal dialog: returns the value the dialog ended with, or -1 when it cannot be shown.
  virtual intptr_t runModal(const DialogTemplate& templ, DialogProc proc, intptr_t param,
                            Window* owner) = 0;

  // Shows a message box; returns the answer (IDOK, IDCANCEL, ...). `owner` may be null.
  virtual int messageBox(Window* owner, std::string_view text, std::string_view caption,
                         uint32_t flags) = 0;

  // The open and save file choosers: true when the user chose a file (then in record.fileName);
  // false when cancelled (the record unchanged).
  virtual bool openFileName(FileNameRecord& record) = 0;
  virtual bool saveFileName(FileNameRecord& record) = 0;

  // The font chooser: offers fixed-pitch fonts only when `fixedPitchOnly`; true when the user
  // chose one (then in `font`), false when cancelled (`font` unchanged).
  virtual bool chooseFont(Window* owner, FontDescription& font, bool fixedPitchOnly) = 0;

  // Runs the loop until quit(); returns the code given to quit().
  virtual int run() = 0;
  virtual void quit(int code) = 0;

  // True while a dialog made by createDialog or runModal has not ended.
  virtual bool isDialogOpen(const Dialog* dialog) const = 0;

  // A menu of `items` (MF_GRAYED and MF_SEPARATOR apply) at the point (x, y) of `owner`'s client
  // area; returns the command of the item chosen, 0 when none was.
  virtual int popupMenu(Window* owner, int x, int y, std::span<const MenuItem> items) {
    (void)owner, (void)x, (void)y, (void)items;
    return 0;
  }
  // Puts `text` (bytes, shown as the program's texts are) on the desktop's clipboard.
  virtual void setClipboardText(std::string_view text) { (void)text; }

  // One pointer kept for the program the adapter serves (what its windows share), so that a
  // window reaches it through its handle; null until set.
  void setProgram(void* program) { program_ = program; }
  void* program() const { return program_; }

 private:
  void* program_ = nullptr;
};

}  // namespace lyr::ui
