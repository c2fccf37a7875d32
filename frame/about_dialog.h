// The About dialog: template "dlgAbout", procedure DlgAboutProc.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

namespace lyr::frame {

// The text of static 101: the four version texts, two credit lines, at most 263 bytes.
std::string AboutText();

// WM_INITDIALOG sets AboutText() into static 101; commands 1 and 2 end the dialog; every other
// command is taken as handled. Other messages: 0.
intptr_t DlgAboutProc(ui::Dialog* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace lyr::frame
