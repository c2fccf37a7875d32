// The general options dialog: template "dlgGenOpt", procedure dlgGenOptProc.
#pragma once

#include <cstdint>

#include "lyrkit/lyrkit.h"
#include "platform/ui/dialog.h"
#include "resources/dialog_controls.h"

namespace lyr::frame {

// The controls of "dlgGenOpt", by name.
using enum res::GeneralOptionsControl;

// Controls and GeneralOptions masks, in this order: keep .bak, begin with grep, replace, none,
// highlighting; ends with a zero mask.
extern const TabButton GeneralOptionTable[];

// WM_INITDIALOG: the check boxes and radio buttons from GeneralOptions, the editor's edit from
// "editor", the exclude mask's from "ExMask", the combo box of the editor's arguments (its list
// offers the common settings) from "EditorArgs". IDOK: GeneralOptions becomes the OR of the
// checked controls' masks (every other bit cleared), "editor", "ExMask" and "EditorArgs" take
// their controls' texts cut to 1023 characters, and the dialog closes. IDCANCEL closes it with
// nothing changed. "Results font" runs the choice of the results font, then closes the dialog as
// IDCANCEL does. Other commands are handled and do nothing; other messages give 0.
intptr_t dlgGenOptProc(ui::Dialog* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace lyr::frame
