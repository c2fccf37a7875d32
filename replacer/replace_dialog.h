// The replace configuration dialog (dlgConfRepl): its controls, option and mode tables, help lines.
#pragma once

#include <cstdint>
#include <string>

#include "lyrkit/lyrkit.h"
#include "resources/dialog_controls.h"

namespace lyr::app {
class ChildKinds;
}  // namespace lyr::app
namespace lyr::ui {
class Dialog;
}  // namespace lyr::ui

namespace lyr::replace {

// The controls of "dlgConfRepl" and "dlgReplOpt", by name.
using enum res::ReplaceDialogControl;
using enum res::ReplaceOptionsControl;

// (bit, control) tables for InitTabButton and CheckTabButton, each ending with bit 0.
extern const TabButton ReplaceOptionTable[];  // ignore case, recurse, whole word
extern const TabButton ReplaceModeTable[];    // the four mode buttons

// The help line shown for a mode button (110 to 113), with `separator` standing between the two
// sides of a rule; empty for any other control. A NUL separator ends the text where it stands.
std::string ModeHelpLine(int modeButton, char separator);

// The mode button of a ReplaceMode value; 0 for a value that is not one of the four modes.
int ModeButton(uint32_t mode);

// Starts a run from the dialog's fields, in this order: the base directory must be listable
// ("can't open directory"); the directory and mask texts go into their histories; a mode must be
// chosen ("You must select a MODE !!!"); the script must pass its check; then the request is made
// ("not Enough memory" when it can't be), the script box is saved to "lastrep.txt", the options,
// mode, mask (cut to 1023 characters) and base directory (with its final separator) become the last
// ones, the rules are parsed, the exclusion mask of the general options is copied, and a replace
// window is created on the request. Messages are boxes owned by the dialog, caption
// "Replace ERROR". True when a replace window was created (the caller then ends the dialog).
bool StartReplaceRun(ui::Dialog* dialog);
// The same for "Preview": the window opens in its preview state (replacer/replace_preview.h) on a
// request that writes nothing.
bool StartReplacePreview(ui::Dialog* dialog);

// The procedure of "dlgConfRepl": WM_INITDIALOG fills the combo boxes from the histories and the
// fields from the last replace settings and "lastrep.txt"; commands (on the low 16 bits): 110 to
// 113 show their help line, 120 and 1 start a run (and end the dialog when a window was made), 2
// ends it, 121 loads and 122 saves a script file through the frame's shared file record, 123
// starts a preview (and ends the dialog when a window was made).
intptr_t dlgConfRepl(ui::Dialog* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The procedure of "dlgReplOpt": edit box 100 shows the separator; OK (1) stores the first
// character typed, or refuses an empty entry with a message and stays open; 2 ends unchanged.
intptr_t dlgReplOpt(ui::Dialog* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Registers "dlgConfRepl" and "dlgReplOpt" as the frame's dialogs of those templates.
void RegisterReplaceDialogs(app::ChildKinds& kinds);

// The message an empty separator is refused with.
inline constexpr const char* kEmptySeparatorMessage =
    "The word separator can't be empty: type one character, such as >";

}  // namespace lyr::replace
