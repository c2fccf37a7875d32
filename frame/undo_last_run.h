// Control > "Undo last run": the confirmation, then the undo in a replace window.
#pragma once

#include <string>

#include "app/program.h"

namespace lyr::replace {
struct RunRecord;
}

namespace lyr::frame {

// The question before an undo: the run's time, directory and number of files.
std::string UndoConfirmationText(const replace::RunRecord& run);
inline constexpr const char* kUndoCaption = "Undo last run";
inline constexpr const char* kNoRunToUndoText = "No run that changed files has been journaled.";

// The last journaled run that changed files (in program.journalRuns, else the user's state
// directory): without one a message says so; otherwise, once the user confirms (OK), a replace
// window opens whose run puts the files back (replace::ReplaceRun::Undo) and lists which files
// were put back and which were left alone. True when that window opened.
bool UndoLastRun(app::Program& program);

}  // namespace lyr::frame
