// The registry of dialog templates.
#include "resources/registry.h"

#include <mutex>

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

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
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
    if (SameName(t->name, name)) return t;
  return nullptr;
}

std::vector<const ui::DialogTemplate*> AllDialogs() {
  Registry& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  return r.templates;
}

}  // namespace lyr::res
