// The controls of a dialog kept in memory.
#include "platform/headless/control_states.h"

#include <algorithm>

#include "platform/item_order.h"

namespace lyr::headless {

// Stores the state of each dialog control and carries out the dialog's calls on it by control
// number. The getters, setters and item calls look the control up through find(), which scans
// linearly and gives null for an unknown number, so each of them checks before it reads or writes.
// Nothing here locks, logs or sends a message; the calls only change the stored state. Items and
// selection belong together: the selection is an index into the items, or -1.
ControlState& ControlStates::add(int id, ui::ControlKind kind, uint32_t style) {
  ControlState& s = states_.emplace_back();
  s.id = id;
  s.kind = kind;
  s.style = style;
  return s;
}

ControlState* ControlStates::find(int id) {
  // When two controls share a number, the one added first is found; the later one can still be
  // reached through at().
  for (auto& s : states_)
    if (s.id == id) return &s;
  return nullptr;
}
const ControlState* ControlStates::find(int id) const {
  for (const auto& s : states_)
    if (s.id == id) return &s;
  return nullptr;
}

bool ControlStates::isChecked(int id) const {
  const ControlState* s = find(id);
  return s && s->checked;
}
void ControlStates::setChecked(int id, bool checked) {
  if (ControlState* s = find(id)) s->checked = checked;
}
std::string ControlStates::text(int id) const {
  const ControlState* s = find(id);
  return s ? s->text : std::string();
}
void ControlStates::setText(int id, std::string_view text) {
  if (ControlState* s = find(id)) s->text = text;
}
void ControlStates::enable(int id, bool enabled) {
  if (ControlState* s = find(id)) s->enabled = enabled;
}
bool ControlStates::isEnabled(int id) const {
  const ControlState* s = find(id);
  return s && s->enabled;
}
void ControlStates::show(int id, bool visible) {
  if (ControlState* s = find(id)) s->visible = visible;
}
bool ControlStates::isVisible(int id) const {
  const ControlState* s = find(id);
  return s && s->visible;
}

void ControlStates::addItem(int id, std::string_view text) {
  ControlState* s = find(id);
  if (!s) return;
  if (s->style & ui::kSorted) {
    // upper_bound puts a text after those that compare equal to it, so equal items keep the order
    // in which they were added.
    auto at = std::upper_bound(s->items.begin(), s->items.end(), std::string(text),
                               [](const std::string& a, const std::string& b) {
                                 return platform::CompareItemTexts(a, b) < 0;
                               });
    s->items.insert(at, std::string(text));
  } else {
    s->items.emplace_back(text);
  }
}
void ControlStates::clearItems(int id) {
  if (ControlState* s = find(id)) {
    s->items.clear();
    // The old index would point past the emptied list. The control's text stays as it was.
    s->selection = -1;
  }
}
int ControlStates::itemCount(int id) const {
  const ControlState* s = find(id);
  return s ? static_cast<int>(s->items.size()) : 0;
}
std::string ControlStates::itemText(int id, int index) const {
  const ControlState* s = find(id);
  if (!s || index < 0 || index >= static_cast<int>(s->items.size())) return {};
  return s->items[static_cast<size_t>(index)];
}
int ControlStates::selection(int id) const {
  const ControlState* s = find(id);
  return s ? s->selection : -1;
}
void ControlStates::setSelection(int id, int index) {
  ControlState* s = find(id);
  if (!s) return;
  // With three items, 2 selects the last one, while 3 or -5 gives -1.
  s->selection = (index >= 0 && index < static_cast<int>(s->items.size())) ? index : -1;
  // Clearing a combo box's selection leaves its text alone; only a valid index copies the item's
  // text.
  if (s->kind == ui::ControlKind::ComboBox && s->selection >= 0)
    s->text = s->items[static_cast<size_t>(s->selection)];
}

}  // namespace lyr::headless
