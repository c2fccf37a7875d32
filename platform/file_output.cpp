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

FileOutput::FileOutput(std::string target) : target_(std::move(target)) {
  temp_ = target_ + ".lyrtmpXXXXXX";
  const int fd = ::mkstemp(temp_.data());
  if (fd < 0) {
    temp_.clear();
    return;
  }
  // A replaced file keeps its permission bits; a new one gets those of any newly created file.
  // A caller may set others on stream() before the commit.
  struct stat st;
  ::fchmod(fd, ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~CreationMask()));
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    ::close(fd);
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

FileOutput::~FileOutput() { discard(); }

bool FileOutput::write(std::string_view bytes) {
  if (!file_ || failed_) return false;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
    failed_ = true;
  return !failed_;
}

bool FileOutput::commit() {
  if (!file_ || done_) return false;
  bool good = !failed_ && std::fflush(file_) == 0 && !std::ferror(file_);
  if (good) good = ::fsync(::fileno(file_)) == 0;
  if (std::fclose(file_) != 0) good = false;
  file_ = nullptr;
  if (good) good = ::rename(temp_.c_str(), target_.c_str()) == 0;
  if (!good) ::unlink(temp_.c_str());
  done_ = true;
  return good;
}

void FileOutput::discard() {
  if (done_) return;
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temp_.empty()) ::unlink(temp_.c_str());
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
