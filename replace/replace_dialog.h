// The replace configuration dialog (dlgConfRepl): its controls, option and mode tables, help lines.
#pragma once

#include <cstdint>
#include <string>

#include "lyrkit/lyrkit.h"

namespace lyr::ui {
class Dialog;
}  // namespace lyr::ui

namespace lyr::replace {

// Control numbers of the template "dlgConfRepl".
enum ReplaceDialogControl : int {
  kScriptBoxControl = 100,
  kMaskCombo = 101,
  kIgnoreCaseBox = 102,
  kRecurseBox = 103,
  kWholeWordBox = 104,
  kDirCombo = 105,
  kHelpLine = 106,
  kRemoveLineButton = 110,
  kReplaceWordsButton = 111,
  kAddLineAfterButton = 112,
  kAddAtOffsetButton = 113,
  kStartButton = 120,
  kLoadButton = 121,
  kSaveButton = 122,
};

// (bit, control) tables for InitTabButton and CheckTabButton, each ending with bit 0.
extern const TabButton ReplaceOptionTable[];  // ignore case, recurse, whole word
extern const TabButton ReplaceModeTable[];    // the four mode buttons

// The help line shown for a mode button (110 to 113), with `separator` standing between the two
// sides of a rule; empty for any other control. A NUL separator ends the text where it stands.
std::string ModeHelpLine(int modeButton, char separator);

// The mode button of a ReplaceMode value; 0 for a value that is not one of the four modes.
int ModeButton(uint32_t mode);

}  // namespace lyr::replace
