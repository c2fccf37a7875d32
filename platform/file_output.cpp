// Writing a file whole or not at all: the POSIX implementation.
#include "platform/file_output.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>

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

namespace {

constexpr std::string_view kTempSuffix = ".lyrtmp";  // then six characters, or nothing

class RewriteCategoryImpl : public std::error_category {
 public:
  const char* name() const noexcept override { return "rewrite"; }
  std::string message(int value) const override {
    switch (static_cast<RewriteError>(value)) {
      case RewriteError::Changed:
        return "the file changed while it was read";
      case RewriteError::BackupIsDirectory:
        return "its backup name is a directory";
      case RewriteError::LinkLeavesTree:
        return "a link to a file outside the directory (not followed)";
      case RewriteError::HardLinked:
        return "the file has other hard links (not split from them)";
    }
    return "unknown rewrite error";
  }
};

// Six characters for a temporary's name, different at every call.
void FillUnique(char* at) {
  static std::atomic<uint64_t> counter{0};
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  uint64_t v = (static_cast<uint64_t>(::getpid()) << 40) ^
               counter.fetch_add(1) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(now.tv_nsec);
  for (int i = 0; i < 6; ++i) {
    at[i] = kChars[v % 62];
    v /= 62;
  }
}

// The names a commit makes beside its target (its temporary's, its backup's stage) stand from
// their making to the move; commits into one directory take turns for that stretch, so that none
// waits with its names made while the calls of others hold the directory, and a kill finds at
// most one such stretch a directory. Directories share turns by a hash of their identity.
std::mutex& DirectoryTurn(int dir, std::string_view target) {
  static std::mutex turns[64];
  size_t key = 0;
  struct stat st;
  if (dir != AT_FDCWD && ::fstat(dir, &st) == 0)
    key = std::hash<ino_t>()(st.st_ino);
  else
    key = std::hash<std::string_view>()(target.substr(0, target.rfind('/') + 1));
  return turns[key % 64];
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Copies the file `from` to the new file `to` (which must not exist), both names in the directory
// `dir`, with its permission bits, owner and extended attributes, synced; 0 or the errno value of
// the failure (nothing left). `follow`: a link at `from` stands for its target.
int CopyFile(int dir, const char* from, const char* to, bool follow) {
  const int in = ::openat(dir, from, O_RDONLY | O_CLOEXEC | O_NONBLOCK | (follow ? 0 : O_NOFOLLOW));
  if (in < 0) return errno;
  struct stat st;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int e = S_ISREG(st.st_mode) ? errno : EINVAL;
    ::close(in);
    return e;
  }
  const int out = ::openat(dir, to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    const int e = errno;
    ::close(in);
    return e;
  }
  int error = 0;
  char buffer[1 << 15];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    for (ssize_t done = 0; done < n && error == 0;) {
      const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0)
        error = w < 0 ? errno : ENOSPC;
      else
        done += w;
    }
    if (error != 0) break;
  }
  [[maybe_unused]] const int owned = ::fchown(out, st.st_uid, st.st_gid);
  ::fchmod(out, st.st_mode & 07777);
  CopyExtendedAttributes(in, out);
  if (error == 0 && ::fsync(out) != 0) error = errno;
  if (::close(out) != 0 && error == 0) error = errno;
  ::close(in);
  if (error != 0) ::unlinkat(dir, to, 0);
  return error;
}

}  // namespace

int FileOutput::faultAt(CommitStep step) const {
  return fault_ && fault_->step == step ? fault_->error : 0;
}

std::error_code MakeError(RewriteError error) {
  return std::error_code(static_cast<int>(error), RewriteCategory());
}

const std::error_category& RewriteCategory() {
  static const RewriteCategoryImpl category;
  return category;
}

bool IdentifyFile(int fd, FileIdentity& identity) {
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  identity.device = st.st_dev;
  identity.inode = st.st_ino;
  identity.size = st.st_size;
  identity.modified = st.st_mtim;
  return true;
}

FileOutput::FileOutput(std::string_view target) { open(target); }

