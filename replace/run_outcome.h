// What a replace run is, the values its status takes, and how it ended.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace lyr::replace {

// ReplaceStatus: the state of a run while it goes on, and how it ended. DirNotFound, NoMemory and
// DirError keep the numbers the final message shows ("ERROR !2!").
enum class ReplaceStatus : int32_t {
  NotStarted = 0,  // the run has not begun (a stop asked for before the start is kept)
  Running = 1,     // the run goes on
  DirNotFound = 2,  // its directory does not exist
  NoMemory = 3,     // its directory can't be listed for lack of memory
  DirError = 4,     // its directory can't be listed for any other reason
  UserStop = 5,     // it was asked to stop (StopReplace, a sink that declined, a closed window)
  Finished = 6,     // it went to its end (some files or directories may not have been processed)
  NoSuchRun = 7,    // an undo found no journaled run to undo
};

// A run may be stopped from a signal handler: the stop value is a lock-free atomic.
static_assert(std::atomic<ReplaceStatus>::is_always_lock_free);

// What a run does.
enum class RunKind : uint8_t {
  Replace,  // rewrites the selected files
  Preview,  // writes nothing: shows what it would change
  Apply,    // the run after a preview: rewrites only the files still as previewed
  Undo,     // puts back what a journaled run replaced
};

// How a run ended and what it did.
struct RunOutcome {
  RunKind kind = RunKind::Replace;
  ReplaceStatus status = ReplaceStatus::NotStarted;
  uint32_t files = 0;              // files the masks selected
  uint32_t words = 0;              // changes made (in a preview: that the run would make)
  uint32_t failedFiles = 0;        // files not processed, each named with its reason
  uint32_t failedDirectories = 0;  // subdirectories that could not be listed
  // DirNotFound, NoMemory, DirError: the base directory and why it could not be listed.
  std::string directory;
  std::error_code reason;
  // An undo: the run asked for (its id; empty: the last one), the files put back and those left
  // alone because they changed after the run, and how many held their old content already.
  std::string undone;
  // Left alone are the paths named as such (a link on the way of several files once).
  std::vector<std::string> putBack;
  std::vector<std::string> leftAlone;
  uint32_t alreadyOld = 0;
  // An undo: the faults of the journal it read (records that could not be read, a missing end).
  uint32_t journalFaults = 0;
  // The id of the run's own journal (it can be undone by it); empty: the run kept none.
  std::string journal;
};

}  // namespace lyr::replace
