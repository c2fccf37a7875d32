// The table of dialog templates and the lookup by name.
#include "resources/registry.h"

#include "platform/ascii.h"

namespace lyr::res {

std::vector<const ui::DialogTemplate*> AllDialogs() {
  return {&DlgAboutTemplate(),  &DlgConfigTemplate(), &DlgConfReplTemplate(),
          &DlgGenOptTemplate(), &DlgModifyTemplate(), &DlgReplOptTemplate()};
}

const ui::DialogTemplate* FindDialog(std::string_view name) {
  for (const ui::DialogTemplate* t : AllDialogs())
    if (platform::AsciiEqualFolded(t->name, name)) return t;
  return nullptr;
}

}  // namespace lyr::res
