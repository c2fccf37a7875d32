// Every dialog template keeps its control numbers, in template order. Templates and procedures
// share named constants (resources/dialog_controls.h), so the numbers are written here as numbers.
#include <gtest/gtest.h>

#include <vector>

#include "resources/registry.h"

namespace lyr::res {
namespace {

constexpr int kNone = ui::kNoControl;

TEST(DialogControls, EveryTemplateKeepsItsControlNumbers) {
  struct Case {
    const char* name;
    std::vector<int> ids;  // in template order
  };
  const Case cases[] = {
      {"dlgAbout", {101, 1}},
      {"dlgConfig", {kNone, 105, 200,   kNone, 101, 101, 119, kNone, 111, kNone, 106, 107, 108,
                     kNone, 112, kNone, 102,   103, 104, 114, 113,   115, 118,   109, 110}},
      {"dlgConfRepl",
       {106, 100, 121, 122, 120, kNone, 105, kNone, 101, kNone, 102, 103, 104, kNone, 111, 110, 112,
        113, 123}},
      {"dlgGenOpt",
       {100, 101, 102, 110, 111, 112, 1, kNone, kNone, 113, 120, 3, 114, kNone, 115, kNone}},
      {"dlgModify", {100, 101, 102, 1, 2}},
      {"dlgReplOpt", {kNone, 100, 1, 101}},
  };
  ASSERT_EQ(AllDialogs().size(), std::size(cases));
  for (const Case& c : cases) {
    const ui::DialogTemplate* templ = FindDialog(c.name);
    ASSERT_NE(templ, nullptr) << c.name;
    std::vector<int> ids;
    for (const ui::ControlTemplate& control : templ->controls) ids.push_back(control.id);
    EXPECT_EQ(ids, c.ids) << c.name;
  }
}

}  // namespace
}  // namespace lyr::res
