// The stream callbacks of an editor window: the highlighting reader, the plain reader and the
// writer, each with the window's EditorWindow record as cookie (see rich_stream.h).
#pragma once

#include "editor/rich_stream.h"

namespace lyr::editor {

// The longest piece of a line the highlighting reader reads at once (its line end included); a
// longer line is read and converted in such pieces.
constexpr size_t kMaxLinePiece = 1023;

// Hands over the highlighted RTF of the record's open `stream`, never more than `size` bytes at a
// time (the rest of a converted line comes at the next call): the prologue, then each line
// converted, "\par " before every line but the first, and " }" after the last (in the same
// hand-over as the last line when that line has no line end). Driven by `streamState`; once the
// document is out it hands over nothing and closes `stream`. A read error ends the document
// early and sets `loadFailed`.
int HighlightReader(void* cookie, char* buffer, long size, long* done);

// Hands over up to `size` bytes of `stream` unchanged; when nothing is left, hands over nothing
// and closes `stream`. A read error sets `loadFailed`.
int PlainReader(void* cookie, char* buffer, long size, long* done);

// Writes the portion to `stream` unchanged; fails (non-zero) when it was not written whole.
int FileWriter(void* cookie, char* buffer, long size, long* done);

}  // namespace lyr::editor
