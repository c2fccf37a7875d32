// WorkBuffer: a byte buffer of the replace engine that grows with the longest line it has held.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace lyr::replace {

// Storage that keeps its size between uses, so that a run allocates only when a line longer than
// any before it comes. It grows at least twofold (a line met in many reads costs linear time) and
// never shrinks; its bytes are not initialised.
class WorkBuffer {
 public:
  WorkBuffer() = default;
  WorkBuffer(const WorkBuffer&) = delete;
  WorkBuffer& operator=(const WorkBuffer&) = delete;

  char* data() { return data_.get(); }
  size_t size() const { return size_; }

  // Makes room for at least `size` bytes, the first `keep` (at most the current size) staying
  // as they are. False when the memory can't be had: the buffer is then unchanged.
  bool reserve(size_t size, size_t keep) {
    if (size <= size_) return true;
    size_t grown = size_ * 2;
    if (grown < size) grown = size;
    std::unique_ptr<char[]> bigger(new (std::nothrow) char[grown]);
    if (!bigger) {
      bigger.reset(new (std::nothrow) char[size]);  // no room to spare: exactly what is asked
      if (!bigger) return false;
      grown = size;
    }
    if (keep > 0) std::memcpy(bigger.get(), data_.get(), keep);
    data_ = std::move(bigger);
    size_ = grown;
    return true;
  }

 private:
  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
};

}  // namespace lyr::replace
