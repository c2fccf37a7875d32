// Reading a file or a text as the replace engine's lines: every byte through the line feed.
#pragma once

#include <cstddef>
#include <string_view>
#include <system_error>

#include "replace/work_buffer.h"

namespace lyr::replace {

// Splits its input into physical lines of any length: each line ends just after its line feed, or
// at the end of the input (so only the last line can lack a line feed). Zero bytes and carriage
// returns are bytes of the line like any other. Every byte of the input is in exactly one line,
// in order. Lines are views that stay valid until the next call of next() or lineEnd().
class LineReader {
 public:
  // Reads the text `input` (which must outlive the reader).
  explicit LineReader(std::string_view input);
  // Reads the open file descriptor `fd` by blocks of up to `block` bytes into `area`, which holds
  // the current line and at most one block after it: it grows with the longest line, never with the
  // file, and keeps its size for the next reader.
  LineReader(int fd, WorkBuffer& area, size_t block);

  // The next line; false at the end of the input, or after a read error or when memory for the
  // line can't be had (failed() tells).
  bool next(std::string_view& line);
  // True when reading the file failed (the lines returned stop short of its end).
  bool failed() const { return failed_; }
  // Why reading failed (ENOMEM when a line could not be held); empty when nothing failed.
  std::error_code error() const { return error_; }
  // The line end the input uses: CR LF when its first line feed follows a carriage return, LF
  // otherwise (also when it has no line feed). Called before the first line, it may read that
  // line whole (its bytes are still returned by next()).
  std::string_view lineEnd();

 private:
  bool fill();
  void fail(int error);

  int fd_ = -1;
  WorkBuffer* area_ = nullptr;
  char* data_ = nullptr;
  size_t block_ = 0;
  size_t begin_ = 0;    // the start of the next line
  size_t scanned_ = 0;  // bytes from begin_ known to hold no line feed
  size_t end_ = 0;
  bool eof_ = false;
  bool failed_ = false;
  std::error_code error_;
  int crlf_ = -1;  // whether the first line feed returned follows a CR; -1: none returned yet
};

}  // namespace lyr::replace
