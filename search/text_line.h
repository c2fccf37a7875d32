// Text lines: ReadTextLine for short texts read from a stream, and the lines of a block of bytes.
#pragma once

#include <cstddef>
#include <cstdio>

namespace lyr::search {

// Reads the next line of `file` into `buffer`: the bytes up to and including the next line feed,
// but at most size - 1 of them, NUL-terminated; then every trailing byte below 32 (line feed,
// carriage return, tab, ...) is overwritten with NUL. Returns `buffer`, or null when not a
// single byte could be read. A longer line comes back in parts, one per call. Bytes are bytes:
// no translation; a NUL byte read into the line ends its text. (Meant for short texts such as
// paths; the search reads its lines from blocks, below.)
char* ReadTextLine(char* buffer, int size, std::FILE* file);

// The lines of a block of bytes, as the search reads them: a line is every byte up to and
// including its line feed, of any length, zero bytes included; the last line of a text may lack
// its line feed. Lines are numbered as `grep -n` numbers them.

// The end of the line that starts at `begin`: just after its line feed, or `end` when no line
// feed comes before it.
const char* LineEnd(const char* begin, const char* end);

// The length of a line's text: its `size` bytes without the trailing bytes below 32 (line feed,
// carriage return, tab, ... and zero bytes at its end); zero bytes inside it stay.
size_t LineTextLength(const char* line, size_t size);

// The number of lines in [begin, end), where `begin` starts a line: its line feeds, and one more
// when the range does not end with a line feed (an empty range holds none).
size_t CountLines(const char* begin, const char* end);

// The size of the whole lines at the start of the `size` bytes at `data`: up to and including
// the last line feed among them (0 when there is none). Bytes after it may go on in more bytes.
size_t CompleteLinesSize(const char* data, size_t size);

}  // namespace lyr::search
