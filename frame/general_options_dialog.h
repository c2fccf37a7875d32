// The general options dialog: template "dlgGenOpt", procedure dlgGenOptProc.
#pragma once

#include <cstdint>

#include "lyrkit/lyrkit.h"
#include "platform/ui/dialog.h"

namespace lyr::frame {

// Controls and GeneralOptions masks, in this order: 100 keep .bak, 110 grep, 111 replace,
// 112 none, 101 highlighting; ends with a zero mask.
extern const TabButton GeneralOptionTable[];

// The combo box of the editor's arguments ("EditorArgs"); its list offers the common settings.
inline constexpr int kCtlEditorArguments = 115;

// WM_INITDIALOG: the check boxes and radio buttons from GeneralOptions, edit 113 from "editor",
// edit 114 from "ExMask", combo box 115 from "EditorArgs". Command 1: GeneralOptions becomes the
// OR of the checked controls' masks (every other bit cleared), "editor", "ExMask" and
// "EditorArgs" take their controls' texts cut to 1023 characters,
// and the dialog closes. Command 2 closes it with nothing changed. Command 120 runs the choice
// of the results font, then closes the dialog as command 2 does. Other commands are handled and
// do nothing; other messages give 0.
intptr_t dlgGenOptProc(ui::Dialog* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace lyr::frame
