// The replace run: the walk of a directory tree that rewrites every selected file.
#pragma once

#include <string_view>

#include "replace/replace_request.h"

namespace lyr::replace {

// The body of the run's thread: sets the title "replace in DIR MASK" and the status text
// "Replace in process", walks request.baseDir, then puts the final message into lineBuffer and
// the status text. Returns the final status (Running for a run that went to its end).
ReplaceStatus RunReplace(ReplaceRequest& request);

// Walks `directory` (and, with kReplaceRecurse, its subdirectories whose names don't begin with
// ".", depth first), calling ReplaceInFile for every file that matches fileMask and not excludeMask
// (case ignored). Checks `status` before every entry. Returns the status it ended with.
ReplaceStatus ReplaceInDirectory(ReplaceRequest& request, std::string_view directory);

// Asks the run to stop after the file it is processing. Safe from any thread, at any time.
void StopReplace(ReplaceRequest& request);

}  // namespace lyr::replace
