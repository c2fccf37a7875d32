// Dialog template "dlgModify": the correction of one matched line of a results window.
#include "platform/ui/message_box.h"
#include "platform/ui/templates.h"
#include "resources/dialog_controls.h"
#include "resources/registry.h"

namespace lyr::res {
namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {ControlKind::Static, kModifyLabel, "Text", 3, 3, 59, 11},
    {ControlKind::Static, kModifyOldLine, "Text\nbonjour", 3, 17, 309, 19, ui::kCentered},
    {ControlKind::Edit, kModifyNewLine, nullptr, 3, 40, 309, 14, ui::kBorder | ui::kAutoHScroll},
    {ControlKind::PushButton, ui::IDOK, "OK", 319, 6, 32, 17},
    {ControlKind::PushButton, ui::IDCANCEL, "CANCEL", 319, 33, 32, 17},
};

// clang-format off
constexpr ui::DialogTemplate kDlgModify{
    "dlgModify", "modify", "Helv", 8, 20, 40, 355, 57,
    ui::kCaption | ui::kSysMenu | ui::kModalFrame, kControls};
// clang-format on

}  // namespace

const ui::DialogTemplate& DlgModifyTemplate() { return kDlgModify; }

}  // namespace lyr::res
