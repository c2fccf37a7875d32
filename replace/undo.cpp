// Undo of a run: each file of the journal checked against what the run wrote, then put back.
#include "replace/undo.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/dir_walk.h"
#include "platform/file_output.h"
#include "platform/paths.h"
#include "replace/replace_pool.h"
#include "replace/replace_sink.h"
#include "replace/replace_walk.h"
#include "replace/run_events.h"
#include "select/selection.h"

namespace lyr::replace {

namespace {

enum class FileUndo { PutBack, AlreadyOld, LeftAlone, Failed, Stopped };

class UndoCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "undo"; }
  std::string message(int value) const override {
    switch (static_cast<UndoError>(value)) {
      case UndoError::ChangedAfterRun:
        return "left alone: it changed after the run";
      case UndoError::NowALink:
        return "is now a symbolic link; left alone";
      case UndoError::OldContentChanged:
        return "its old content in the journal is not the one the run kept; left alone";
      case UndoError::OldContentNotAFile:
        return "its old content in the journal is not a regular file; left alone";
      case UndoError::OldContentMissing:
        return "its old content is missing from the journal; left alone";
      case UndoError::LeavesDirectory:
        return "its path in the journal leaves the run's directory; left alone";
    }
    return "left alone";
  }
};

const std::error_category& UndoCategoryOf() {
  static const UndoCategory category;
  return category;
}

// A failure may leave errno at 0; EIO takes its place, so the result is an error code that tests
// as true.
std::error_code Reason(int error) {
  return std::error_code(error != 0 ? error : EIO, std::generic_category());
}

bool StartsWith(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && text.compare(0, start.size(), start) == 0;
}

// An event the sink declines asks the undo to stop.
void Tell(RunState& state, bool ok) {
  if (!ok) state.stop();
}

