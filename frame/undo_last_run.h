// Control > "Undo last run": the confirmation, then the undo in a replace window.
#pragma once

#include <string>

#include "app/program.h"

namespace lyr::replace {
struct UndoTarget;
}

namespace lyr::frame {

// The question before an undo: the run's time, directory and number of files; for an undo that
// finishes one cut short, that it does so.
std::string UndoConfirmationText(const replace::UndoTarget& target);
inline constexpr const char* kUndoCaption = "Undo last run";
inline constexpr const char* kNoRunToUndoText = "No run that changed files has been journaled.";

// The last journaled run that changed files (in program.journalRuns, else the user's state
// directory), or the run it undid when it is an undo cut short (replace::FindUndoTarget): without
// one a message says so; otherwise, once the user confirms (OK), a replace window opens whose run
// puts the files back (replace::ReplaceRun::Undo; an undo cut short is finished, not undone) and
// lists which files were put back and which were left alone. True when that window opened.
bool UndoLastRun(app::Program& program);

}  // namespace lyr::frame
