// Dialog template "dlgGenOpt": the general options.
#include "platform/ui/message_box.h"
#include "platform/ui/templates.h"
#include "resources/dialog_controls.h"
#include "resources/registry.h"

namespace lyr::res {
namespace {

using ui::ControlKind;
using ui::kNoControl;

// Describes the general options dialog as constant data: a table of controls and the frame that
// points to it. Code reaches a control by its number, so those that are never addressed take
// kNoControl. Only "grep" carries kGroup: it opens the set of start-up buttons and must stay ahead
// of "replace" and "none". The button "S&et" has the number ui::IDOK, so Enter triggers it too.
constexpr ui::ControlTemplate kControls[] = {
    {ControlKind::CheckBox, kGenOptKeepBackup, "&keep .bak file", 93, 18, 64, 10},
    {ControlKind::CheckBox, kGenOptSyntaxHigh, "&Syntaxe high", 93, 33, 58, 9},
    {ControlKind::GroupBox, kGenOptBeginWith, "begin with", 13, 10, 68, 62},
    {ControlKind::RadioButton, kGenOptBeginGrep, "grep", 20, 24, 40, 10, ui::kGroup},
    {ControlKind::RadioButton, kGenOptBeginReplace, "replace", 20, 38, 40, 10},
    {ControlKind::RadioButton, kGenOptBeginNone, "none", 20, 54, 40, 10},
    {ControlKind::PushButton, ui::IDOK, "S&et", 118, 55, 36, 22},
    {ControlKind::GroupBox, kNoControl, nullptr, 3, 2, 167, 111},
    {ControlKind::Static, kNoControl, "Extern editor", 13, 76, 83, 11},
    {ControlKind::Edit, kGenOptEditor, nullptr, 12, 91, 148, 13, ui::kAutoHScroll | ui::kBorder},
    {ControlKind::PushButton, kGenOptResultsFont, "Results font", 239, 50, 60, 23},
    {ControlKind::Static, kGenOptExMaskLabel, "mask d'exclusion", 17, 126, 67, 12},
    {ControlKind::Edit, kGenOptExMask, nullptr, 15, 142, 354, 14, ui::kAutoHScroll | ui::kBorder},
    {ControlKind::Static, kNoControl, "Editor arguments (%f file, %l line)", 180, 76, 200, 11},
    {ControlKind::ComboBox, kGenOptEditorArguments, nullptr, 180, 91, 200, 70, ui::kAutoHScroll},
    {ControlKind::Static, kNoControl,
     "Empty: the file alone.  +%l %f: vi, vim, nano, emacs, gedit.  --goto %f:%l: VS Code.  "
     "--line %l %f: kate.  %f:%l: Sublime Text.",
     15, 160, 370, 20},
};

// Sized to hold the outermost controls: the arguments combo box ends at 180 + 200 = 380 of 391
// across, the help text at 160 + 20 = 180 of 184 down.
constexpr ui::DialogTemplate kDlgGenOpt{
    "dlgGenOpt", "set general options",       "Helv",   8, 97, 78, 391,
    184,         ui::kCaption | ui::kSysMenu, kControls};

}  // namespace

const ui::DialogTemplate& DlgGenOptTemplate() { return kDlgGenOpt; }

}  // namespace lyr::res
