// A dialog kept in memory, for tests: the implementation.
#include "platform/headless/headless_dialog.h"

#include <cstdio>
#include <cstdlib>

namespace lyr::headless {

// Keeps a dialog's controls as plain states in memory and lets a test drive its procedure without
// a real window. The constructor makes one state for each control number given, and the getters
// and setters pass straight through to those states without sending the procedure any message. The
// send methods all go through callProc, which runs the procedure before it returns, so a test can
// read the procedure's changes right after the call.
HeadlessDialog::HeadlessDialog(const std::vector<int>& controls, ui::DialogProc proc,
                               ui::Adapter* adapter)
    : proc_(proc), adapter_(adapter) {
  for (int c : controls) controls_.add(c);
}

ui::Adapter& HeadlessDialog::adapter() {
  // The return type is a reference and cannot express "none", so a dialog made without an adapter
  // stops the process with a message.
  if (!adapter_) {
    std::fputs("HeadlessDialog: adapter() asked of a dialog made without an adapter\n", stderr);
    std::abort();
  }
  return *adapter_;
}

bool HeadlessDialog::isChecked(int control) const { return controls_.isChecked(control); }
void HeadlessDialog::setChecked(int control, bool checked) {
  controls_.setChecked(control, checked);
}
std::string HeadlessDialog::text(int control) const { return controls_.text(control); }
void HeadlessDialog::setText(int control, std::string_view text) {
  controls_.setText(control, text);
}
void HeadlessDialog::enable(int control, bool enabled) { controls_.enable(control, enabled); }
bool HeadlessDialog::isEnabled(int control) const { return controls_.isEnabled(control); }
void HeadlessDialog::show(int control, bool visible) { controls_.show(control, visible); }
bool HeadlessDialog::isVisible(int control) const { return controls_.isVisible(control); }
void HeadlessDialog::addItem(int control, std::string_view text) {
  controls_.addItem(control, text);
}
void HeadlessDialog::clearItems(int control) { controls_.clearItems(control); }
int HeadlessDialog::itemCount(int control) const { return controls_.itemCount(control); }
std::string HeadlessDialog::itemText(int control, int index) const {
  return controls_.itemText(control, index);
}
int HeadlessDialog::selection(int control) const { return controls_.selection(control); }
void HeadlessDialog::setSelection(int control, int index) {
  controls_.setSelection(control, index);
}

// Only notes the result: messages sent afterwards still reach the procedure, and a second call
// overwrites the first value.
void HeadlessDialog::end(intptr_t result) {
  ended_ = true;
  result_ = result;
}

intptr_t HeadlessDialog::callProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return proc_ ? proc_(this, message, wParam, lParam) : 0;
}

intptr_t HeadlessDialog::sendInit(intptr_t parameter) {
  return callProc(ui::WM_INITDIALOG, 0, parameter);
}

// setChecked, setText and setSelection notify nobody, so a test changes the state first and then
// sends the matching notification here.
intptr_t HeadlessDialog::sendCommand(uint16_t control, uint16_t notification) {
  return callProc(ui::WM_COMMAND, ui::MakeCommand(control, notification), 0);
}

}  // namespace lyr::headless
