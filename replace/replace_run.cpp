// The replace run: the walk of the tree, the selection of files and the final message.
#include "replace/replace_run.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "lyrkit/lyrkit.h"
#include "platform/dir_walk.h"
#include "platform/file_output.h"
#include "platform/paths.h"
#include "replace/replace_engine.h"
#include "replace/replace_pool.h"
#include "replace/replace_sink.h"

namespace lyr::replace {

namespace {

constexpr const char* kEndOfReplace = "End of replace";
constexpr const char* kSkippedBackup = "   skipped: a backup file";
constexpr std::string_view kBackupSuffix = ".bak";

std::error_code Reason(int error) { return std::error_code(error, std::generic_category()); }

// Hands a text to the sink; a sink that declines asks the run to stop.
void Tell(ReplaceRequest& request, bool ok) {
  if (!ok) request.status.store(ReplaceStatus::UserStop);
}
void Log(ReplaceRequest& request, std::string_view line) {
  if (request.sink) Tell(request, request.sink->logLine(line));
}

// Stores a walk's result in `status` unless a stop (or another end) came first.
void StoreResult(ReplaceRequest& request, ReplaceStatus result) {
  ReplaceStatus expected = ReplaceStatus::Running;
  request.status.compare_exchange_strong(expected, result);
}

bool IsSelected(const ReplaceRequest& request, const char* name) {
  return DoesStrMatchMask(name, request.fileMask, 1) != 0 &&
         DoesStrMatchMask(name, request.excludeMask, 1) == 0;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

ReplaceStatus ListingFailure(std::error_code reason) {
  if (reason == std::errc::not_enough_memory) return ReplaceStatus::NoMemory;
  if (reason == std::errc::no_such_file_or_directory || reason == std::errc::not_a_directory)
    return ReplaceStatus::DirNotFound;
  return ReplaceStatus::DirError;
}

// The real path of `path` (no final separator but for the root); false when it has none.
bool RealPath(const std::string& path, std::string& real) {
  char buffer[PATH_MAX];
  if (!::realpath(path.c_str(), buffer)) return false;
  real.assign(buffer);
  return true;
}

// Whether the real path `real` is `base` (a real path too) or lies below it.
bool Inside(std::string_view base, std::string_view real) {
  if (base == "/") return !real.empty() && real[0] == '/';
  return real.size() >= base.size() && real.compare(0, base.size(), base) == 0 &&
         (real.size() == base.size() || real[base.size()] == '/');
}

// The run's part of the walk: which directories are entered, which files are rewritten, what is
// skipped or reported, and the base directory that ends the run because it can't be listed.
class ReplaceVisitor : public platform::WalkVisitor {
 public:
  ReplaceVisitor(ReplaceRequest& request, std::string_view directory, RunSteps& steps)
      : request_(request), steps_(steps) {
    std::string base(directory);
    if (base.empty() || base.back() != '/') base += '/';
    haveRealBase_ = RealPath(base, realBase_);
    struct stat st;
    if (::stat(base.c_str(), &st) == 0) walked_.insert({st.st_dev, st.st_ino});
  }

  platform::WalkStep visit(const platform::WalkEntry& entry) override {
    listed_ = true;
    if (request_.status.load() == ReplaceStatus::UserStop) return platform::WalkStep::Quit;
    if (entry.isDirectory)
      return recurse_ && entry.name[0] != '.' && enter(entry) ? platform::WalkStep::Continue
                                                              : platform::WalkStep::Skip;
    path_.assign(entry.directory).append(entry.name);
    if (platform::IsTemporaryName(entry.name)) {  // never an input; a leftover goes
      if (tidy_) platform::RemoveLeftover(path_);
      return platform::WalkStep::Continue;
    }
    if (!IsSelected(request_, entry.name.data())) return platform::WalkStep::Continue;
    if (isBackup(entry.name)) {
      steps_.skippedBackup(path_);
      return platform::WalkStep::Continue;
    }
    processFile(entry);
    return platform::WalkStep::Continue;
  }

  platform::WalkStep unlistable(std::string_view directory, std::error_code reason) override {
    if (listed_) {  // a subdirectory: named, and the walk goes on
      steps_.failed(directory, reason);
      return platform::WalkStep::Continue;
    }
    failure_ = ListingFailure(reason);
    if (request_.sink) request_.sink->directoryFailed(directory, reason);  // the run ends anyway
    return platform::WalkStep::Quit;
  }

  // Running, or the status of the base directory that could not be listed.
  ReplaceStatus failure() const { return failure_; }

 private:
  // With backups on, NAME.bak files are backups, not inputs.
  bool isBackup(std::string_view name) const {
    return EndsWith(name, kBackupSuffix) && request_.keepBackup && request_.keepBackup();
  }

  // A directory is walked once, and only inside the real path of the base directory.
  bool enter(const platform::WalkEntry& entry) {
    std::string full(entry.directory);
    full.append(entry.name);
    struct stat st;
    if (::stat(full.c_str(), &st) != 0) return true;  // the walk reports why it can't be listed
    if (::lstat(full.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && haveRealBase_) {
      std::string real;
      if (!RealPath(full, real) || !Inside(realBase_, real)) return false;
    }
    ::stat(full.c_str(), &st);
    return walked_.insert({st.st_dev, st.st_ino}).second;
  }

  void processFile(const platform::WalkEntry& entry) {
    // A regular file: its links are counted where it is read (RewriteFile).
    if (entry.isRegular) {
      steps_.rewrite(entry.directory, entry.name);
      return;
    }
    struct stat st;
    if (::lstat(path_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      processLink(entry);
      return;
    }
    if (S_ISREG(st.st_mode) && HasOtherLinks(request_, path_, st)) {
      steps_.failed(path_, platform::MakeError(platform::RewriteError::HardLinked));
      return;
    }
    steps_.rewrite(entry.directory, entry.name);
  }

  // A link to a file: the file it points to is rewritten (once), the link stays.
  void processLink(const platform::WalkEntry& entry) {
    std::string real;
    struct stat st;
    if (!RealPath(path_, real) || ::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      steps_.rewrite(entry.directory, entry.name);  // says why not
      return;
    }
    const bool inside = haveRealBase_ && Inside(realBase_, real);
    if (inside && walkReaches(real)) return;        // rewritten where the walk finds it
    if (!linkTargets_.insert(real).second) return;  // rewritten through another link
    if (!inside && !request_.followLinks) {
      steps_.failed(path_, platform::MakeError(platform::RewriteError::LinkLeavesTree));
      return;
    }
    if (HasOtherLinks(request_, real, st)) {
      steps_.failed(real, platform::MakeError(platform::RewriteError::HardLinked));
      return;
    }
    const size_t slash = real.rfind('/');
    steps_.rewrite(std::string_view(real).substr(0, slash + 1),
                   std::string_view(real).substr(slash + 1));
  }

  // Whether the walk comes to the file at the real path `real` (inside the base) by itself.
  bool walkReaches(const std::string& real) const {
    const std::string_view rest =
        std::string_view(real).substr(realBase_ == "/" ? 1 : realBase_.size() + 1);
    const size_t slash = rest.rfind('/');
    if (slash != std::string_view::npos) {
      if (!recurse_) return false;
      for (size_t at = 0; at <= slash; at = rest.find('/', at) + 1)
        if (rest[at] == '.') return false;
    }
    const std::string name(rest.substr(slash == std::string_view::npos ? 0 : slash + 1));
    return IsSelected(request_, name.c_str()) && !isBackup(name) &&
           !platform::IsTemporaryName(name);
  }

  ReplaceRequest& request_;
  RunSteps& steps_;
  const bool recurse_ = (request_.options & kReplaceRecurse) != 0;
  const bool tidy_ = request_.previewMode != PreviewMode::Preview;  // a preview removes nothing
  ReplaceStatus failure_ = ReplaceStatus::Running;
  bool listed_ = false;  // the base directory was listed
  bool haveRealBase_ = false;
  std::string realBase_;
  std::string path_;  // the entry's path
  std::set<std::pair<dev_t, ino_t>> walked_;
  std::set<std::string> linkTargets_;  // files rewritten through links
};

// The steps of a run on its own thread: each file rewritten and reported at once.
class InlineSteps : public RunSteps {
 public:
  explicit InlineSteps(ReplaceRequest& request) : request_(request) {}
  void rewrite(std::string_view directory, std::string_view name) override {
    request_.fileCount.fetch_add(1);
    const std::string dir(directory), file(name);
    ReplaceInFile(request_, dir.c_str(), file.c_str());
  }
  void skippedBackup(std::string_view path) override { ReportSkippedBackup(request_, path); }
  void failed(std::string_view path, std::error_code reason) override {
    if (path.empty() || path.back() != platform::kSeparator) request_.fileCount.fetch_add(1);
    ReportFailure(request_, path, reason);
  }

 private:
  ReplaceRequest& request_;
};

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

void ReportSkippedBackup(ReplaceRequest& request, std::string_view path) {
  Log(request, path);
  Log(request, kSkippedBackup);
}

ReplaceStatus WalkForReplace(ReplaceRequest& request, std::string_view directory, RunSteps& steps) {
  ReplaceStatus unstarted = ReplaceStatus::NotStarted;  // a walk called on its own is running
  request.status.compare_exchange_strong(unstarted, ReplaceStatus::Running);
  ReplaceVisitor visitor(request, directory, steps);
  platform::WalkDirectory(directory, visitor);
  if (visitor.failure() != ReplaceStatus::Running) StoreResult(request, visitor.failure());
  return request.status.load();
}

void ReportFailure(ReplaceRequest& request, std::string_view path, std::error_code reason) {
  const bool directory = !path.empty() && path.back() == platform::kSeparator;
  (directory ? request.failedDirectories : request.failedFiles).fetch_add(1);
  if (request.sink)
    Tell(request, directory ? request.sink->directoryFailed(path, reason)
                            : request.sink->fileFailed(path, reason));
  Log(request, kUnableToProcess);
  std::string line = "   ";
  line.append(path).append(": ").append(reason.message());
  Log(request, line);
}

std::error_code LockForRewrite(const ReplaceRequest& request, const char* path, int& fd,
                               struct stat& st) {
  for (int attempt = 0;; ++attempt) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) return {};  // a file system without locks
      if (request.status.load() == ReplaceStatus::UserStop) return Reason(EWOULDBLOCK);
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

ReplaceStatus ReplaceInDirectory(ReplaceRequest& request, std::string_view directory) {
  InlineSteps steps(request);
  return WalkForReplace(request, directory, steps);
}

void StopReplace(ReplaceRequest& request) { request.status.store(ReplaceStatus::UserStop); }

ReplaceStatus RunReplace(ReplaceRequest& request) {
  const size_t dirLength = std::strlen(request.baseDir);
  if ((dirLength == 0 || request.baseDir[dirLength - 1] != platform::kSeparator) &&
      dirLength + 1 < sizeof request.baseDir) {
    request.baseDir[dirLength] = platform::kSeparator;
    request.baseDir[dirLength + 1] = '\0';
  }
  ReplaceSink* sink = request.sink;
  // A title too long for the buffer is cut (the run itself uses the whole directory).
  if (std::snprintf(request.messageBuffer, sizeof request.messageBuffer, "replace in %s%s",
                    request.baseDir, request.fileMask) < 0)
    request.messageBuffer[0] = '\0';
  if (sink && !sink->setTitle(request.messageBuffer)) StopReplace(request);
  if (sink && !sink->setStatusText("Replace in process")) StopReplace(request);

  ReplaceStatus before = request.status.load();
  while (before != ReplaceStatus::UserStop &&
         !request.status.compare_exchange_weak(before, ReplaceStatus::Running)) {
  }
  request.fileCount.store(0);
  request.wordCount.store(0);
  request.failedFiles.store(0);
  request.failedDirectories.store(0);

  ReplaceStatus result = ReplaceStatus::UserStop;
  if (request.status.load() != ReplaceStatus::UserStop) {
    if (request.threads > 1) {
      ReplacePool pool(request, request.threads);
      result = WalkForReplace(request, request.baseDir, pool);
      pool.finish();
    } else {
      result = ReplaceInDirectory(request, request.baseDir);
    }
    StoreResult(request, result);
    result = request.status.load();
  }
  const unsigned words = request.wordCount.load();
  const unsigned files = request.fileCount.load();
  char* message = request.lineBuffer;
  const size_t size = sizeof request.lineBuffer;
  int length = 0;
  switch (result) {
    case ReplaceStatus::Running:
      length = std::snprintf(message, size, "%s. %u word(s) processed in %u file(s).",
                             kEndOfReplace, words, files);
      break;
    case ReplaceStatus::UserStop:
      length = std::snprintf(message, size, "%s, %s. %u word(s) processed in %u file(s).",
                             kEndOfReplace, "user stop", words, files);
      break;
    default:
      std::snprintf(message, size, "%s. ERROR !%i!, pas forcement grave!", kEndOfReplace,
                    static_cast<int>(result));
      break;
  }
  // What could not be processed is counted at the end of the message.
  const unsigned failedFiles = request.failedFiles.load();
  const unsigned failedDirectories = request.failedDirectories.load();
  if (length > 0 && failedFiles > 0 && static_cast<size_t>(length) < size)
    length +=
        std::snprintf(message + length, size - length, " %u file(s) not processed.", failedFiles);
  if (length > 0 && failedDirectories > 0 && static_cast<size_t>(length) < size)
    std::snprintf(message + length, size - length, " %u directory(ies) not listed.",
                  failedDirectories);
  if (sink) sink->setStatusText(message);
  return result;
}

}  // namespace lyr::replace
