// Writing a file whole or not at all: the POSIX implementation.
#include "platform/file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace lyr::platform {

namespace {

std::error_code Reason(int error) { return std::error_code(error, std::generic_category()); }

// The mask from the process's status ("Umask:\t0022"); false where the system does not show it.
bool ReadStatusMask(mode_t& mask) {
  std::FILE* status = std::fopen("/proc/self/status", "re");
  if (!status) return false;
  char line[256];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, "Umask:", 6) != 0) continue;
    char* end = nullptr;
    const unsigned long value = std::strtoul(line + 6, &end, 8);
    found = end != line + 6;
    mask = static_cast<mode_t>(value & 0777);
  }
  std::fclose(status);
  return found;
}

// The mask from the permission bits a file created with 0666 is given.
bool ProbeMask(mode_t& mask) {
  const char* dir = std::getenv("TMPDIR");
  std::string probe = (dir && *dir) ? dir : "/tmp";
  if (probe.back() != '/') probe += '/';
  probe += "lyrshell-mask-XXXXXX";
  const int named = ::mkstemp(probe.data());  // a free name, made again below with 0666
  if (named < 0) return false;
  ::close(named);
  ::unlink(probe.c_str());
  const int fd = ::open(probe.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat st;
  const bool known = ::fstat(fd, &st) == 0;
  ::close(fd);
  ::unlink(probe.c_str());
  if (known) mask = static_cast<mode_t>(~st.st_mode & 0666);
  return known;
}

// The process's file creation mask, read once. It is never set to be read: setting it would
// change the mode of files other threads create meanwhile.
mode_t CreationMask() {
  static const mode_t mask = [] {
    mode_t m = 022;
    if (!ReadStatusMask(m)) ProbeMask(m);
    return m;
  }();
  return mask;
}

}  // namespace

FileOutput::FileOutput(std::string_view target) { open(target); }

FileOutput::~FileOutput() { discard(); }

void FileOutput::fail(int error) {
  failed_ = true;
  if (!error_) error_ = Reason(error != 0 ? error : EIO);
}

bool FileOutput::open(std::string_view target) {
  static constexpr std::string_view kSuffix = ".lyrtmpXXXXXX";
  if (fd_ >= 0 || done_) return false;
  if (target.empty() || target.size() >= kMaxPath) {
    if (!error_) error_ = Reason(target.empty() ? ENOENT : ENAMETOOLONG);
    return false;
  }
  target.copy(target_, target.size());
  target_[target.size()] = '\0';
  target.copy(temp_, target.size());
  kSuffix.copy(temp_ + target.size(), kSuffix.size());
  temp_[target.size() + kSuffix.size()] = '\0';
  fd_ = ::mkostemp(temp_, O_CLOEXEC);
  if (fd_ < 0) {
    if (!error_) error_ = Reason(errno);
    return false;
  }
  // A replaced file keeps its permission bits; a new one gets those of any newly created file.
  // A caller may set others on the descriptor before the commit.
  struct stat st;
  ::fchmod(fd_, ::stat(target_, &st) == 0 ? (st.st_mode & 07777) : (0666 & ~CreationMask()));
  return true;
}

std::FILE* FileOutput::stream() {
  if (!ok()) return nullptr;
  if (!file_) file_ = ::fdopen(fd_, "wb");
  if (!file_) fail(errno);
  return file_;
}

bool FileOutput::write(std::string_view bytes) {
  if (!ok() || failed_) return false;
  if (file_) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
      fail(errno);
    return !failed_;
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail(n < 0 ? errno : ENOSPC);
      break;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return !failed_;
}

// Closes the temporary (the stream, or else the descriptor); a failure is recorded.
void FileOutput::close() {
  if (file_) {
    if (std::fclose(file_) != 0) fail(errno);
  } else if (fd_ >= 0 && ::close(fd_) != 0) {
    fail(errno);
  }
  file_ = nullptr;
  fd_ = -1;
}

bool FileOutput::commit() {
  if (!ok()) {
    if (!error_) error_ = Reason(EBADF);
    return false;
  }
  if (file_ && !failed_ && (std::fflush(file_) != 0 || std::ferror(file_))) fail(errno);
  if (!failed_ && ::fsync(fd_) != 0) fail(errno);
  close();
  if (!failed_ && ::rename(temp_, target_) != 0) fail(errno);
  if (failed_) ::unlink(temp_);
  done_ = true;
  return !failed_;
}

void FileOutput::discard() {
  if (done_) return;
  if (fd_ >= 0) {
    close();
    ::unlink(temp_);
  }
  done_ = true;
}

std::error_code RenameFile(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return {};
  return Reason(errno);
}

std::error_code RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return {};
  return Reason(errno);
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace lyr::platform
