// The texts of a run: its title and its final message for every way a run or an undo ends.
#include "replace/run_texts.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace lyr::replace {
namespace {

// Compares the texts of a run with whole expected strings, so a changed space or full stop fails
// too. Outcome fills in the kind, status and counts of a RunOutcome; path lists, the error reason
// and the name of an undone run are set by hand on the rows that need them. One table then goes
// through FinalMessage, while RunTitle is checked with one literal per kind of run.
RunOutcome Outcome(RunKind kind, ReplaceStatus status, uint32_t files = 0, uint32_t words = 0,
                   uint32_t failedFiles = 0, uint32_t failedDirectories = 0) {
  RunOutcome o;
  o.kind = kind;
  o.status = status;
  o.files = files;
  o.words = words;
  o.failedFiles = failedFiles;
  o.failedDirectories = failedDirectories;
  return o;
}

TEST(FinalMessage, EveryEndOfARunAndOfAnUndo) {
  // The 3 files given here show up nowhere in the expected text: "2 file(s) put back, 1 file(s)
  // left alone" follows the sizes of putBack and leftAlone, and only the failed file count adds a
  // sentence.
  RunOutcome undo = Outcome(RunKind::Undo, ReplaceStatus::Finished, 3, 0, 1);
  undo.putBack = {"/t/a", "/t/b"};
  undo.leftAlone = {"/t/c"};
  RunOutcome stoppedUndo = Outcome(RunKind::Undo, ReplaceStatus::UserStop);
  stoppedUndo.putBack = {"/t/a"};
  RunOutcome missing = Outcome(RunKind::Undo, ReplaceStatus::NoSuchRun);
  missing.undone = "20240105-101010-1";
  // Counts and a reason are filled in so that the expected text, which has neither, shows that
  // this status drops them.
  RunOutcome unlisted = Outcome(RunKind::Replace, ReplaceStatus::DirError, 4, 2, 1, 1);
  unlisted.reason = std::error_code(EACCES, std::generic_category());
  const struct {
    RunOutcome outcome;
    std::string text;
  } cases[] = {
      {Outcome(RunKind::Replace, ReplaceStatus::Finished, 3, 5),
       "End of replace. 5 word(s) processed in 3 file(s)."},
      {Outcome(RunKind::Preview, ReplaceStatus::Finished, 2, 0),
       "End of replace. 0 word(s) processed in 2 file(s)."},
      {Outcome(RunKind::Apply, ReplaceStatus::UserStop, 7, 1, 2, 3),
       "End of replace, user stop. 1 word(s) processed in 7 file(s). 2 file(s) not processed. 3 "
       "directory(ies) not listed."},
      {Outcome(RunKind::Replace, ReplaceStatus::Finished, 1, 1, 0, 2),
       "End of replace. 1 word(s) processed in 1 file(s). 2 directory(ies) not listed."},
      // A base directory that could not be listed: its code alone, whatever was counted.
      {Outcome(RunKind::Replace, ReplaceStatus::DirNotFound), "End of replace. ERROR !2!, pas "
                                                              "forcement grave!"},
      {unlisted, "End of replace. ERROR !4!, pas forcement grave!"},
      {undo, "End of undo. 2 file(s) put back, 1 file(s) left alone. 1 file(s) not processed."},
      {stoppedUndo, "End of undo, user stop. 1 file(s) put back, 0 file(s) left alone."},
      {missing, "no journaled run 20240105-101010-1"},
      {Outcome(RunKind::Undo, ReplaceStatus::NoSuchRun), "no journaled run to undo"},
  };
  for (const auto& c : cases) EXPECT_EQ(FinalMessage(c.outcome), c.text);
}

TEST(RunTitle, NamesWhatTheRunDoesAndWhere) {
  EXPECT_EQ(RunTitle({RunKind::Replace, "/t/", "*.c"}), "replace in /t/*.c");
  // Apply shares its wording with Replace, and an empty pattern leaves the directory alone.
  // Directory and pattern are joined as they stand, the slash coming from the directory.
  EXPECT_EQ(RunTitle({RunKind::Apply, "/t/", ""}), "replace in /t/");
  EXPECT_EQ(RunTitle({RunKind::Preview, "/t/", "*.c"}), "preview of replace in /t/*.c");
  EXPECT_EQ(RunTitle({RunKind::Undo, "/t", ""}), "undo of the run in /t");
}

}  // namespace
}  // namespace lyr::replace
