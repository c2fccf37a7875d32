// FileWork: the working storage of one thread that rewrites files.
#pragma once

#include <cstddef>

#include "replace/work_buffer.h"

namespace lyr::replace {

constexpr size_t kPathBufferSize = 4096;     // a file's path and its backup path
constexpr size_t kReadBufferSize = 1 << 16;  // the read block, and the read area's first size
constexpr size_t kWriteBufferSize = 1 << 16;
constexpr size_t kLineAreaSize = 1 << 12;  // the first size of the areas that hold one line

// What the rewrite of one file needs besides the request: paths, the read and line areas and the
// write buffer. A thread keeps one for all its files, so that it allocates only when a line
// longer than any before it comes; it is never shared between threads. Made with reserve().
struct FileWork {
  char path[kPathBufferSize] = {};
  char backupPath[kPathBufferSize] = {};
  WorkBuffer readArea;      // the current line of the file and the block read after it
  WorkBuffer lineAreas[2];  // a line rewritten by one rule, then by the next
  WorkBuffer foldArea;      // a line with letters lower-cased
  char writeBuffer[kWriteBufferSize] = {};

  // Gives the areas their first sizes; false when the memory can't be had.
  bool reserve() {
    return readArea.reserve(kReadBufferSize, 0) && lineAreas[0].reserve(kLineAreaSize, 0) &&
           lineAreas[1].reserve(kLineAreaSize, 0) && foldArea.reserve(kLineAreaSize, 0);
  }
};

}  // namespace lyr::replace
