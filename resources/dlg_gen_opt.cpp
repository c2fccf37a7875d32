// Dialog template "dlgGenOpt": the general options.
#include "platform/ui/templates.h"
#include "resources/registry.h"

namespace lyr::res {
namespace {

using ui::ControlKind;
using ui::kNoControl;

// Describes the general options dialog as constant data and hands out a reference to the single
// template built from it. Radio buttons 110, 111 and 112 stand next to each other, with kGroup on
// the first alone, so keep them together and in this order.
constexpr ui::ControlTemplate kControls[] = {
    {ControlKind::CheckBox, 100, "&keep .bak file", 93, 18, 64, 10},
    {ControlKind::CheckBox, 101, "&Syntaxe high", 93, 33, 58, 9},
    {ControlKind::GroupBox, 102, "begin with", 13, 10, 68, 62},
    {ControlKind::RadioButton, 110, "grep", 20, 24, 40, 10, ui::kGroup},
    {ControlKind::RadioButton, 111, "replace", 20, 38, 40, 10},
    {ControlKind::RadioButton, 112, "none", 20, 54, 40, 10},
    {ControlKind::PushButton, 1, "S&et", 118, 55, 36, 22},
    {ControlKind::GroupBox, kNoControl, nullptr, 3, 2, 167, 111},
    {ControlKind::Static, kNoControl, "Extern editor", 13, 76, 83, 11},
    {ControlKind::Edit, 113, nullptr, 12, 91, 148, 13, ui::kAutoHScroll | ui::kBorder},
    {ControlKind::PushButton, 120, "Results font", 239, 50, 60, 23},
    {ControlKind::Static, 3, "mask d'exclusion", 17, 126, 67, 12},
    {ControlKind::Edit, 114, nullptr, 15, 142, 354, 14, ui::kAutoHScroll | ui::kBorder},
};

// The unnamed group box ends at x = 170 (3 + 167), but the exclusion mask field reaches 369 (15 +
// 354), which the width of 391 has to cover.
constexpr ui::DialogTemplate kDlgGenOpt{
    "dlgGenOpt", "set general options",       "Helv",   8, 97, 78, 391,
    169,         ui::kCaption | ui::kSysMenu, kControls};

}  // namespace

const ui::DialogTemplate& DlgGenOptTemplate() { return kDlgGenOpt; }

}  // namespace lyr::res
