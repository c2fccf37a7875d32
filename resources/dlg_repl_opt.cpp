// Dialog template "dlgReplOpt": the replace options (the separator of a rule's two sides, and
// whether a run follows links to files outside its directory).
#include "platform/ui/message_box.h"
#include "platform/ui/templates.h"
#include "resources/dialog_controls.h"
#include "resources/registry.h"

namespace lyr::res {
namespace {

using ui::ControlKind;
using ui::kNoControl;

constexpr ui::ControlTemplate kControls[] = {
    {ControlKind::Static, kNoControl, "Word separator :", 9, 10, 59, 10},
    {ControlKind::Edit, kSeparatorEdit, nullptr, 74, 9, 9, 11, ui::kBorder | ui::kAutoHScroll},
    {ControlKind::PushButton, ui::IDOK, "OK", 105, 7, 20, 17},
    {ControlKind::CheckBox, kFollowLinksBox, "&Follow links out of the directory", 9, 27, 130, 10},
};

// clang-format off
constexpr ui::DialogTemplate kDlgReplOpt{
    "dlgReplOpt", "Replace options", "Helv", 8, 70, 71, 145, 42,
    ui::kVisible | ui::kCaption | ui::kSysMenu, kControls};
// clang-format on

}  // namespace

const ui::DialogTemplate& DlgReplOptTemplate() { return kDlgReplOpt; }

}  // namespace lyr::res
