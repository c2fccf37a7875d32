// The About dialog: template "dlgAbout", procedure DlgAboutProc.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"
#include "resources/dialog_controls.h"

namespace lyr::frame {

// The controls of "dlgAbout", by name.
using enum res::AboutDialogControl;

// The text of the static kAboutText: the four version texts, two credit lines, at most 263 bytes.
std::string AboutText();

// WM_INITDIALOG sets AboutText() into its static; commands IDOK and IDCANCEL end the dialog; every
// other command is taken as handled. Other messages: 0.
intptr_t DlgAboutProc(ui::Dialog* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace lyr::frame
