// The events of a run as its steps report them to its sink, with the run's counts.
#pragma once

#include <string_view>
#include <system_error>

#include "replace/file_step.h"
#include "replace/run_state.h"

namespace lyr::replace {

// The events of a run, on the thread that owns the sink; an event the sink declines stops the
// run. The file `path` is about to be processed.
void ReportFileStarted(RunState& state, std::string_view path);
// What RewriteFile made of a file: a failure as ReportFailure; changes add to wordCount and come
// as fileChanged (then ReportFailure when afterCommit); a preview's changes add to wordCount and
// come as filePreview, with the old and new content.
void ReportFile(RunState& state, const FileReport& report);
// A file (or a directory, its path ending with the separator) the run could not process: the
// sink hears fileFailed (or directoryFailed), and failedFiles (or failedDirectories) grows by one.
void ReportFailure(RunState& state, std::string_view path, std::error_code reason);
// A backup file the run leaves alone: backupSkipped.
void ReportSkippedBackup(RunState& state, std::string_view path);

}  // namespace lyr::replace
