// The modify dialog "dlgModify": the user retypes one matched line of a results window.
#pragma once

#include <cstdint>
#include <string>

#include "resources/dialog_controls.h"

namespace lyr::ui {
class Dialog;
}

namespace lyr::results {

// The controls of "dlgModify", by name.
using enum res::ModifyDialogControl;

// The dialog procedure. WM_INITDIALOG's parameter is a std::string* holding the line item's
// text; OK (command 1) writes the edited line into it after the label's ": " (at most 1023 bytes
// in all) and ends the dialog with 1; command 2 ends it with 0 and leaves the text as it was.
intptr_t DlgModifyProc(ui::Dialog* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace lyr::results
