// Undo of a run: each file of the journal checked against what the run wrote, then put back.
#include "replace/undo.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/dir_walk.h"
#include "platform/file_output.h"
#include "replace/replace_pool.h"
#include "replace/replace_sink.h"
#include "replace/replace_walk.h"
#include "replace/run_events.h"
#include "select/selection.h"

namespace lyr::replace {

namespace {

enum class FileUndo { PutBack, AlreadyOld, Changed, Failed };

std::error_code Reason(int error) {
  return std::error_code(error != 0 ? error : EIO, std::generic_category());
}

// An event the sink declines asks the undo to stop.
void Tell(RunState& state, bool ok) {
  if (!ok) state.stop();
}

// Copies the whole open file `in` into `out`; false when a read or a write failed.
bool CopyContent(int in, platform::FileOutput& out) {
  char buffer[1 << 16];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(in, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!out.write(std::string_view(buffer, static_cast<size_t>(n)))) return false;
    at += n;
  }
}

FileUndo UndoFile(const RunRecord& run, const JournalEntry& entry,
                  platform::CommitJournal* journal, const platform::CommitFault* fault,
                  std::error_code& reason) {
  const int old = ::open(run.oldContent(entry).c_str(), O_RDONLY | O_CLOEXEC);
  if (old < 0) {
    reason = Reason(errno);
    return FileUndo::Failed;
  }
  const int now = ::open(entry.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (now < 0 && errno == ENOENT) {  // removed after the run: nothing of it is put back
    ::close(old);
    return FileUndo::Changed;
  }
  struct stat st, oldSt;
  // Locked against other rewrites of ours until it is replaced, like any rewrite.
  if (now < 0 || ::flock(now, LOCK_EX) != 0 || ::fstat(now, &st) != 0 || !S_ISREG(st.st_mode) ||
      ::fstat(old, &oldSt) != 0) {
    reason = now >= 0 && !S_ISREG(st.st_mode) ? Reason(ENOTSUP) : Reason(errno);
    if (now >= 0) ::close(now);
    ::close(old);
    return FileUndo::Failed;
  }
  FileUndo result = FileUndo::Failed;
  uint64_t hash = 0, size = 0;
  if (st.st_dev == oldSt.st_dev && st.st_ino == oldSt.st_ino) {
    result = FileUndo::AlreadyOld;  // the run was killed before it moved this file
  } else if (!HashOpenFile(now, hash, size)) {
    reason = Reason(errno);
  } else if (hash != entry.hash || size != entry.size) {
    uint64_t oldHash = 0, oldSize = 1;
    result = HashOpenFile(old, oldHash, oldSize) && oldSize == size && oldHash == hash
                 ? FileUndo::AlreadyOld
                 : FileUndo::Changed;
  } else {
    platform::FileOutput out(entry.path);
    out.journal(journal);
    out.inject(fault);
    if (out.ok()) {
      [[maybe_unused]] const int owned = ::fchown(out.descriptor(), entry.owner, entry.group);
      ::fchmod(out.descriptor(), entry.mode & 07777);
      platform::CopyExtendedAttributes(old, out.descriptor());
      out.expect(platform::FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim});
    }
    if (out.ok() && CopyContent(old, out) && out.commit()) {
      result = FileUndo::PutBack;
    } else {
      reason = out.error() ? out.error() : Reason(errno);
      out.discard();
    }
  }
  ::close(now);
  ::close(old);
  return result;
}

}  // namespace

RunOutcome UndoRun(RunState& state, const RunRecord& run) {
  RunOutcome outcome;
  outcome.kind = RunKind::Undo;
  ReplaceStatus before = state.status.load();
  while (before != ReplaceStatus::UserStop &&
         !state.status.compare_exchange_weak(before, ReplaceStatus::Running)) {
  }
  // The last file first: a file a run rewrote twice gets its first old content back.
  for (auto it = run.files.rbegin(); it != run.files.rend(); ++it) {
    if (state.stopped()) break;
    const JournalEntry& entry = *it;
    ReportFileStarted(state, entry.path);
    std::error_code reason;
    switch (UndoFile(run, entry, state.journal, state.fault, reason)) {
      case FileUndo::PutBack:
        outcome.putBack.push_back(entry.path);
        Tell(state, !state.sink || state.sink->filePutBack(entry.path));
        break;
      case FileUndo::AlreadyOld:
        ++outcome.alreadyOld;
        break;
      case FileUndo::Changed:
        outcome.leftAlone.push_back(entry.path);
        Tell(state, !state.sink || state.sink->fileLeftAlone(entry.path));
        break;
      case FileUndo::Failed:
        ReportFailure(state, entry.path, reason);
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
  return run.id + "  " + when + "  " + std::to_string(run.files.size()) + " file(s)  " +
         run.directory + "  " + script;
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
