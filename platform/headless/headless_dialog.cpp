// A dialog kept in memory, for tests: the implementation.
#include "platform/headless/headless_dialog.h"

#include <cstdio>
#include <cstdlib>

namespace lyr::headless {

HeadlessDialog::HeadlessDialog(const std::vector<int>& controls, ui::DialogProc proc,
                               ui::Adapter* adapter)
    : proc_(proc), adapter_(adapter) {
  for (int c : controls) controls_.emplace(c, Control{});
}

ui::Adapter& HeadlessDialog::adapter() {
  if (!adapter_) {
    std::fputs("HeadlessDialog: adapter() asked of a dialog made without an adapter\n", stderr);
    std::abort();
  }
  return *adapter_;
}

HeadlessDialog::Control* HeadlessDialog::find(int control) {
  const auto it = controls_.find(control);
  return it == controls_.end() ? nullptr : &it->second;
}

const HeadlessDialog::Control* HeadlessDialog::find(int control) const {
  const auto it = controls_.find(control);
  return it == controls_.end() ? nullptr : &it->second;
}

bool HeadlessDialog::isChecked(int control) const {
  const Control* c = find(control);
  return c && c->checked;
}

void HeadlessDialog::setChecked(int control, bool checked) {
  if (Control* c = find(control)) c->checked = checked;
}

std::string HeadlessDialog::text(int control) const {
  const Control* c = find(control);
  return c ? c->text : std::string();
}

void HeadlessDialog::setText(int control, std::string_view text) {
  if (Control* c = find(control)) c->text = text;
}

void HeadlessDialog::enable(int control, bool enabled) {
  if (Control* c = find(control)) c->enabled = enabled;
}

bool HeadlessDialog::isEnabled(int control) const {
  const Control* c = find(control);
  return c && c->enabled;
}

void HeadlessDialog::show(int control, bool visible) {
  if (Control* c = find(control)) c->visible = visible;
}

bool HeadlessDialog::isVisible(int control) const {
  const Control* c = find(control);
  return c && c->visible;
}

void HeadlessDialog::addItem(int control, std::string_view text) {
  if (Control* c = find(control)) c->items.emplace_back(text);
}

void HeadlessDialog::clearItems(int control) {
  if (Control* c = find(control)) {
    c->items.clear();
    c->selection = -1;
  }
}

int HeadlessDialog::itemCount(int control) const {
  const Control* c = find(control);
  return c ? static_cast<int>(c->items.size()) : 0;
}

std::string HeadlessDialog::itemText(int control, int index) const {
  const Control* c = find(control);
  if (!c || index < 0 || static_cast<size_t>(index) >= c->items.size()) return {};
  return c->items[static_cast<size_t>(index)];
}

int HeadlessDialog::selection(int control) const {
  const Control* c = find(control);
  return c ? c->selection : -1;
}

void HeadlessDialog::setSelection(int control, int index) {
  if (Control* c = find(control))
    c->selection = index >= 0 && static_cast<size_t>(index) < c->items.size() ? index : -1;
}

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

intptr_t HeadlessDialog::sendCommand(uint16_t control, uint16_t notification) {
  return callProc(ui::WM_COMMAND, ui::MakeCommand(control, notification), 0);
}

}  // namespace lyr::headless
