// A file read through memory that stays readable when the file is shortened meanwhile.
#pragma once

#include <cstddef>

namespace lyr::platform {

// A read-only mapping of the first bytes of a regular file. Reading a mapped page that lies past
// the file's end (the file was shortened after it was mapped) would end the process with
// SIGBUS; here such a page reads as zero bytes instead, and shortened() tells it afterwards. A
// SIGBUS that is not about a page of a MappedFile goes on to the handler that was there before
// (by default it ends the process). At most kMostMapped files are mapped at once.
class MappedFile {
 public:
  static constexpr int kMostMapped = 64;

  MappedFile() = default;
  ~MappedFile() { unmap(); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps the first `size` bytes (at least one) of the file open for reading at `fd`, read in
  // order. False when it cannot be (errno set: EBUSY when kMostMapped files are mapped).
  bool map(int fd, size_t size);
  void unmap();
  const char* data() const { return data_; }
  size_t size() const { return size_; }
  // Whether a page of it read as zero bytes because the file had become shorter.
  bool shortened() const;

 private:
  const char* data_ = nullptr;
  size_t size_ = 0;
  int place_ = -1;  // its place among the mapped files
};

}  // namespace lyr::platform
