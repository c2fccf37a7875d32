// The replace run: the walk of a directory tree that rewrites every selected file.
#pragma once

#include <string_view>

#include "replace/replace_request.h"

namespace lyr::replace {

// The body of the run's thread: sets the title "replace in DIR MASK" and the status text
// "Replace in process", walks request.baseDir, then puts the final message into lineBuffer and
// the status text. Returns the final status (Running for a run that went to its end).
ReplaceStatus RunReplace(ReplaceRequest& request);

// Walks `directory` (and, with kReplaceRecurse, its subdirectories whose names don't begin with ".",
// depth first, each listed whole before its files are processed, a directory reached again
// through a link on the current path not again), calling ReplaceInFile for every file that matches
// fileMask and not excludeMask (case ignored). Checks `status` before every entry. A directory
// that can't be listed is reported to the sink (directoryFailed) and ends the walk with
// DirNotFound, NoMemory or DirError, stored in `status` unless a stop came first. Returns the
// status it ended with.
ReplaceStatus ReplaceInDirectory(ReplaceRequest& request, std::string_view directory);

// Asks the run to stop after the file it is processing. Safe from any thread, at any time.
void StopReplace(ReplaceRequest& request);

}  // namespace lyr::replace
