// The dialog port: a dialog built from a template whose controls are addressed by control number.
// Adapters: platform/qt (Qt Widgets), platform/headless (in memory, for tests).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/window.h"

namespace lyr::ui {

class ScriptBox;

// A dialog built from a template; controls are addressed by their control number. Calls naming a
// control the dialog does not have do nothing and read as empty / unchecked. When two controls
// share a number, the first of the template answers.
//
// Commands reach the dialog procedure as WM_COMMAND with MakeCommand(id, notification): a click
// on a button gives its number; Enter gives IDOK (1) and Escape or the close box give IDCANCEL
// (2), whether or not the template has such a button; close() gives IDCANCEL as the close box
// does. Check boxes and radio buttons of the template toggle by themselves (automatic); a click
// also sends their command.
class Dialog : public Window {
 public:
  virtual bool isChecked(int control) const = 0;
  virtual void setChecked(int control, bool checked) = 0;
  virtual std::string text(int control) const = 0;
  virtual void setText(int control, std::string_view text) = 0;
  virtual void enable(int control, bool enabled) = 0;
  virtual bool isEnabled(int control) const = 0;
  virtual void show(int control, bool visible) = 0;
  virtual bool isVisible(int control) const = 0;
  // Combo boxes and list boxes: append an item, clear, count, read, select (-1: none).
  virtual void addItem(int control, std::string_view text) = 0;
  virtual void clearItems(int control) = 0;
  virtual int itemCount(int control) const = 0;
  virtual std::string itemText(int control, int index) const = 0;
  virtual int selection(int control) const = 0;
  virtual void setSelection(int control, int index) = 0;
  // Ends a modal dialog with `result`, or closes a modeless one. The dialog object stays valid
  // until the procedure call that ended it has returned.
  virtual void end(intptr_t result) = 0;

  // The user cannot type more than `limit` characters into the edit or combo box `control`;
  // text the program sets is not cut. 0: no limit.
  virtual void setTextLimit(int control, int limit) { (void)control, (void)limit; }
  // Gives the keyboard focus to a control (or to the dialog's first focusable control when the
  // control is 0).
  virtual void setControlFocus(int control) { (void)control; }
  // The multi-line edit `control` as a script box; null when the dialog has no such control.
  virtual ScriptBox* scriptBox(int control) {
    (void)control;
    return nullptr;
  }
  // The name of the template the dialog was built from ("dlgGenOpt", ...).
  virtual std::string templateName() const { return {}; }
  // True for a modal dialog.
  virtual bool isModal() const { return false; }
};

// A dialog procedure: returns non-zero when it handled the message.
using DialogProc = intptr_t (*)(Dialog* dialog, uint32_t message, uintptr_t wParam,
                                intptr_t lParam);

}  // namespace lyr::ui