// A descriptor closed at the end of its scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Whether the entry `name` of the directory `dir` is a symbolic link.
bool IsLink(int dir, const char* name) {
  struct stat st;
  return ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// The tree of a run as its undo reaches it: the run's directory opened as the journal names it
// (links on the way to it followed, as the run followed them), every step below it taken
// without following a link.
class RunTree {
 public:
  explicit RunTree(const RunRecord& run)
      : directory_(platform::WithSeparator(run.directory)),
        base_(::open(directory_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
        baseError_(base_.ok() ? 0 : errno),
        root_(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)) {
    char real[PATH_MAX];
    if (::realpath(directory_.c_str(), real)) real_ = platform::WithSeparator(real);
  }

  // Opens the directory of the file `path` of the run and gives its `name` in it; -1 when it
  // can't be reached, `reason` saying why: an UndoError (NowALink, `named` then the link's path;
  // ChangedAfterRun when a directory on the way is gone) or the system's reason.
  int openDirectory(const std::string& path, std::string& name, std::error_code& reason,
                    std::string& named) const {
    // A file below the run's directory, as the journal names it or by its real path (a link's
    // target); else one a run reached outside through a link, by its real path from the root.
    size_t at = 1;
    int start = root_.get();
    for (const std::string* base : {&directory_, &real_}) {
      if (base->size() > 1 && StartsWith(path, *base)) {
        at = base->size();
        start = base_.get();
        if (start < 0) {  // the run's directory is gone, or can't be reached
          reason = baseError_ == ENOENT || baseError_ == ENOTDIR
                       ? MakeError(UndoError::ChangedAfterRun)
                       : Reason(baseError_);
          return -1;
        }
        break;
      }
    }
    int dir = ::openat(start, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (size_t slash; dir >= 0 && (slash = path.find('/', at)) != std::string::npos;
         at = slash + 1) {
      const std::string step = path.substr(at, slash - at);
      if (step.empty()) continue;
      if (step == "." || step == "..") {
        ::close(dir);
        reason = MakeError(UndoError::LeavesDirectory);
        return -1;
      }
      const int next = ::openat(dir, step.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (next < 0) {
        const int e = errno;
        if (IsLink(dir, step.c_str())) {
          reason = MakeError(UndoError::NowALink);
          named = path.substr(0, slash);
        } else {
          reason = e == ENOENT || e == ENOTDIR ? MakeError(UndoError::ChangedAfterRun) : Reason(e);
        }
      }
      ::close(dir);
      dir = next;
      if (dir < 0) return -1;
    }
    if (dir < 0) {
      reason = Reason(errno);
      return -1;
    }
    name = path.substr(at);
    if (name.empty() || name == "." || name == "..") {
      ::close(dir);
      reason = MakeError(UndoError::LeavesDirectory);
      return -1;
    }
    return dir;
  }

 private:
  std::string directory_;  // the run's directory, ending with the separator
  std::string real_;       // its real path now, ending with the separator
  Descriptor base_;
  int baseError_;
  Descriptor root_;
};

// Copies the open old content `in` into `out`, hashing what it copies, at most `limit` bytes;
// false when a read or a write failed or the run is asked to stop (`stopped` then tells).
bool CopyContent(const RunState& state, int in, platform::FileOutput& out, uint64_t limit,
                 uint64_t& hash, uint64_t& size, bool& stopped) {
  ContentHash h;
  char buffer[1 << 16];
  size = 0;
  stopped = false;
  while (size < limit) {
    if (state.stopped()) {
      stopped = true;
      return false;
    }
    const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof buffer, limit - size));
    const ssize_t n = ::pread(in, buffer, want, static_cast<off_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    const std::string_view bytes(buffer, static_cast<size_t>(n));
    h.update(bytes);
    if (!out.write(bytes)) return false;
    size += static_cast<uint64_t>(n);
  }
  hash = h.value();
  return true;
}

// Puts back the file of `entry` (the old contents in the journal's folder `folder`), reached
// through `tree`.
// `named` is what a LeftAlone names (the file, or the link on its way).
FileUndo UndoFile(const RunState& state, const RunTree& tree, int folder, const JournalEntry& entry,
                  std::error_code& reason, std::string& named) {
  named = entry.path;
  const auto leftAlone = [&reason](UndoError why) {
    reason = MakeError(why);
    return FileUndo::LeftAlone;
  };
  std::string name;
  const Descriptor dir(tree.openDirectory(entry.path, name, reason, named));
  if (!dir.ok())
    return reason.category() == UndoCategoryOf() ? FileUndo::LeftAlone : FileUndo::Failed;
  const Descriptor now(
      ::openat(dir.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st;
  if (!now.ok()) {
    const int e = errno;
    if (IsLink(dir.get(), name.c_str())) return leftAlone(UndoError::NowALink);
    if (e == ENOENT) return leftAlone(UndoError::ChangedAfterRun);  // removed after the run
    reason = Reason(e);
    return FileUndo::Failed;
  }
  if (::fstat(now.get(), &st) != 0) {
    reason = Reason(errno);
    return FileUndo::Failed;
  }
  if (!S_ISREG(st.st_mode)) return leftAlone(UndoError::ChangedAfterRun);
  // Locked against other rewrites of ours until it is replaced, like any rewrite.
  if (::flock(now.get(), LOCK_EX) != 0) {
    reason = Reason(errno);
    return FileUndo::Failed;
  }

  // The old content: a regular file of the journal, of the size the run recorded.
  const Descriptor old(::openat(folder, std::to_string(entry.number).c_str(),
                                O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat oldSt = {};
  std::error_code oldFault;
  if (!old.ok())
    oldFault = errno == ENOENT  ? MakeError(UndoError::OldContentMissing)
               : errno == ELOOP ? MakeError(UndoError::OldContentNotAFile)
                                : Reason(errno);
  else if (::fstat(old.get(), &oldSt) != 0)
    oldFault = Reason(errno);
  else if (!S_ISREG(oldSt.st_mode))
    oldFault = MakeError(UndoError::OldContentNotAFile);
  else if (entry.oldKnown && static_cast<uint64_t>(oldSt.st_size) != entry.oldSize)
    oldFault = MakeError(UndoError::OldContentChanged);
  if (!oldFault && st.st_dev == oldSt.st_dev && st.st_ino == oldSt.st_ino)
    return FileUndo::AlreadyOld;  // the run was killed before it moved this file

  uint64_t hash = 0, size = 0;
  if (!HashOpenFile(now.get(), hash, size)) {
    reason = Reason(errno);
    return FileUndo::Failed;
  }
  if (hash != entry.hash || size != entry.size) {
    // Not what the run wrote: either the old content already (put back before), or a change.
    uint64_t oldHash = entry.oldHash, oldSize = entry.oldSize;
    const bool known = entry.oldKnown || (!oldFault && HashOpenFile(old.get(), oldHash, oldSize));
    return known && oldHash == hash && oldSize == size ? FileUndo::AlreadyOld
                                                       : leftAlone(UndoError::ChangedAfterRun);
  }
  if (oldFault) {
    reason = oldFault;
    return oldFault.category() == UndoCategoryOf() ? FileUndo::LeftAlone : FileUndo::Failed;
  }

  platform::FileOutput out;
  out.open(dir.get(), name, entry.path);
  out.journal(state.journal);
  out.inject(state.fault);
  if (out.ok()) {
    [[maybe_unused]] const int owned = ::fchown(out.descriptor(), entry.owner, entry.group);
    ::fchmod(out.descriptor(), entry.mode & 07777);
    platform::CopyExtendedAttributes(old.get(), out.descriptor());
    out.expect(platform::FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim});
  }
  uint64_t copiedHash = 0, copied = 0;
  bool stopped = false;
  // One byte more than the record says: an old content that grew since is seen as such.
  const uint64_t limit = entry.oldKnown ? entry.oldSize + 1 : UINT64_MAX;
  if (!out.ok() || !CopyContent(state, old.get(), out, limit, copiedHash, copied, stopped)) {
    reason = out.error() ? out.error() : Reason(errno);
    out.discard();
    return stopped ? FileUndo::Stopped : FileUndo::Failed;
  }
  if (entry.oldKnown && (copied != entry.oldSize || copiedHash != entry.oldHash)) {
    out.discard();
    return leftAlone(UndoError::OldContentChanged);
  }
  if (!out.commit()) {
    reason = out.error() ? out.error() : Reason(errno);
    return FileUndo::Failed;
  }
  return FileUndo::PutBack;
}

// What a journal says that can't be undone: its unreadable records, a missing end.
void ReportJournalFaults(RunState& state, const RunRecord& run, RunOutcome& outcome) {
  std::vector<std::string> faults;
  for (const JournalFault& fault : run.faults) faults.push_back(fault.text());
  if (!run.finished)
    faults.emplace_back(run.running ? "the journal has no end: its run still goes on"
                                    : "the journal has no end: it was cut short");
  for (const std::string& fault : faults) {
    ++outcome.journalFaults;
    Tell(state, !state.sink || state.sink->journalFault(run.journal(), fault));
  }
}

}  // namespace

std::error_code MakeError(UndoError error) {
  return std::error_code(static_cast<int>(error), UndoCategoryOf());
}

RunOutcome UndoRun(RunState& state, const RunRecord& run) {
  RunOutcome outcome;
  outcome.kind = RunKind::Undo;
  ReplaceStatus before = state.status.load();
  while (before != ReplaceStatus::UserStop &&
         !state.status.compare_exchange_weak(before, ReplaceStatus::Running)) {
  }
  ReportJournalFaults(state, run, outcome);
  const RunTree tree(run);
  const Descriptor folder(::open(run.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::set<std::string> links;  // links on the way of files, each named once
  // The last file first: a file a run rewrote twice gets its first old content back.
  for (auto it = run.files.rbegin(); it != run.files.rend(); ++it) {
    if (state.stopped()) break;
    const JournalEntry& entry = *it;
    ReportFileStarted(state, entry.path);
    std::error_code reason;
    std::string named;
    switch (UndoFile(state, tree, folder.get(), entry, reason, named)) {
      case FileUndo::PutBack:
        outcome.putBack.push_back(entry.path);
        Tell(state, !state.sink || state.sink->filePutBack(entry.path));
        break;
      case FileUndo::AlreadyOld:
        ++outcome.alreadyOld;
        break;
      case FileUndo::LeftAlone:
        if (named != entry.path && !links.insert(named).second) break;
        outcome.leftAlone.push_back(named);
        Tell(state, !state.sink || state.sink->fileLeftAlone(named, reason));
        break;
      case FileUndo::Failed:
        ReportFailure(state, entry.path, reason);
        break;
      case FileUndo::Stopped:
        break;
    }
  }
  ReplaceStatus running = ReplaceStatus::Running;
  state.status.compare_exchange_strong(running, ReplaceStatus::Finished);
  outcome.status = state.status.load();
  outcome.files = static_cast<uint32_t>(run.files.size());
  outcome.failedFiles = state.failedFiles.load();
  return outcome;
}

std::string DescribeReplaceScript(const ReplaceRequest& request) {
  std::string text;
  switch (request.mode) {
    case ReplaceWords:
      text = "replace:";
      break;
    case RemoveLine:
      text = "remove:";
      break;
    case AddLineAfter:
      text = "after:";
      break;
    case AddAtOffset:
      text = "offset:";
      break;
    default:
      text = "?:";
      break;
  }
  for (size_t i = 0; i < request.rules.size(); ++i) {
    const ReplaceRule& rule = request.rules[i];
    text += i == 0 ? " " : "; ";
    if (request.mode == AddAtOffset)
      text += std::to_string(static_cast<uint32_t>(rule.offset));
    else
      text.append(rule.word1, rule.length1);
    if (request.mode == ReplaceWords) text.append(">").append(rule.word2, rule.length2);
    if (request.mode == AddLineAfter || request.mode == AddAtOffset)
      text.append(">").append(rule.insertText());
  }
  return text;
}

std::string DescribeRun(const RunRecord& run) {
  char when[32] = "?";
  const time_t t = static_cast<time_t>(run.time);
  tm local;
  if (::localtime_r(&t, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  std::string script = run.script;
  for (char& c : script)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  if (script.size() > 60) script = script.substr(0, 57) + "...";
  std::string line = run.id + "  " + when + "  " + std::to_string(run.files.size()) + " file(s)  " +
                     run.directory + "  " + script;
  if (run.running)
    line += "  (running)";
  else if (run.cutShort)
    line += "  (cut short)";
  if (!run.faults.empty())
    line += "  (" + std::to_string(run.faults.size()) + " fault(s) in its journal)";
  return line;
}

namespace {

// The sizes of the files a run of the request takes, on the run's selection, looked up by several
// threads a batch of paths at a time (a lookup costs far more than the listing of its entry).
class SizeVisitor : public platform::WalkVisitor {
 public:
  SizeVisitor(const ReplaceRequest& request, bool backups, uint64_t stopAt)
      : selection_(request.baseDir, RunSelection(request, backups)), stopAt_(stopAt) {}
  platform::WalkStep visit(const platform::WalkEntry& entry) override {
    if (entry.isDirectory)
      return selection_.directory(entry) == select::DirectoryChoice::kEnter
                 ? platform::WalkStep::Continue
                 : platform::WalkStep::Skip;
    switch (selection_.file(entry, target_)) {
      case select::FileChoice::kTake:
        paths_.emplace_back(entry.directory).append(entry.name);
        break;
      case select::FileChoice::kLinkInside:
      case select::FileChoice::kLinkOut:
        paths_.push_back(target_);
        break;
      default:
        return platform::WalkStep::Continue;
    }
    if (paths_.size() < kBatch) return platform::WalkStep::Continue;
    addSizes();
    return total > stopAt_ ? platform::WalkStep::Quit : platform::WalkStep::Continue;
  }
  platform::WalkStep entering(std::string_view, const platform::DirIdentity& identity) override {
    return selection_.firstVisit(identity) ? platform::WalkStep::Continue
                                           : platform::WalkStep::Skip;
  }
  // Adds the sizes of the paths not looked up yet.
  void addSizes() {
    const size_t count = paths_.size();
    const size_t threads = std::min<size_t>(
        {static_cast<size_t>(ThreadsOnEveryCore()), kMaxLookupThreads, (count + 63) / 64});
    std::atomic<uint64_t> sum{0};
    const auto lookUp = [&](size_t first) {
      uint64_t part = 0;
      struct stat st;
      for (size_t i = first; i < count; i += threads)
        if (::stat(paths_[i].c_str(), &st) == 0 && S_ISREG(st.st_mode))
          part += static_cast<uint64_t>(st.st_size);
      sum.fetch_add(part);
    };
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t) helpers.emplace_back(lookUp, t);
    lookUp(0);
    for (std::thread& helper : helpers) helper.join();
    total += sum.load();
    paths_.clear();
  }
  uint64_t total = 0;

 private:
  static constexpr size_t kBatch = 4096;
  static constexpr size_t kMaxLookupThreads = 16;
  select::Selection selection_;
  uint64_t stopAt_;
  std::vector<std::string> paths_;
  std::string target_;  // the real path of a link's file
};

}  // namespace

uint64_t EstimateRunBytes(const ReplaceRequest& request, bool backups, uint64_t stopAt) {
  SizeVisitor visitor(request, backups, stopAt);
  platform::DirWalker walker;
  if (walker.walk(request.baseDir, visitor) != platform::WalkStep::Quit) visitor.addSizes();
  return visitor.total;
}

}  // namespace lyr::replace
