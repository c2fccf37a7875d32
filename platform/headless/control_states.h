// The controls of a dialog kept in memory, addressed by their numbers: what both headless
// dialogs hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_controls.h"
#include "platform/ui/templates.h"

namespace lyr::headless {

struct ControlState {
  ui::ControlKind kind = ui::ControlKind::Static;
  int id = 0;
  uint32_t style = 0;
  std::string text;
  bool checked = false;
  bool enabled = true;
  bool visible = true;
  std::vector<std::string> items;
  int selection = -1;
  int textLimit = 0;  // what the user can type at most; 0: no limit
  std::unique_ptr<HeadlessScriptBox> scriptBox;
};

// Calls naming a number the dialog lacks do nothing and read as empty or unchecked, as the
// dialog port says.
class ControlStates {
 public:
  // Adds a control after the others; states already added stay where they are.
  ControlState& add(int id, ui::ControlKind kind = ui::ControlKind::Static, uint32_t style = 0);
  ControlState* find(int id);
  const ControlState* find(int id) const;
  // The control added `index`-th (a dialog template's order).
  ControlState& at(std::size_t index) { return states_[index]; }
  std::size_t size() const { return states_.size(); }

  bool isChecked(int id) const;
  void setChecked(int id, bool checked);
  std::string text(int id) const;
  void setText(int id, std::string_view text);
  void enable(int id, bool enabled);
  bool isEnabled(int id) const;
  void show(int id, bool visible);
  bool isVisible(int id) const;
  // A sorted list (kSorted) keeps its items in the order the platform's sorted lists use.
  void addItem(int id, std::string_view text);
  void clearItems(int id);
  int itemCount(int id) const;
  std::string itemText(int id, int index) const;
  int selection(int id) const;
  // An index outside the items selects nothing (-1); a combo box's text follows its selection.
  void setSelection(int id, int index);

 private:
  std::deque<ControlState> states_;
};

}  // namespace lyr::headless
