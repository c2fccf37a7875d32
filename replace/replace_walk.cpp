// The walk of a replace run: the tree, the selection of files, and the steps on one thread.
#include "replace/replace_walk.h"

#include <sys/stat.h>

#include <string>

#include "platform/dir_walk.h"
#include "platform/file_output.h"
#include "platform/paths.h"
#include "replace/file_step.h"
#include "replace/run_events.h"
#include "select/selection.h"

namespace lyr::replace {

namespace {

// Stores a walk's result in `status` unless a stop (or another end) came first.
void StoreResult(RunState& state, ReplaceStatus result) {
  ReplaceStatus expected = ReplaceStatus::Running;
  state.status.compare_exchange_strong(expected, result);
}

ReplaceStatus ListingFailure(std::error_code reason) {
  if (reason == std::errc::not_enough_memory) return ReplaceStatus::NoMemory;
  if (reason == std::errc::no_such_file_or_directory || reason == std::errc::not_a_directory)
    return ReplaceStatus::DirNotFound;
  return ReplaceStatus::DirError;
}

// The run's part of the walk, on the run's selection: the stop, what is rewritten, skipped or
// reported, the leftovers tidied, the hard-link check, and the base directory that ends the run
// because it can't be listed.
class ReplaceVisitor : public platform::WalkVisitor {
 public:
  ReplaceVisitor(RunState& state, std::string_view directory, RunSteps& steps)
      : state_(state),
        request_(state.request),
        steps_(steps),
        selection_(directory, RunSelection(state.request, state.keepsBackups())) {}

  platform::WalkStep visit(const platform::WalkEntry& entry) override {
    listed_ = true;
    if (state_.stopped()) return platform::WalkStep::Quit;
    if (entry.isDirectory)
      return selection_.directory(entry) == select::DirectoryChoice::kEnter
                 ? platform::WalkStep::Continue
                 : platform::WalkStep::Skip;
    selection_.setBackups(state_.keepsBackups());  // the option may change during a run
    path_.assign(entry.directory).append(entry.name);
    take(entry, selection_.file(entry, target_));
    return platform::WalkStep::Continue;
  }

  platform::WalkStep entering(std::string_view, const platform::DirIdentity& identity) override {
    return selection_.firstVisit(identity) ? platform::WalkStep::Continue
                                           : platform::WalkStep::Skip;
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
  void take(const platform::WalkEntry& entry, select::FileChoice choice) {
    switch (choice) {
      case select::FileChoice::kTemporary:  // never an input; a leftover goes
        if (tidy_) platform::RemoveLeftover(path_);
        return;
      case select::FileChoice::kNotSelected:
      case select::FileChoice::kLinkToTaken:    // rewritten where the walk finds it
      case select::FileChoice::kReachedBefore:  // rewritten under the path that came first
        return;
      case select::FileChoice::kBackup:
        steps_.skippedBackup(path_);
        return;
      case select::FileChoice::kTake:
        processFile(entry);
        return;
      case select::FileChoice::kLinkInside:
      case select::FileChoice::kLinkOut:
      case select::FileChoice::kLinkLeaves:
        processLink(entry, choice);
        return;
    }
  }

  void processFile(const platform::WalkEntry& entry) {
    // A regular file: its links are counted where it is read (RewriteFile).
    if (entry.isRegular || entry.isLink) {  // a link that leads to no file says why when read
      steps_.rewrite(entry.directory, entry.name);
      return;
    }
    struct stat st;
    const bool known = ::lstat(path_.c_str(), &st) == 0;
    if (known && S_ISLNK(st.st_mode)) {
      // It became a link after its directory was listed: it is taken as the link it is now.
      platform::WalkEntry link = entry;
      link.isLink = true;
      take(link, selection_.file(link, target_));
      return;
    }
    if (known && S_ISREG(st.st_mode) && HasOtherLinks(request_, path_, st)) {
      steps_.failed(path_, platform::MakeError(platform::RewriteError::HardLinked));
      return;
    }
    steps_.rewrite(entry.directory, entry.name);
  }

  // A link to a file (its real path in target_): the file it points to is rewritten, the link
  // stays.
  void processLink(const platform::WalkEntry& entry, select::FileChoice choice) {
    if (choice == select::FileChoice::kLinkLeaves) {
      steps_.failed(path_, platform::MakeError(platform::RewriteError::LinkLeavesTree));
      return;
    }
    struct stat st;
    if (::stat(target_.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      steps_.rewrite(entry.directory, entry.name);  // says why
      return;
    }
    if (HasOtherLinks(request_, target_, st)) {
      steps_.failed(target_, platform::MakeError(platform::RewriteError::HardLinked));
      return;
    }
    const size_t slash = target_.rfind('/');
    steps_.rewrite(std::string_view(target_).substr(0, slash + 1),
                   std::string_view(target_).substr(slash + 1));
  }

  RunState& state_;
  const ReplaceRequest& request_;
  RunSteps& steps_;
  select::Selection selection_;
  const bool tidy_ = request_.previewMode != PreviewMode::Preview;  // a preview removes nothing
  ReplaceStatus failure_ = ReplaceStatus::Running;
  bool listed_ = false;  // the base directory was listed
  std::string path_;     // the entry's path
  std::string target_;   // the real path of a link's file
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

select::SelectionRules RunSelection(const ReplaceRequest& request, bool backups) {
  select::SelectionRules rules;
  rules.fileMask = request.fileMask;
  rules.excludeMask = request.excludeMask;
  rules.recurse = (request.options & kReplaceRecurse) != 0;
  rules.takeLinksOut = request.followLinks;
  rules.backups = backups;
  rules.enterLinksToWalked = true;
  rules.takeOnce = true;
  return rules;
}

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
