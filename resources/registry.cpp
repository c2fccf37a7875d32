// The table of dialog templates and the lookup by name.
#include "resources/registry.h"

namespace lyr::res {
namespace {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace

std::vector<const ui::DialogTemplate*> AllDialogs() {
  return {&DlgAboutTemplate(),  &DlgConfigTemplate(), &DlgConfReplTemplate(),
          &DlgGenOptTemplate(), &DlgModifyTemplate(), &DlgReplOptTemplate()};
}

const ui::DialogTemplate* FindDialog(std::string_view name) {
  for (const ui::DialogTemplate* t : AllDialogs())
    if (SameName(t->name, name)) return t;
  return nullptr;
}

}  // namespace lyr::res
