// Reading a file or a text as the replace engine's lines.
#include "replace/line_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace lyr::replace {

namespace {
constexpr size_t kLineEndWindow = 1 << 16;  // how far the line end of a text is looked for
}  // namespace

LineReader::LineReader(std::string_view input)
    : buffer_(const_cast<char*>(input.data())),
      size_(input.size()),
      end_(input.size()),
      eof_(true),
      started_(true) {}

LineReader::LineReader(int fd, char* buffer, size_t size) : fd_(fd), buffer_(buffer), size_(size) {}

bool LineReader::fill() {
  if (eof_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  started_ = true;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_ + end_, size_ - end_);
    if (n > 0) {
      end_ += static_cast<size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed_ = true;
    eof_ = true;
    return false;
  }
}

bool LineReader::next(std::string_view& line) {
  for (;;) {
    const size_t avail = end_ - begin_;
    const char* start = buffer_ + begin_;
    size_t len = kit::CompleteLineLength(start, avail);
    if (len == 0 && eof_) len = avail;  // the rest of the input is the last line
    if (len > 0) {
      line = std::string_view(start, len);
      begin_ += len;
      return true;
    }
    if (eof_ || !fill()) {
      if (end_ > begin_) continue;  // the rest of the input is the last line
      return false;
    }
  }
}

bool LineReader::atEnd() {
  if (end_ > begin_) return false;
  return !fill() || end_ == begin_;
}

std::string_view LineReader::lineEnd() {
  if (!started_) fill();
  const size_t window = std::min(end_, kLineEndWindow);
  const void* lf = std::memchr(buffer_, '\n', window);
  if (lf) {
    const size_t pos = static_cast<size_t>(static_cast<const char*>(lf) - buffer_);
    if (pos > 0 && buffer_[pos - 1] == '\r') return "\r\n";
  }
  return "\n";
}

}  // namespace lyr::replace
