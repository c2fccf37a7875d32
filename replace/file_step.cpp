// The per-file step of every run: open, check, lock, then the rewrite or the preview.
#include "replace/file_step.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_output.h"

namespace lyr::replace {

namespace {

std::error_code Reason(int error) { return std::error_code(error, std::generic_category()); }

// Writes `a` then `b` into `to` (NUL-terminated); false when they don't fit.
bool Join(char* to, size_t size, std::string_view a, std::string_view b) {
  if (a.size() + b.size() >= size) return false;
  std::memcpy(to, a.data(), a.size());
  std::memcpy(to + a.size(), b.data(), b.size());
  to[a.size() + b.size()] = '\0';
  return true;
}

// Whether `failure` is the end of a rewrite that the run's stop request cut short: the file
// stays as it was.
bool StoppedMidway(const RunState& state, std::error_code failure) {
  return failure == std::errc::operation_canceled && state.stopped();
}

}  // namespace

bool HasOtherLinks(const ReplaceRequest& request, const std::string& path, struct stat& st) {
  if (st.st_nlink <= 1) return false;
  if (request.previewMode != PreviewMode::Preview &&  // a preview removes nothing
      platform::RemoveLeftover(path + ".bak.lyrtmp") && ::stat(path.c_str(), &st) == 0 &&
      st.st_nlink <= 1)
    return false;
  struct stat backup;
  return st.st_nlink > 2 || ::lstat((path + ".bak").c_str(), &backup) != 0 ||
         backup.st_ino != st.st_ino || backup.st_dev != st.st_dev;
}

std::error_code LockForRewrite(const RunState& state, const char* path, int& fd,
                               struct stat& st) {
  for (int attempt = 0;; ++attempt) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) return {};  // a file system without locks
      if (state.stopped()) return Reason(EWOULDBLOCK);
      ::usleep(1000);
    }
    struct stat now;
    if (::stat(path, &now) != 0) return Reason(errno);
    if (now.st_ino == st.st_ino && now.st_dev == st.st_dev) return {};
    // Another rewrite replaced the file while this one waited: its new content is read.
    if (attempt == 8) return platform::MakeError(platform::RewriteError::Changed);
    ::close(fd);
    fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // O_NONBLOCK: no wait on a FIFO
    if (fd < 0 || ::fstat(fd, &st) != 0) return Reason(errno);
    if (!S_ISREG(st.st_mode)) return Reason(S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP);
  }
}

std::unique_ptr<PendingRewrite> RewriteFile(const RunState& state, FileWork& work,
                                            std::string_view directory, std::string_view name,
                                            FileReport& report) {
  const ReplaceRequest& request = state.request;
  report.path.assign(directory).append(name);
  report.changes = 0;
  report.failure.clear();
  report.afterCommit.clear();
  report.stopped = false;

  char* path = work.path;
  char* backup = work.backupPath;
  if (!Join(path, sizeof work.path, directory, name) ||
      !Join(backup, sizeof work.backupPath, path, ".bak")) {
    report.failure = Reason(ENAMETOOLONG);
    return nullptr;
  }
  // O_NONBLOCK: opening a FIFO must not wait for a writer; such files are not rewritten.
  int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0)
    report.failure = Reason(errno);
  else if (!S_ISREG(st.st_mode))
    report.failure = Reason(S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP);  // a FIFO, a device, a socket
  else if (struct stat named = st; HasOtherLinks(request, path, named))  // `st` stays the input's
    report.failure = platform::MakeError(platform::RewriteError::HardLinked);
  if (report.failure) {
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  // (O_NONBLOCK stays: it changes nothing for a regular file.) A file without any rule's word
  // is left at once, unlocked: the run reads it as it is under its name at this moment, as if it
  // came before a rewrite of ours that holds it.
  if (request.previewMode == PreviewMode::Off && !MayChange(request, work, fd, &state)) {
    ::close(fd);
    return nullptr;
  }
  if (const std::error_code busy = LockForRewrite(state, path, fd, st)) {
    if (fd >= 0) ::close(fd);
    report.failure = busy;
    return nullptr;
  }
  if (request.previewMode != PreviewMode::Off) {
    PreviewResult preview = PreviewFile(state, work, path, fd, st);
    if (preview.handled) {
      ::close(fd);
      report.stopped = StoppedMidway(state, preview.failure);
      if (!report.stopped) report.preview = std::make_shared<PreviewResult>(std::move(preview));
      return nullptr;
    }
    if (!MayChange(request, work, fd, &state)) {
      ::close(fd);  // no rule's word in it: nothing to change, nothing to read again
      return nullptr;
    }
  }
  Expected<Rewritten> rewritten = RewriteOpenFile(state, work, path, backup, fd, st);
  if (!rewritten) {
    report.stopped = StoppedMidway(state, rewritten.error());
    if (!report.stopped) report.failure = rewritten.error();
    return nullptr;
  }
  report.changes = rewritten->changes;
  return std::move(rewritten->pending);
}

}  // namespace lyr::replace
