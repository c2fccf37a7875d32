// The walk of a replace run: the tree, the selection of files, and the steps on one thread.
#include "replace/replace_walk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>

#include "lyrkit/lyrkit.h"
#include "platform/dir_walk.h"
#include "platform/file_output.h"
#include "platform/paths.h"
#include "replace/file_step.h"
#include "replace/run_events.h"

namespace lyr::replace {

namespace {

constexpr std::string_view kBackupSuffix = ".bak";

// Stores a walk's result in `status` unless a stop (or another end) came first.
void StoreResult(RunState& state, ReplaceStatus result) {
  ReplaceStatus expected = ReplaceStatus::Running;
  state.status.compare_exchange_strong(expected, result);
}

bool IsSelected(const ReplaceRequest& request, const char* name) {
  return DoesStrMatchMask(name, request.fileMask.c_str(), 1) != 0 &&
         DoesStrMatchMask(name, request.excludeMask.c_str(), 1) == 0;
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
  ReplaceVisitor(RunState& state, std::string_view directory, RunSteps& steps)
      : state_(state), request_(state.request), steps_(steps) {
    std::string base(directory);
    if (base.empty() || base.back() != '/') base += '/';
    haveRealBase_ = RealPath(base, realBase_);
    struct stat st;
    if (::stat(base.c_str(), &st) == 0) walked_.insert({st.st_dev, st.st_ino});
  }

  platform::WalkStep visit(const platform::WalkEntry& entry) override {
    listed_ = true;
    if (state_.stopped()) return platform::WalkStep::Quit;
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
    state_.listingFailure = reason;  // the run ends with it
    return platform::WalkStep::Quit;
  }

  // Running, or the status of the base directory that could not be listed.
  ReplaceStatus failure() const { return failure_; }

 private:
  // With backups on, NAME.bak files are backups, not inputs.
  bool isBackup(std::string_view name) const {
    return EndsWith(name, kBackupSuffix) && state_.keepsBackups();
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

  RunState& state_;
  const ReplaceRequest& request_;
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
  explicit InlineSteps(RunState& state) : state_(state) {}
  void rewrite(std::string_view directory, std::string_view name) override {
    if (ReplaceInFile(state_, directory, name)) state_.fileCount.fetch_add(1);
  }
  void skippedBackup(std::string_view path) override { ReportSkippedBackup(state_, path); }
  void failed(std::string_view path, std::error_code reason) override {
    if (path.empty() || path.back() != platform::kSeparator) state_.fileCount.fetch_add(1);
    ReportFailure(state_, path, reason);
  }

 private:
  RunState& state_;
};

}  // namespace

ReplaceStatus WalkForReplace(RunState& state, std::string_view directory, RunSteps& steps) {
  ReplaceStatus unstarted = ReplaceStatus::NotStarted;  // a walk called on its own is running
  state.status.compare_exchange_strong(unstarted, ReplaceStatus::Running);
  ReplaceVisitor visitor(state, directory, steps);
  platform::WalkDirectory(directory, visitor);
  if (visitor.failure() != ReplaceStatus::Running) StoreResult(state, visitor.failure());
  return state.status.load();
}

ReplaceStatus ReplaceInDirectory(RunState& state, std::string_view directory) {
  InlineSteps steps(state);
  return WalkForReplace(state, directory, steps);
}

bool ReplaceInFile(RunState& state, std::string_view directory, std::string_view name) {
  FileReport report;
  report.path.assign(directory).append(name);
  ReportFileStarted(state, report.path);
  if (!state.ready) {
    report.failure = std::error_code(ENOMEM, std::generic_category());
  } else if (std::unique_ptr<PendingRewrite> pending =
                 RewriteFile(state, state.work, directory, name, report)) {
    if ((report.failure = pending->commit(platform::CommitSync::Own))) report.changes = 0;
  }
  if (report.stopped) return false;
  ReportFile(state, report);
  return true;
}

}  // namespace lyr::replace
