// Reading the RTF that the editor generates into the formatted runs of the rich text view.
#pragma once

#include <string_view>
#include <vector>

#include "platform/ui/controls.h"

namespace lyr::ui {

// Reads one RTF document of the subset the editor writes and returns its text as runs, adjacent
// text of the same format in one run. The subset:
// - groups "{...}"; the document ends with the brace that closes its first group, and a single
//   blank right before that brace belongs to the brace (every generated document ends with " }");
// - the destinations \fonttbl (fonts by \f number, name up to ";") and \colortbl (\red \green
//   \blue, entries ended by ";"); a group that starts with \* is skipped;
// - \plain (the view's font and size, colour 0, not bold), \f (font), \fs (size in half points),
//   \cf (colour), \b and \b0 (bold); \par marks the end of a generated line and adds no text,
//   because the generator copies every line end into the text itself;
// - the escapes \\ \{ \} and \'hh (one byte in hexadecimals);
// - a control word ends at its first non-letter; an optional number follows, and one blank after
//   it is the word's delimiter;
// - every other byte is text, copied as it stands (line ends, NULs, bytes from 128 up), except
//   blanks before the document's body (between the header and the tables).
// Other control words are ignored. Malformed input never fails: whatever can be read is returned.
std::vector<TextRun> ReadRtf(std::string_view rtf);

}  // namespace lyr::ui
