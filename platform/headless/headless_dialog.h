// A dialog kept in memory, for tests: the dialog port over a set of controls addressed by number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/control_states.h"
#include "platform/ui/dialog.h"

namespace lyr::headless {

// Each control holds a check state, a text, enable and show states, a list of items and a
// selection; calls naming a number the dialog was not made with do nothing and read as empty or
// unchecked, as the port says. A test sets what a user would (setText, setChecked, ...) and
// sends the dialog procedure its messages.
class HeadlessDialog : public ui::Dialog {
 public:
  // `controls`: the control numbers the dialog has. `proc`: its procedure, or null. `adapter`:
  // the adapter that adapter() returns; a dialog made without one must not be asked for it.
  explicit HeadlessDialog(const std::vector<int>& controls, ui::DialogProc proc = nullptr,
                          ui::Adapter* adapter = nullptr);

  ui::Adapter& adapter() override;
  void setCaption(std::string_view text) override { caption_ = text; }
  std::string caption() const override { return caption_; }

  bool isChecked(int control) const override;
  void setChecked(int control, bool checked) override;
  std::string text(int control) const override;
  void setText(int control, std::string_view text) override;
  void enable(int control, bool enabled) override;
  bool isEnabled(int control) const override;
  void show(int control, bool visible) override;
  bool isVisible(int control) const override;
  void addItem(int control, std::string_view text) override;
  void clearItems(int control) override;
  int itemCount(int control) const override;
  std::string itemText(int control, int index) const override;
  int selection(int control) const override;
  // An index outside the items selects nothing (-1).
  void setSelection(int control, int index) override;
  void end(intptr_t result) override;

  bool hasControl(int control) const { return controls_.find(control) != nullptr; }
  // Sends WM_INITDIALOG with `parameter` to the procedure; returns its result (0 without one).
  intptr_t sendInit(intptr_t parameter);
  // Sends WM_COMMAND with MakeCommand(control, notification); returns the procedure's result.
  intptr_t sendCommand(uint16_t control, uint16_t notification = ui::BN_CLICKED);
  // True once end() was called; result() is the value it was given.
  bool ended() const { return ended_; }
  intptr_t result() const { return result_; }

 private:
  intptr_t callProc(uint32_t message, uintptr_t wParam, intptr_t lParam);

  ControlStates controls_;
  ui::DialogProc proc_;
  ui::Adapter* adapter_;
  std::string caption_;
  bool ended_ = false;
  intptr_t result_ = 0;
};

}  // namespace lyr::headless
