// Dialog template "dlgConfig": the search configuration (a new search, or the search defaults).
#include "platform/ui/templates.h"
#include "resources/dialog_controls.h"
#include "resources/registry.h"

namespace lyr::res {
namespace {

using ui::ControlKind;
using ui::kNoControl;

constexpr uint32_t kCombo = ui::kAutoHScroll | ui::kVScroll;

// Template order is the tab order, the dialog's reading order: the left part from top to bottom
// (directory, masks, words and their link), then the options and the buttons at the right. The
// static "exclude mask:" shares the number of the mask combo box, which comes first and so
// answers to it. Mnemonics are unique among the controls shown together.
constexpr ui::ControlTemplate kControls[] = {
    {ControlKind::Static, kNoControl, "Base directory:", 6, 1, 51, 11},
    {ControlKind::ComboBox, kCtlDir, nullptr, 5, 15, 237, 68, kCombo},
    {ControlKind::PushButton, kCtlBrowse, "Brows&e", 76, 1, 42, 12},
    {ControlKind::Static, kNoControl, "File mask:", 5, 30, 35, 11},
    {ControlKind::ComboBox, kCtlMask, nullptr, 5, 44, 117, 68, kCombo},
    {ControlKind::Static, kCtlExcludeLabel, "exclude mask:", 142, 32, 50, 10},
    {ControlKind::Edit, kCtlExcludeMask, nullptr, 141, 45, 108, 13, ui::kBorder | ui::kDisabled},
    {ControlKind::Static, kNoControl, "Word 1:", 7, 67, 31, 11},
    {ControlKind::ComboBox, kCtlWord1, nullptr, 7, 80, 105, 68, kCombo},
    {ControlKind::GroupBox, kNoControl, "Link", 123, 74, 37, 39},
    {ControlKind::RadioButton, kCtlAnd, "&And", 127, 83, 29, 10},
    {ControlKind::RadioButton, kCtlOr, "&Or", 127, 91, 29, 10},
    {ControlKind::RadioButton, kCtlXor, "&Xor", 127, 99, 29, 10},
    {ControlKind::Static, kNoControl, "Word 2:", 175, 68, 31, 11},
    {ControlKind::ComboBox, kCtlWord2, nullptr, 175, 82, 105, 68, kCombo},
    {ControlKind::GroupBox, kNoControl, "Options", 255, 1, 115, 47},
    {ControlKind::CheckBox, kCtlIgnoreCase, "&Ignore case", 261, 12, 60, 10},
    {ControlKind::CheckBox, kCtlRecurse, "&Recurse", 325, 12, 40, 10},
    {ControlKind::CheckBox, kCtlWholeWord, "&Whole word", 261, 25, 55, 10},
    {ControlKind::CheckBox, kCtlJoker, "&Joker", 326, 25, 40, 10},
    {ControlKind::CheckBox, kCtlBinary, "&Binary", 295, 36, 40, 10, ui::kPushLike | ui::kNotify},
    {ControlKind::CheckBox, kCtlFollowLinks, "&Follow links out of the directory", 255, 50, 115,
     10},
    {ControlKind::PushButton, kCtlSearch, "&Search", 296, 81, 33, 22, ui::kHidden},
    {ControlKind::PushButton, kCtlDefault, "&Default", 338, 81, 33, 22, ui::kHidden},
    {ControlKind::PushButton, kCtlSetDefault, "&Set default", 296, 81, 73, 23, ui::kHidden},
};

// clang-format off
constexpr ui::DialogTemplate kDlgConfig{
    "dlgConfig", "", "Helv", 8, 25, 72, 375, 113,
    ui::kVisible | ui::kCaption | ui::kSysMenu, kControls};
// clang-format on

}  // namespace

const ui::DialogTemplate& DlgConfigTemplate() { return kDlgConfig; }

}  // namespace lyr::res
