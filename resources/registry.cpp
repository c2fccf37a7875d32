// The registry of dialog templates.
#include "resources/registry.h"

#include <mutex>

#include "platform/ascii.h"

namespace lyr::res {
namespace {

struct Registry {
  std::mutex mutex;  // guards `templates`: registration runs during static initialisation
  std::vector<const ui::DialogTemplate*> templates;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

void RegisterDialog(const ui::DialogTemplate& templ) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.templates.push_back(&templ);
}

const ui::DialogTemplate* FindDialog(std::string_view name) {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  for (const ui::DialogTemplate* t : r.templates)
    if (platform::AsciiEqualFolded(t->name, name)) return t;
  return nullptr;
}

std::vector<const ui::DialogTemplate*> AllDialogs() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  return r.templates;
}

}  // namespace lyr::res
