// Dialog template "dlgAbout": the version texts.
#include "platform/ui/message_box.h"
#include "platform/ui/templates.h"
#include "resources/dialog_controls.h"
#include "resources/registry.h"

namespace lyr::res {
namespace {

using ui::ControlKind;

// Describes the about box as constant data: a centred static without a caption, reached by its
// number kAboutText, and below it the default button OK.
constexpr ui::ControlTemplate kControls[] = {
    {ControlKind::Static, kAboutText, nullptr, 9, 7, 115, 103, ui::kCentered | ui::kSunken},
    {ControlKind::PushButton, ui::IDOK, "OK", 42, 127, 45, 25, ui::kDefaultButton},
};

// The button ends at 127 + 25 = 152 of the 164 units of height.
constexpr ui::DialogTemplate kDlgAbout{
    "dlgAbout", "About", "Helv", 8, 54, 62, 134, 164, ui::kModalFrame | ui::kCaption | ui::kSysMenu,
    kControls};

}  // namespace

const ui::DialogTemplate& DlgAboutTemplate() { return kDlgAbout; }

}  // namespace lyr::res
