// Dialog template "dlgConfRepl": the replace configuration.
#include "platform/ui/templates.h"
#include "resources/dialog_controls.h"
#include "resources/registry.h"

namespace lyr::res {
namespace {

using ui::ControlKind;
using ui::kNoControl;

// Template order is the tab order, the dialog's reading order: the script at the left with its
// buttons, then the directory, the mask, the options and the mode at the right. The four mode
// buttons follow each other and form one group. Mnemonics are unique in the dialog.
constexpr ui::ControlTemplate kControls[] = {
    {ControlKind::Static, kHelpLine, nullptr, 3, 3, 243, 12, ui::kSunken | ui::kCentered},
    {ControlKind::Edit, kScriptBoxControl, nullptr, 3, 18, 243, 162,
     ui::kMultiline | ui::kBorder | ui::kVScroll | ui::kWantReturn | ui::kAutoHScroll},
    {ControlKind::PushButton, kLoadButton, "&load", 26, 190, 44, 22},
    {ControlKind::PushButton, kSaveButton, "&save", 99, 190, 44, 22},
    {ControlKind::PushButton, kStartButton, "repla&ce", 184, 188, 58, 26},
    {ControlKind::Static, kNoControl, "base directory", 253, 3, 115, 12, ui::kSunken},
    {ControlKind::ComboBox, kDirCombo, nullptr, 253, 18, 115, 60, ui::kAutoHScroll},
    {ControlKind::Static, kNoControl, "file mask", 253, 34, 115, 12, ui::kSunken},
    {ControlKind::ComboBox, kMaskCombo, nullptr, 253, 50, 117, 60, ui::kAutoHScroll},
    {ControlKind::GroupBox, kNoControl, "Options", 253, 69, 115, 39},
    {ControlKind::CheckBox, kIgnoreCaseBox, "&Ignore case", 259, 78, 60, 10},
    {ControlKind::CheckBox, kRecurseBox, "&Recurse", 323, 78, 40, 10},
    {ControlKind::CheckBox, kWholeWordBox, "&Whole word", 260, 94, 55, 10},
    {ControlKind::GroupBox, kNoControl, "Mode", 253, 121, 115, 63},
    {ControlKind::RadioButton, kReplaceWordsButton, "Re&place", 263, 133, 58, 9},
    {ControlKind::RadioButton, kRemoveLineButton, "R&emove line on match", 263, 145, 83, 10},
    {ControlKind::RadioButton, kAddLineAfterButton, "&Add line after matching one", 264, 157, 101,
     12},
    {ControlKind::RadioButton, kAddAtOffsetButton, "A&dd at offset", 264, 169, 93, 11},
    // Beside "replace", under the modes: last in the reading order.
    {ControlKind::PushButton, kPreviewButton, "Pre&view", 253, 188, 58, 26},
};

// clang-format off
constexpr ui::DialogTemplate kDlgConfRepl{
    "dlgConfRepl", "replace configuration", "Helv", 8, 8, 52, 375, 220,
    ui::kVisible | ui::kCaption | ui::kSysMenu, kControls};
// clang-format on

}  // namespace

const ui::DialogTemplate& DlgConfReplTemplate() { return kDlgConfRepl; }

}  // namespace lyr::res
