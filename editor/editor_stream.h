// The stream callbacks of an editor window: the highlighting reader, the plain reader and the
// writer, each with the window's EditorWindow record as cookie (see rich_stream.h).
#pragma once

#include "editor/rich_stream.h"

namespace lyr::editor {
struct EditorWindow;
}

namespace lyr::editor {

// Hands over the highlighted RTF of the record's open `stream`, never more than `size` bytes at a
// time (the rest of a converted line comes at the next call): the prologue, then each line
// converted, "\par " before every line but the first, and " }" after the last (in the same
// hand-over as the last line when that line has no line end). A line is every byte up to and
// including its line feed, whatever its length: it is read and converted whole, so a long line
// is one line of the view and its keywords are found wherever they stand. Driven by `streamState`;
// once the document is out it hands over nothing and closes `stream`. A read error ends the
// document early and sets `loadFailed`.
int HighlightReader(void* cookie, char* buffer, long size, long* done);

// Hands over up to `size` bytes of `stream` unchanged; when nothing is left, hands over nothing
// and closes `stream`. A read error sets `loadFailed`.
int PlainReader(void* cookie, char* buffer, long size, long* done);

// How loading a file into the record's view went.
enum LoadResult : int {
  kLoaded = 0,
  kNotOpened = 1,     // no such file or no access: the view is left empty
  kReadFailed = 2,    // a read error: the view shows what was read, `loadFailed` is set
  kBytesChanged = 3,  // the view does not give the file's bytes back as they are
};

// Loads the record's file into its `richEdit`: with `highlight` through HighlightReader as RTF,
// otherwise through PlainReader as text; then checks that the view's plain text equals the bytes
// read. `stream` is closed afterwards.
LoadResult LoadFile(EditorWindow& editor, bool highlight);

// Writes the portion to `stream` unchanged; fails (non-zero) when it was not written whole.
int FileWriter(void* cookie, char* buffer, long size, long* done);

}  // namespace lyr::editor
