// A temporary file that disappears when it is closed: the POSIX implementation.
#include "platform/temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace lyr::platform {

std::FILE* OpenTempFile() {
  std::error_code ignored;
  return OpenTempFile(ignored);
}

std::FILE* OpenTempFile(std::error_code& reason) {
  reason.clear();
  const char* dir = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp, so back() below never meets an empty string.
  std::string pattern = (dir && *dir) ? dir : "/tmp";
  if (pattern.back() != '/') pattern += '/';
  pattern += "lyrshell-XXXXXX";
  // mkostemp writes the chosen name over the X's in place, and O_CLOEXEC keeps the descriptor from
  // passing to programs started with exec.
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    reason = std::error_code(errno, std::generic_category());
    return nullptr;
  }
  ::unlink(pattern.c_str());
  std::FILE* file = ::fdopen(fd, "w+b");
  if (!file) {
    // errno is read before close, which may change it.
    reason = std::error_code(errno, std::generic_category());
    ::close(fd);
  }
  return file;
}

}  // namespace lyr::platform
