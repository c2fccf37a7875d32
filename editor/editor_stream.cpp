// The stream callbacks of an editor window: the highlighting reader, the plain reader and the
// writer.
#include "editor/editor_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/c_highlight.h"
#include "editor/editor_window.h"

namespace lyr::editor {

namespace {

void CloseStream(EditorWindow& e) {
  // Clearing the pointer makes a second call harmless: LoadFile closes again after the reader has
  // already done so.
  if (e.stream) std::fclose(e.stream);
  e.stream = nullptr;
}

// Reads the next line (every byte up to and including its line feed) and tells whether the
// reading reached the end of the file.
bool ReadLine(std::FILE* f, std::string& line, bool& atEnd, bool& failed) {
  line.clear();
  // An int, so that a 0xFF byte stays distinct from EOF.
  int c = 0;
  while ((c = getc_unlocked(f)) != EOF) {
    line += static_cast<char>(c);
    if (c == '\n') break;
  }
  failed = std::ferror(f) != 0;
  // For "a\nb" the second call returns "b" with `atEnd` set; for "a\n" the first call stops at the
  // line feed without seeing the end, and the second returns false with an empty line.
  atEnd = failed || std::feof(f) != 0;
  return !line.empty();
}

// Produces the next text to hand over into `pending`; false when the document is out.
bool NextPending(EditorWindow& e) {
  e.pending.clear();
  e.pendingAt = 0;
  switch (e.streamState) {
    case 0:
      e.pending = RtfPrologue;
      e.streamState = 1;
      return true;
    case 1: {
      std::string line;
      // Starts as true so that a record without a stream still gets the epilogue and finishes.
      bool atEnd = true;
      bool failed = false;
      const bool got = e.stream && ReadLine(e.stream, line, atEnd, failed);
      if (failed) e.loadFailed = true;
      // Kept unconverted, before escaping and keyword styles, because LoadFile compares these
      // bytes with the view's plain text.
      e.loadedBytes += line;
      if (got) {
        if (e.firstLineRead) e.pending = RtfLineSeparator;
        e.firstLineRead = true;
        ConvertLine(line, e.pending);
      }
      if (!got || atEnd) {
        e.pending += RtfEpilogue;
        e.streamState = 2;
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

int HighlightReader(void* cookie, char* buffer, long size, long* done) {
  auto& e = *static_cast<EditorWindow*>(cookie);
  *done = 0;
  if (size <= 0) return 0;
  // Refills only once the previous piece is used up. Pieces are not joined, so a portion may be
  // shorter than `size`; only an empty one means the end to StreamIn.
  while (e.pendingAt >= e.pending.size()) {
    if (!NextPending(e)) {
      CloseStream(e);
      return 0;
    }
  }
  // With `size` 100 the 274-byte prologue goes out as 100, 100 and 74 bytes, `pendingAt` keeping
  // the place between calls.
  const size_t n = std::min(e.pending.size() - e.pendingAt, static_cast<size_t>(size));
  std::memcpy(buffer, e.pending.data() + e.pendingAt, n);
  e.pendingAt += n;
  *done = static_cast<long>(n);
  return 0;
}

int PlainReader(void* cookie, char* buffer, long size, long* done) {
  auto& e = *static_cast<EditorWindow*>(cookie);
  *done = 0;
  if (!e.stream || size <= 0) return 0;
  const size_t n = std::fread(buffer, 1, static_cast<size_t>(size), e.stream);
  if (n == 0) {
    // An error that struck after some bytes were read is still noticed here, because the stream's
    // error flag stays set.
    if (std::ferror(e.stream)) e.loadFailed = true;
    CloseStream(e);
    return 0;
  }
  e.loadedBytes.append(buffer, n);
  *done = static_cast<long>(n);
  return 0;
}

LoadResult LoadFile(EditorWindow& e, bool highlight) {
  if (e.fileName.empty() || !e.richEdit) return kNotOpened;
  e.stream = std::fopen(e.fileName.c_str(), "rb");
  if (!e.stream) return kNotOpened;
  e.streamState = 0;
  e.pending.clear();
  e.pendingAt = 0;
  e.firstLineRead = false;
  e.loadFailed = false;
  e.loadedBytes.clear();
  if (highlight)
    StreamIn(*e.richEdit, SF_RTF, HighlightReader, &e);
  else
    StreamIn(*e.richEdit, SF_TEXT, PlainReader, &e);
  // Does nothing when the reader reached its end and closed the stream itself.
  CloseStream(e);
  // The swap gives the buffer's memory back, which clear() need not do.
  std::string().swap(e.pending);
  std::string bytes;
  bytes.swap(e.loadedBytes);
  if (e.loadFailed) return kReadFailed;
  // Saving writes plainText(), so a difference here means that even an unedited save would alter
  // the file.
  return e.richEdit->plainText() == bytes ? kLoaded : kBytesChanged;
}

int FileWriter(void* cookie, char* buffer, long size, long* done) {
  auto& e = *static_cast<EditorWindow*>(cookie);
  *done = 0;
  if (!e.stream) return 1;
  const size_t n = std::fwrite(buffer, 1, static_cast<size_t>(size), e.stream);
  *done = static_cast<long>(n);
  // A short write counts as failure, so StreamOut stops instead of offering the rest again.
  return n == static_cast<size_t>(size) ? 0 : 1;
}

}  // namespace lyr::editor
