// The window and dialog ports: what the program's logic asks of a window and of a dialog whose
// controls are addressed by control number. Adapters: platform/qt (Qt Widgets), platform/headless.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lyr::ui {

class Adapter;

// Messages a dialog procedure receives. A command's wParam is the control number in the low 16
// bits and the notification code in the high 16 bits (0 for a button click, Enter = command 1,
// Escape or the close box = command 2).
enum : uint32_t {
  WM_INITDIALOG = 0x0110,
  WM_COMMAND = 0x0111,
};
enum : uint16_t {
  BN_CLICKED = 0,
  LBN_DBLCLK = 2,
};
constexpr uintptr_t MakeCommand(uint16_t control, uint16_t notification = 0) {
  return static_cast<uintptr_t>(control) | (static_cast<uintptr_t>(notification) << 16);
}

// A top-level or child window. Texts are byte strings (see the adapters for how they are shown).
class Window {
 public:
  virtual ~Window() = default;
  // The adapter that made this window; windows and dialogs it owns are made by the same one.
  virtual Adapter& adapter() = 0;
  virtual void setCaption(std::string_view text) = 0;
  virtual std::string caption() const = 0;
};

// A dialog built from a template; controls are addressed by their control number. Calls naming a
// control the dialog does not have do nothing and read as empty / unchecked.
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
  // Ends a modal dialog with `result`, or closes a modeless one.
  virtual void end(intptr_t result) = 0;
};

// A dialog procedure: returns non-zero when it handled the message.
using DialogProc = intptr_t (*)(Dialog* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace lyr::ui
