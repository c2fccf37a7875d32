// Reading a file or a text as the replace engine's lines: at most 1023 bytes, through the LF.
#pragma once

#include <cstddef>
#include <string_view>

#include "lyrkit/text_core.h"

namespace lyr::replace {

constexpr size_t kMaxLineRead = kit::kLineLimit;  // the most bytes one line read returns

// Splits its input into lines as kit::LineLength does: each line ends just after its line feed, or
// after 1023 bytes when no line feed comes sooner, or at the end of the input. Lines are views that
// stay valid until the next call. Every byte of the input is in exactly one line, in order.
class LineReader {
 public:
  // Reads the text `input` (which must outlive the reader).
  explicit LineReader(std::string_view input);
  // Reads the open file descriptor `fd` through `buffer` (at least 2048 bytes).
  LineReader(int fd, char* buffer, size_t size);

  // The next line; false at the end of the input or after a read error.
  bool next(std::string_view& line);
  // True when no byte follows the last line returned. May read the next block over that line:
  // copy it first when it is still needed.
  bool atEnd();
  // True when reading the file failed (the lines returned stop short of its end).
  bool failed() const { return failed_; }
  // The line end the input uses: CR LF when its first line break (within the first block read)
  // follows a carriage return, LF otherwise. Call it before the first line is read.
  std::string_view lineEnd();

 private:
  bool fill();

  int fd_ = -1;
  char* buffer_ = nullptr;
  size_t size_ = 0;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
  bool failed_ = false;
  bool started_ = false;
};

}  // namespace lyr::replace
