// Mnemonics of the program's dialogs and menu: within one dialog (controls shown together) and
// one menu, each letter stands for one control or item, so that Alt+letter does what it shows.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

#include "platform/ui/templates.h"
#include "resources/registry.h"

namespace lyr::res {
namespace {

// The mnemonic of a text: the letter after a single "&", lower case; 0 for none.
char Mnemonic(const char* text) {
  if (!text) return 0;
  for (const char* p = text; *p; ++p) {
    if (*p != '&') continue;
    if (p[1] == '&') {
      ++p;
      continue;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(p[1])));
  }
  return 0;
}

TEST(Mnemonics, AreUniqueInEveryDialog) {
  for (const ui::DialogTemplate* d : AllDialogs()) {
    std::map<char, const ui::ControlTemplate*> seen;
    for (const ui::ControlTemplate& c : d->controls) {
      const char m = Mnemonic(c.text);
      if (m == 0) continue;
      auto [it, added] = seen.emplace(m, &c);
      // Two controls may share a letter only when neither is shown from the start: the dialog
      // shows one of them, in a mode of its own.
      const bool bothHidden = (c.style & ui::kHidden) && (it->second->style & ui::kHidden);
      EXPECT_TRUE(added || bothHidden)
          << d->name << ": \"" << it->second->text << "\" and \"" << c.text << "\"";
    }
  }
}

TEST(Mnemonics, AreUniqueInEveryMenu) {
  std::map<char, const char*> bar;
  for (const ui::MenuPopup& popup : MasterMenu().popups) {
    if (const char m = Mnemonic(popup.text)) {
      auto [it, added] = bar.emplace(m, popup.text);
      EXPECT_TRUE(added) << "\"" << it->second << "\" and \"" << popup.text << "\"";
    }
    std::map<char, const char*> items;
    for (const ui::MenuItem& item : popup.items) {
      const char m = Mnemonic(item.text);
      if (m == 0) continue;
      auto [it, added] = items.emplace(m, item.text);
      EXPECT_TRUE(added) << popup.text << ": \"" << it->second << "\" and \"" << item.text << "\"";
    }
  }
}

}  // namespace
}  // namespace lyr::res
