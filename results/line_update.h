// Rewriting chosen lines of one file: the write-back half of the update of matched lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lyr::platform {
class CommitJournal;
struct CommitFault;
}

namespace lyr::results {

// One edited line: its number (1-based, counted the way the search and `grep -n` count lines: a
// line is every byte up to its line feed, of any length) and its new text, without a line end.
struct LineEdit {
  int64_t line = 0;
  std::string text;
};

enum LineUpdateResult : int {
  kLineUpdateWritten = 0,     // the file was rewritten (edits past its end excepted)
  kLineUpdateCantRead = 1,    // the file could not be opened or read: nothing changed
  kLineUpdateCantWrite = 2,   // the new content could not be written beside it: nothing changed
  kLineUpdateCantBackup = 3,  // the ".bak" copy could not be made: nothing changed
};

// Rewrites `path`, replacing line edits[0].line by edits[0].text, then the next edit's line, and
// so on in the given order; a line whose number is not the current edit's is copied byte for byte,
// whatever its length (the file is read by blocks, never held whole).
// An edit whose line does not come after the previous replaced one, or lies beyond the end of the
// file, is not applied, and neither is any edit after it. A replaced line keeps the line end it
// was read with (CR LF or LF); one that had none gets the file's line end.
// With `keepBackup` the former content is left in "path.bak" (replacing an older one); without,
// no "path.bak" remains after a successful rewrite. The file is never left half-written, and on
// failure it keeps its former content under its own name.
// `applied` (may be null) receives the number of leading edits that were written. The commit is
// recorded in `journal` when not null (see replace/run_journal.h), and meets `fault` when not
// null (platform::CommitFault).
LineUpdateResult RewriteFileLines(const std::string& path, const std::vector<LineEdit>& edits,
                                  bool keepBackup, std::size_t* applied,
                                  platform::CommitJournal* journal = nullptr,
                                  const platform::CommitFault* fault = nullptr);

// The ".bak" name of a file.
std::string BackupName(const std::string& path);

}  // namespace lyr::results
