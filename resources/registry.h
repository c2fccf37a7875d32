// The program's resources by name: the dialog templates, the frame's menu, accelerators, toolbar
// and images. Plain constant data: nothing registers itself, nothing is set up at start-up.
#pragma once

#include <string_view>
#include <vector>

#include "platform/ui/templates.h"

namespace lyr::res {

// The dialog template of that name, compared without regard to ASCII case; null when none.
const ui::DialogTemplate* FindDialog(std::string_view name);
// Every dialog template of the program, in a fixed order.
std::vector<const ui::DialogTemplate*> AllDialogs();

// The templates one by one, each from the file of its name.
const ui::DialogTemplate& DlgAboutTemplate();     // "dlgAbout"
const ui::DialogTemplate& DlgConfigTemplate();    // "dlgConfig"
const ui::DialogTemplate& DlgConfReplTemplate();  // "dlgConfRepl"
const ui::DialogTemplate& DlgGenOptTemplate();    // "dlgGenOpt"
const ui::DialogTemplate& DlgModifyTemplate();    // "dlgModify"
const ui::DialogTemplate& DlgReplOptTemplate();   // "dlgReplOpt"

// The frame's menu MASTER, accelerator table SHELL_ACC, toolbar (with its labels and the
// "BtBmp" images) and the "BtBmp" strip itself.
const ui::MenuTemplate& MasterMenu();
const ui::AcceleratorTable& ShellAccelerators();
const ui::ToolbarTemplate& FrameToolbar();
const ui::Image& ButtonBitmap();

}  // namespace lyr::res
