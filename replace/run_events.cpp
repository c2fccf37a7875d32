// The events of a run as its steps report them, with the run's counts.
#include "replace/run_events.h"

#include "platform/paths.h"
#include "replace/replace_sink.h"

namespace lyr::replace {

namespace {

// An event the sink declines asks the run to stop.
void Tell(RunState& state, bool ok) {
  if (!ok) state.stop();
}

}  // namespace

void ReportFileStarted(RunState& state, std::string_view path) {
  if (state.sink) Tell(state, state.sink->fileStarted(path));
}

void ReportFile(RunState& state, const FileReport& report) {
  // A report that carries a preview is settled here alone: its own failure, changes and
  // afterCommit are not looked at.
  if (const PreviewResult* preview = report.preview.get()) {
    if (preview->failure) {
      ReportFailure(state, report.path, preview->failure);
    } else if (preview->changes > 0) {
      // Counted before the sink is told and even without a sink, so the total already includes
      // this file when filePreview arrives.
      state.wordCount.fetch_add(preview->changes);
      if (state.sink)
        Tell(state, state.sink->filePreview(report.path, preview->oldText(), preview->newText,
                                            preview->changes));
    }
    return;
  }
  if (report.failure) {
    ReportFailure(state, report.path, report.failure);
    return;
  }
  // An unchanged file ends silently: after fileStarted the sink hears nothing more of it.
  if (report.changes == 0) return;
  state.wordCount.fetch_add(report.changes);
  if (state.sink) Tell(state, state.sink->fileChanged(report.path, report.changes));
  // The new content is in place by now, so the file counts twice: with 3 changes, wordCount grows
  // by 3 and failedFiles by 1.
  if (report.afterCommit) ReportFailure(state, report.path, report.afterCommit);
}

void ReportFailure(RunState& state, std::string_view path, std::error_code reason) {
  // Only the trailing separator tells a directory from a file; an empty path counts as a file, and
  // back() must not be called on it.
  const bool directory = !path.empty() && path.back() == platform::kSeparator;
  (directory ? state.failedDirectories : state.failedFiles).fetch_add(1);
  if (state.sink)
    Tell(state, directory ? state.sink->directoryFailed(path, reason)
                          : state.sink->fileFailed(path, reason));
}

void ReportSkippedBackup(RunState& state, std::string_view path) {
  if (state.sink) Tell(state, state.sink->backupSkipped(path));
}

}  // namespace lyr::replace
