// Radio groups and control lookup in dialog templates.
#include "platform/ui/template_rules.h"

namespace lyr::ui {

// Both functions scan the template's controls in order and answer with indexes: RadioGroupOf
// widens outward from the given button, FindControl stops at the first match.
std::pair<size_t, size_t> RadioGroupOf(const DialogTemplate& templ, size_t index) {
  const auto& c = templ.controls;
  if (index >= c.size() || c[index].kind != ControlKind::RadioButton) return {index, index + 1};
  size_t first = index;
  while (first > 0 && !(c[first].style & kGroup) && c[first - 1].kind == ControlKind::RadioButton)
    --first;
  // Starts after the button at index, whose own kGroup must not end the group it opens.
  size_t last = index + 1;
  while (last < c.size() && c[last].kind == ControlKind::RadioButton && !(c[last].style & kGroup))
    ++last;
  return {first, last};
}

size_t FindControl(const DialogTemplate& templ, int id) {
  for (size_t i = 0; i < templ.controls.size(); ++i)
    if (templ.controls[i].id == id) return i;
  return templ.controls.size();
}

}  // namespace lyr::ui
