// Reading text lines: ReadTextLine, and the same lines found in a block of bytes.
#pragma once

#include <cstddef>
#include <cstdio>

#include "lyrkit/text_core.h"

namespace lyr::search {

// Reads the next line of `file` into `buffer`: the bytes up to and including the next line feed,
// but at most size - 1 of them, NUL-terminated; then every trailing byte below 32 (line feed,
// carriage return, tab, ...) is overwritten with NUL. Returns `buffer`, or null when not a
// single byte could be read. A longer line comes back in parts, one per call. Bytes are bytes:
// no translation; a NUL byte read into the line ends its text.
char* ReadTextLine(char* buffer, int size, std::FILE* file);

// The same lines in memory. A record is what one ReadTextLine call with size kRecordLimit + 1
// consumes: up to and including a line feed, at most kRecordLimit bytes.
constexpr size_t kRecordLimit = kit::kLineLimit;

// The end of the record that starts at `begin`, not beyond `end` (kit::LineLength).
const char* RecordEnd(const char* begin, const char* end);

// The length of the text ReadTextLine returns for the record [record, record + size): up to the
// first NUL byte, without trailing bytes below 32.
size_t RecordTextLength(const char* record, size_t size);

// The number of records in [begin, end), where `begin` starts a record and `end` ends one (or
// ends the data).
size_t CountRecords(const char* begin, const char* end);

// The end of the records in the `size` bytes at `data` that are complete even if more bytes
// follow: bytes after it are the start of a record shorter than kRecordLimit without line feed.
size_t CompleteRecordsSize(const char* data, size_t size);

}  // namespace lyr::search
