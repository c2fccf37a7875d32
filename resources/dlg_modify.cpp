// Dialog template "dlgModify": the correction of one matched line of a results window.
#include "platform/ui/templates.h"
#include "resources/registry.h"

namespace lyr::res {
namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {ControlKind::Static, 100, "Text", 3, 3, 59, 11},
    {ControlKind::Static, 101, "Text\nbonjour", 3, 17, 309, 19, ui::kCentered},
    {ControlKind::Edit, 102, nullptr, 3, 40, 309, 14, ui::kBorder | ui::kAutoHScroll},
    {ControlKind::PushButton, 1, "OK", 319, 6, 32, 17},
    {ControlKind::PushButton, 2, "CANCEL", 319, 33, 32, 17},
};

// clang-format off
constexpr ui::DialogTemplate kDlgModify{
    "dlgModify", "modify", "Helv", 8, 20, 40, 355, 57,
    ui::kCaption | ui::kSysMenu | ui::kModalFrame, kControls};
// clang-format on

}  // namespace

const ui::DialogTemplate& DlgModifyTemplate() { return kDlgModify; }

}  // namespace lyr::res
