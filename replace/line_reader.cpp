// Reading a file or a text as the replace engine's lines.
#include "replace/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lyr::replace {

LineReader::LineReader(std::string_view input)
    : data_(const_cast<char*>(input.data())), end_(input.size()), eof_(true) {}

LineReader::LineReader(int fd, WorkBuffer& area, size_t block)
    : fd_(fd), area_(&area), data_(area.data()), block_(block) {}

void LineReader::fail(int error) {
  failed_ = true;
  error_ = std::error_code(error != 0 ? error : EIO, std::generic_category());
  eof_ = true;
  begin_ = end_;  // nothing more is returned
}

// Reads one more block after the bytes not yet returned; false at the end or after a failure.
bool LineReader::fill() {
  if (eof_) return false;
  if (begin_ > 0) {
    std::memmove(data_, data_ + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (area_->size() - end_ < block_ / 2) {  // a line that fills the area makes it grow
    if (!area_->reserve(end_ + block_, end_)) {
      fail(ENOMEM);
      return false;
    }
    data_ = area_->data();
  }
  for (;;) {
    const ssize_t n = ::read(fd_, data_ + end_, area_->size() - end_);
    if (n > 0) {
      end_ += static_cast<size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fail(errno);
      return false;
    }
    eof_ = true;
    return false;
  }
}

bool LineReader::next(std::string_view& line) {
  for (;;) {
    const size_t from = begin_ + scanned_;
    const void* lf = end_ > from ? std::memchr(data_ + from, '\n', end_ - from) : nullptr;
    if (lf) {
      const size_t stop = static_cast<size_t>(static_cast<const char*>(lf) - data_) + 1;
      if (crlf_ < 0) crlf_ = stop - begin_ >= 2 && data_[stop - 2] == '\r';
      line = std::string_view(data_ + begin_, stop - begin_);
      begin_ = stop;
      scanned_ = 0;
      return true;
    }
    scanned_ = end_ - begin_;
    if (!fill()) {
      if (failed_ || end_ == begin_) return false;
      line = std::string_view(data_ + begin_, end_ - begin_);  // the last line, without a break
      begin_ = end_;
      scanned_ = 0;
      return true;
    }
  }
}

std::string_view LineReader::lineEnd() {
  if (crlf_ < 0) {
    // No line with a line feed returned yet: look for the first one in the bytes not yet
    // returned, reading on while they hold none (this happens before the first line only, or
    // after the last one).
    for (size_t from = begin_;;) {
      const void* lf = end_ > from ? std::memchr(data_ + from, '\n', end_ - from) : nullptr;
      if (lf) {
        const size_t pos = static_cast<size_t>(static_cast<const char*>(lf) - data_);
        return pos > begin_ && data_[pos - 1] == '\r' ? "\r\n" : "\n";
      }
      from = end_ - begin_;  // where the search goes on once fill() has moved the bytes down
      if (!fill()) return "\n";
    }
  }
  return crlf_ ? "\r\n" : "\n";
}

}  // namespace lyr::replace
