// Dialog template "dlgConfRepl": the replace configuration.
#include "platform/ui/templates.h"
#include "resources/registry.h"

namespace lyr::res {
namespace {

using ui::ControlKind;
using ui::kNoControl;

// Template order is the tab order, the dialog's reading order: the script at the left with its
// buttons, then the directory, the mask, the options and the mode at the right. The four mode
// buttons follow each other and form one group. Mnemonics are unique in the dialog.
constexpr ui::ControlTemplate kControls[] = {
    {ControlKind::Static, 106, nullptr, 3, 3, 243, 12, ui::kSunken | ui::kCentered},
    {ControlKind::Edit, 100, nullptr, 3, 18, 243, 162,
     ui::kMultiline | ui::kBorder | ui::kVScroll | ui::kWantReturn | ui::kAutoHScroll},
    {ControlKind::PushButton, 121, "&load", 26, 190, 44, 22},
    {ControlKind::PushButton, 122, "&save", 99, 190, 44, 22},
    {ControlKind::PushButton, 120, "repla&ce", 184, 188, 58, 26},
    {ControlKind::Static, kNoControl, "base directory", 253, 3, 115, 12, ui::kSunken},
    {ControlKind::ComboBox, 105, nullptr, 253, 18, 115, 60, ui::kAutoHScroll},
    {ControlKind::Static, kNoControl, "file mask", 253, 34, 115, 12, ui::kSunken},
    {ControlKind::ComboBox, 101, nullptr, 253, 50, 117, 60, ui::kAutoHScroll},
    {ControlKind::GroupBox, kNoControl, "Options", 253, 69, 115, 39},
    {ControlKind::CheckBox, 102, "&Ignore case", 259, 78, 60, 10},
    {ControlKind::CheckBox, 103, "&Recurse", 323, 78, 40, 10},
    {ControlKind::CheckBox, 104, "&Whole word", 260, 94, 55, 10},
    {ControlKind::GroupBox, kNoControl, "Mode", 253, 121, 115, 63},
    {ControlKind::RadioButton, 111, "Re&place", 263, 133, 58, 9},
    {ControlKind::RadioButton, 110, "R&emove line on match", 263, 145, 83, 10},
    {ControlKind::RadioButton, 112, "&Add line after matching one", 264, 157, 101, 12},
    {ControlKind::RadioButton, 113, "A&dd at offset", 264, 169, 93, 11},
    // Beside "replace", under the modes: last in the reading order.
    {ControlKind::PushButton, 123, "Pre&view", 253, 188, 58, 26},
};

// clang-format off
constexpr ui::DialogTemplate kDlgConfRepl{
    "dlgConfRepl", "replace configuration", "Helv", 8, 8, 52, 375, 220,
    ui::kVisible | ui::kCaption | ui::kSysMenu, kControls};
// clang-format on

}  // namespace

const ui::DialogTemplate& DlgConfReplTemplate() { return kDlgConfRepl; }

}  // namespace lyr::res