FileOutput::~FileOutput() { discard(); }

void FileOutput::fail(int error) { fail(Reason(error != 0 ? error : EIO)); }

void FileOutput::fail(std::error_code reason) {
  failed_ = true;
  if (!error_) error_ = reason;
}

bool FileOutput::open(std::string_view target) {
  if (fd_ >= 0 || done_) return false;
  return openIn(target);
}

bool FileOutput::open(int directory, std::string_view name, std::string_view path) {
  if (fd_ >= 0 || done_) return false;
  if (directory < 0 || name.empty() || name.find('/') != std::string_view::npos) {
    if (!error_) error_ = Reason(directory < 0 ? EBADF : EINVAL);
    return false;
  }
  dir_ = directory;
  follow_ = false;
  path_.assign(path);
  return openIn(name);
}

// Opens the temporary beside `target`, a name in dir_ (or a path, with AT_FDCWD).
bool FileOutput::openIn(std::string_view target) {
  if (target.empty() || target.size() >= kMaxPath) {
    if (!error_) error_ = Reason(target.empty() ? ENOENT : ENAMETOOLONG);
    return false;
  }
  target.copy(target_, target.size());
  target_[target.size()] = '\0';
  target.copy(temp_, target.size());
  kTempSuffix.copy(temp_ + target.size(), kTempSuffix.size());
  char* unique = temp_ + target.size() + kTempSuffix.size();
  std::memcpy(unique, "XXXXXX", 7);

  // First an unnamed temporary in the target's directory; where the file system has none, a
  // named one.
  char dir[kMaxPath];
  const size_t slash = target.rfind('/');
  if (slash == std::string_view::npos) {
    std::memcpy(dir, ".", 2);
  } else {
    const size_t length = slash == 0 ? 1 : slash;
    target.copy(dir, length);
    dir[length] = '\0';
  }
#ifdef O_TMPFILE
  fd_ = ::openat(dir_, dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  unnamed_ = fd_ >= 0;
#endif
  for (int attempt = 0; fd_ < 0 && attempt < 64; ++attempt) {
    FillUnique(unique);
    fd_ = ::openat(dir_, temp_, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    if (!error_) error_ = Reason(errno);
    return false;
  }
  named_ = !unnamed_;
  ::flock(fd_, LOCK_EX | LOCK_NB);  // tells RemoveLeftover that this temporary is in use
  // A replaced file keeps its permission bits; a new one gets those of any newly created file.
  // A caller may set others on the descriptor before the commit.
  struct stat st;
  ::fchmod(fd_, ::fstatat(dir_, target_, &st, statFlags()) == 0 ? (st.st_mode & 07777)
                                                                : (0666 & ~CreationMask()));
  return true;
}

bool FileOutput::keepBackup(std::string_view backup) {
  if (backup.size() + kTempSuffix.size() >= kMaxPath) {
    if (!error_) error_ = Reason(ENAMETOOLONG);
    return false;
  }
  backup.copy(backup_, backup.size());
  backup_[backup.size()] = '\0';
  return true;
}

void FileOutput::expect(const FileIdentity& read) {
  expected_ = read;
  expecting_ = true;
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

// Gives the unnamed temporary its name for the move (TARGET.lyrtmpXXXXXX).
bool FileOutput::nameTemporary() {
  char self[64];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
  char* unique = temp_ + std::strlen(target_) + kTempSuffix.size();
  for (int attempt = 0; attempt < 64; ++attempt) {
    FillUnique(unique);
    int linked = ::linkat(AT_FDCWD, self, dir_, temp_, AT_SYMLINK_FOLLOW);
    if (linked != 0 && errno == ENOENT && ::access(self, F_OK) != 0)
      linked = ::linkat(fd_, "", dir_, temp_, AT_EMPTY_PATH);  // no /proc
    if (linked == 0) {
      named_ = true;
      return true;
    }
    if (errno != EEXIST) break;
  }
  fail(errno);
  return false;
}

bool FileOutput::stillExpected() {
  struct stat st;
  if (::fstatat(dir_, target_, &st, statFlags()) != 0) return false;
  return st.st_dev == expected_.device && st.st_ino == expected_.inode &&
         st.st_size == expected_.size && SameTime(st.st_mtim, expected_.modified);
}

bool FileOutput::flush() {
  if (!ok()) return false;
  if (file_ && !failed_ && (std::fflush(file_) != 0 || std::ferror(file_))) fail(errno);
  return !failed_;
}

void StartWriteBack(int fd) {
#ifdef SYNC_FILE_RANGE_WRITE
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#else
  (void)fd;
#endif
}

std::error_code SyncFile(int fd) {
  while (::fsync(fd) != 0)
    if (errno != EINTR) return Reason(errno);
  return {};
}

std::error_code SyncDirectory(const std::string& directory) {
  const int fd =
      ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Reason(errno);
  std::error_code result = SyncFile(fd);
  if (result.value() == EINVAL) result.clear();  // a file system without it
  ::close(fd);
  return result;
}

bool SyncsTogether(int fd) {
  struct statfs info;
  if (::fstatfs(fd, &info) != 0) return false;
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53UL:      // ext2, ext3, ext4
    case 0x58465342UL:  // XFS
    case 0x9123683EUL:  // Btrfs
    case 0xF2F52010UL:  // F2FS
      return true;
    default:  // network and user-space file systems among them: their own sync per file
      return false;
  }
}

std::error_code SyncFileSystem(int fd) {
  if (::syncfs(fd) != 0) return Reason(errno);
  // A file system without a journal writes the last of its metadata after its flush of the
  // disk's cache: one more sync flushes it again, with everything written.
  return SyncFile(fd);
}

std::error_code WaitWritten(int fd) {
  const unsigned all =
      SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
  while (::sync_file_range(fd, 0, 0, all) != 0)
    if (errno != EINTR) return Reason(errno);
  return {};
}

bool FileOutput::commit(CommitSync sync) {
  if (!ok()) {
    if (!error_) error_ = Reason(EBADF);
    return false;
  }
  flush();
  if (!failed_ && sync == CommitSync::Own && ::fsync(fd_) != 0) fail(errno);
  if (!failed_ && expecting_ && !stillExpected()) fail(MakeError(RewriteError::Changed));
  // The journal's record is durable before the move (a caller that synced the content synced the
  // record it made), and before any name is made for it; a commit that fails drops it.
  if (!failed_ && journal_ && !(recorded_ && sync == CommitSync::Synced) &&
      (recorded_ || recordInJournal()))
    if (const std::error_code e = journal_->syncRecords()) fail(e);

  std::unique_lock<std::mutex> turn(DirectoryTurn(dir_, target_), std::defer_lock);
  if (!failed_) turn.lock();
  // The backup: the target's content under BACKUP.lyrtmp (a link, or a copy), then swapped with
  // an older backup so that the older one can be put back while the target is not yet replaced.
  bool exchanged = false;   // stage_ holds the older backup
  bool madeBackup = false;  // backup_ is new: there was none
  if (!failed_ && backup_[0] != '\0' && faultAt(CommitStep::Backup) != 0)
    fail(faultAt(CommitStep::Backup));
  if (!failed_ && backup_[0] != '\0') {
    struct stat old;
    bool had = ::fstatat(dir_, backup_, &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (had && S_ISDIR(old.st_mode)) fail(MakeError(RewriteError::BackupIsDirectory));
    if (!failed_) {
      std::snprintf(stage_, sizeof stage_, "%s%.*s", backup_, static_cast<int>(kTempSuffix.size()),
                    kTempSuffix.data());
      ::unlinkat(dir_, stage_, 0);  // left by a run that was killed
      if (::linkat(dir_, target_, dir_, stage_, 0) != 0) {
        const int e = errno;
        if (e == EPERM || e == EOPNOTSUPP || e == EMLINK || e == ENOSYS) {
          if (const int copied = CopyFile(dir_, target_, stage_, follow_); copied != 0)
            fail(copied);
        } else {
          fail(e);
        }
      }
    }
    if (!failed_ && had) {
      if (::renameat2(dir_, stage_, dir_, backup_, RENAME_EXCHANGE) == 0)
        exchanged = true;
      else if (errno == ENOENT)
        had = false;
    }
    if (!failed_ && !exchanged) {
      if (::renameat(dir_, stage_, dir_, backup_) != 0) {
        fail(errno);
        ::unlinkat(dir_, stage_, 0);
      } else {
        madeBackup = !had;
      }
    }
  }
  // Checked again just before the move: a file that changed since stays as it is now.
  if (!failed_ && expecting_ && !stillExpected()) fail(MakeError(RewriteError::Changed));
  if (!failed_ && faultAt(CommitStep::Move) != 0) fail(faultAt(CommitStep::Move));
  // The temporary is named for the move alone: a kill leaves its name only between these two
  // calls.
  if (!failed_ && unnamed_) nameTemporary();
  if (!failed_ && ::renameat(dir_, temp_, dir_, target_) != 0) fail(errno);
  if (recorded_) journal_->committed(journalEntry_, !failed_);
  recorded_ = false;
  if (failed_) {
    if (exchanged) {
      ::renameat2(dir_, stage_, dir_, backup_, RENAME_EXCHANGE);  // the older one back
      ::unlinkat(dir_, stage_, 0);
    } else if (madeBackup) {
      ::unlinkat(dir_, backup_, 0);
    }
    if (named_) ::unlinkat(dir_, temp_, 0);
  } else if (exchanged) {
    ::unlinkat(dir_, stage_, 0);  // the older backup
  }
  if (turn.owns_lock()) turn.unlock();
  const bool moved = !failed_;
  close();  // after the move: until then the lock shows that the temporary is in use
  done_ = true;
  if (moved) {
    failed_ = false;  // the content was synced and is in place; a late close failure is moot
    error_.clear();
  }
  return moved;
}

bool FileOutput::recordInJournal() {
  if (!journal_ || recorded_ || !ok() || failed_) return recorded_;
  if (file_ && (std::fflush(file_) != 0 || std::ferror(file_))) {
    fail(errno);
    return false;
  }
  const CommitTarget target{dir_, target_, this->target(), follow_};
  if (const std::error_code e = journal_->recordCommit(target, fd_, journalEntry_)) {
    fail(e);
    return false;
  }
  recorded_ = true;
  return true;
}

void FileOutput::discard() {
  if (recorded_) journal_->committed(journalEntry_, false);
  recorded_ = false;
  if (done_) return;
  if (fd_ >= 0) {
    if (named_) ::unlinkat(dir_, temp_, 0);
    close();
  }
  done_ = true;
}

bool CopyExtendedAttributes(int from, int to) {
  char names[4096];
  const ssize_t length = ::flistxattr(from, names, sizeof names);
  if (length < 0) return errno == ENOTSUP;
  char value[4096];
  for (ssize_t at = 0; at < length;) {
    const char* name = names + at;
    at += static_cast<ssize_t>(std::strlen(name)) + 1;
    const ssize_t size = ::fgetxattr(from, name, value, sizeof value);
    if (size >= 0) ::fsetxattr(to, name, value, static_cast<size_t>(size), 0);
  }
  return true;
}

bool IsTemporaryName(std::string_view name) {
  const size_t n = name.size();
  if (n > kTempSuffix.size() && name.substr(n - kTempSuffix.size()) == kTempSuffix) return true;
  return n > kTempSuffix.size() + 6 &&
         name.substr(n - 6 - kTempSuffix.size(), kTempSuffix.size()) == kTempSuffix;
}

bool RemoveLeftover(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (!IsTemporaryName(slash == std::string::npos ? path
                                                  : std::string_view(path).substr(slash + 1)))
    return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return true;
  struct stat held, named;
  // Free of locks: no output holds it (nor a rewrite the file it is a backup link of).
  if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::lstat(path.c_str(), &named) == 0 && named.st_ino == held.st_ino &&
      named.st_dev == held.st_dev)
    ::unlink(path.c_str());
  ::close(fd);
  return true;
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
