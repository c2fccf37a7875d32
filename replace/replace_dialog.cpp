// The replace configuration dialog (dlgConfRepl).
#include "replace/replace_dialog.h"

#include <string_view>

#include "replace/script.h"

namespace lyr::replace {

// The masks are distinct bits that combine in one value: 0x5 is ignore case with whole word.
const TabButton ReplaceOptionTable[] = {
    {0x1, kIgnoreCaseBox}, {0x2, kRecurseBox}, {0x4, kWholeWordBox}, {0, 0}};
// The masks here are whole mode values, which ModeButton compares for equality; a row with mask 0
// would end the search early.
const TabButton ReplaceModeTable[] = {{RemoveLine, kRemoveLineButton},
                                      {ReplaceWords, kReplaceWordsButton},
                                      {AddLineAfter, kAddLineAfterButton},
                                      {AddAtOffset, kAddAtOffsetButton},
                                      {0, 0}};

std::string ModeHelpLine(int modeButton, char separator) {
  // Each text is split where its %c stands.
  std::string_view head, tail;
  // The remove rule has one side, so its text returns at once and the separator plays no part.
  switch (modeButton) {
    case kRemoveLineButton:
      return "line will be removed if containing WORD: WORD";
    case kReplaceWordsButton:
      head = "WORD1 will be replaced by WORD2: WORD1", tail = "WORD2";
      break;
    case kAddLineAfterButton:
      head = "LINE will be added after all lines containing WORD: WORD", tail = "LINE";
      break;
    case kAddAtOffsetButton:
      head = "LINE will be added at offset OFF(nb of line): OFF", tail = "WORD";
      break;
    default:
      return {};
  }
  std::string line(head);
  // With ';', button 111 gives "WORD1 will be replaced by WORD2: WORD1;WORD2"; with NUL it stops
  // after "WORD1".
  if (separator != '\0') {
    line += separator;
    line += tail;
  }
  return line;
}

int ModeButton(uint32_t mode) {
  for (const TabButton* b = ReplaceModeTable; b->mask != 0; ++b)
    if (b->mask == mode) return b->control;
  return 0;
}

}  // namespace lyr::replace
