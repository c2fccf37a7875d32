// Writing a file whole or not at all: the POSIX implementation.
#include "platform/file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace lyr::platform {

namespace {

// The process's file creation mask, read once (umask can only be read by setting it).
mode_t CreationMask() {
  static const mode_t mask = [] {
    const mode_t m = ::umask(022);
    ::umask(m);
    return m;
  }();
  return mask;
}

}  // namespace

FileOutput::FileOutput(std::string_view target) { open(target); }

FileOutput::~FileOutput() { discard(); }

bool FileOutput::open(std::string_view target) {
  static constexpr std::string_view kSuffix = ".lyrtmpXXXXXX";
  if (fd_ >= 0 || done_ || target.empty() || target.size() >= kMaxPath) return false;
  target.copy(target_, target.size());
  target_[target.size()] = '\0';
  target.copy(temp_, target.size());
  kSuffix.copy(temp_ + target.size(), kSuffix.size());
  temp_[target.size() + kSuffix.size()] = '\0';
  fd_ = ::mkstemp(temp_);
  if (fd_ < 0) return false;
  // A replaced file keeps its permission bits; a new one gets those of any newly created file.
  // A caller may set others on the descriptor before the commit.
  struct stat st;
  ::fchmod(fd_, ::stat(target_, &st) == 0 ? (st.st_mode & 07777) : (0666 & ~CreationMask()));
  return true;
}

std::FILE* FileOutput::stream() {
  if (!ok()) return nullptr;
  if (!file_) file_ = ::fdopen(fd_, "wb");
  if (!file_) failed_ = true;
  return file_;
}

bool FileOutput::write(std::string_view bytes) {
  if (!ok() || failed_) return false;
  if (file_) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
      failed_ = true;
    return !failed_;
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;
      break;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return !failed_;
}

// Closes the temporary (the stream, or else the descriptor); false when that failed.
void FileOutput::close() {
  if (file_) {
    if (std::fclose(file_) != 0) failed_ = true;
  } else if (fd_ >= 0 && ::close(fd_) != 0) {
    failed_ = true;
  }
  file_ = nullptr;
  fd_ = -1;
}

bool FileOutput::commit() {
  if (!ok()) return false;
  bool good = !failed_;
  if (file_) good = good && std::fflush(file_) == 0 && !std::ferror(file_);
  good = good && ::fsync(fd_) == 0;
  close();
  good = good && !failed_ && ::rename(temp_, target_) == 0;
  if (!good) ::unlink(temp_);
  done_ = true;
  return good;
}

void FileOutput::discard() {
  if (done_) return;
  if (fd_ >= 0) {
    close();
    ::unlink(temp_);
  }
  done_ = true;
}

bool RenameFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace lyr::platform
