// The program's resources by name: dialog templates register themselves, the frame's own menu,
// accelerators, toolbar and images are reached by function.
#pragma once

#include <string_view>
#include <vector>

#include "platform/ui/templates.h"

namespace lyr::res {

// The dialog template of that name, compared without regard to ASCII case; null when none.
const ui::DialogTemplate* FindDialog(std::string_view name);
// Every registered template, in no particular order.
std::vector<const ui::DialogTemplate*> AllDialogs();

// Adds a template to the registry. A resource file registers its templates with a static
// DialogRegistrar (the resources library is linked whole, so no file is dropped):
//   static const lyr::res::DialogRegistrar kRegister{kDlgGenOpt};
void RegisterDialog(const ui::DialogTemplate& templ);
struct DialogRegistrar {
  explicit DialogRegistrar(const ui::DialogTemplate& templ) { RegisterDialog(templ); }
};

// The frame's menu MASTER, accelerator table SHELL_ACC, toolbar (with its labels and the
// "BtBmp" images) and the "BtBmp" strip itself.
const ui::MenuTemplate& MasterMenu();
const ui::AcceleratorTable& ShellAccelerators();
const ui::ToolbarTemplate& FrameToolbar();
const ui::Image& ButtonBitmap();

}  // namespace lyr::res
