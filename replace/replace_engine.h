// The replace engine: the rewrite of one text, or of one open file, by the rules of a request.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file_output.h"
#include "replace/expected.h"
#include "replace/file_work.h"
#include "replace/replace_request.h"
#include "replace/run_state.h"

namespace lyr::replace {

// A rewrite makes no new content larger than NewContentLimit of the old one: kGrowthFactor times
// its size plus kGrowthAllowance. One that would is refused whole (TooLarge) as soon as it passes
// the limit, so that no script (40 rules a>aa double a line 40 times) makes a file, or the memory
// that holds its lines, grow without bound.
constexpr uint64_t kGrowthFactor = 16;
constexpr uint64_t kGrowthAllowance = uint64_t{1} << 20;
uint64_t NewContentLimit(uint64_t oldSize);
// Why the engine refused a rewrite: "the new content would be larger than 16 times the old one
// plus 1 MiB".
enum class EngineError { TooLarge = 1 };
std::error_code MakeError(EngineError error);

// Makes the commit of `output` keep the file's present content as `backupPath` (see
// FileOutput::keepBackup: the file is never absent, and an older backup is replaced only when the
// file is). Empty when it will; else why not (the backup name is a directory, or too long), and
// nothing is changed.
[[nodiscard]] std::error_code MakeBackup(platform::FileOutput& output, const char* backupPath);

// Rewrites the bytes of `input` by the request's rules and mode into `output` (replacing what it
// held) and gives the number of changes, exactly as a run rewrites a file. A line is every byte
// through its line feed, whatever its length (zero bytes and carriage returns are bytes of the
// line); no byte is cut. Texts that rules add end with the input's line end (CR LF when its first
// line feed follows a carriage return, else LF); a last line without a break gets one before a
// text added after it. ENOMEM when memory for a line or the output can't be had, TooLarge when
// the output would pass NewContentLimit (`output` is then empty). `work` keeps its areas for the
// next call (any thread, one work per thread).
Expected<uint32_t> ReplaceInText(const ReplaceRequest& request, FileWork& work,
                                 std::string_view input, std::string& output);
// The same with working storage of its own.
Expected<uint32_t> ReplaceInText(const ReplaceRequest& request, std::string_view input,
                                 std::string& output);
// ReplaceInText, but `output` stays empty when nothing changed (nothing is built or copied).
// With `state`, a stop request of its run ends the rewrite between lines and rules (ECANCELED).
Expected<uint32_t> RewriteTextIfChanged(const ReplaceRequest& request, FileWork& work,
                                        std::string_view input, std::string& output,
                                        const RunState* state = nullptr);

// Whether the rules can change anything in the open file `fd`: false only when no rule's word
// occurs anywhere in its bytes (as found, case folded when ignoring case), so that no line holds
// one, or the mode changes nothing. Reads with pread (the file position stays) by blocks into
// `work`'s read area. True on a read error or when memory is short: the rewrite then says why;
// true as well once `state`'s run is asked to stop (between blocks), so that the rewrite ends.
bool MayChange(const ReplaceRequest& request, FileWork& work, int fd,
               const RunState* state = nullptr);

// A file whose new content is written whole beside it and not yet moved into place. It holds the
// temporary and the open, locked input until commit() or its end (which discards the temporary:
// the file stays as it is).
class PendingRewrite {
 public:
  PendingRewrite(const char* path, const struct stat& old);
  ~PendingRewrite();
  PendingRewrite(const PendingRewrite&) = delete;
  PendingRewrite& operator=(const PendingRewrite&) = delete;

  platform::FileOutput& output() { return output_; }
  // The file system the file lies on, and a descriptor on it (for SyncFileSystem).
  dev_t device() const { return device_; }
  int descriptor() const { return output_.descriptor(); }
  const std::string& path() const { return path_; }
  // Takes the open input: closed (and its lock ended) by commit() or the end.
  void holdInput(int fd) { input_ = fd; }

  // Moves the new content into place (see FileOutput::commit: only while the file is still the
  // one that was read, its backup first when one was asked for) and ends the lock. With
  // CommitSync::Synced the caller made the temporary durable before. Empty when it was moved;
  // else why not, and the file keeps its name and content.
  [[nodiscard]] std::error_code commit(platform::CommitSync sync);

 private:
  platform::FileOutput output_;
  std::string path_;
  dev_t device_;
  int input_ = -1;
};

// What RewriteOpenFile made of a file: its changes and, when there are any, the rewrite to
// commit.
struct Rewritten {
  uint32_t changes = 0;
  std::unique_ptr<PendingRewrite> pending;  // null when nothing changed
};

// Rewrites the open regular file `fd` (`st` its status, `path` its path and `backupPath` its
// NAME.bak, locked by the caller against other rewrites of ours) by the request's rules into a
// temporary beside it, with the old file's owner, permission bits and extended attributes, to be
// moved in only while the file is still the one that was read, recorded in state.journal, its
// backup asked for when state.keepsBackups() says so (read once the file is written). Takes
// `fd`: the pending rewrite holds it (and its lock) until its commit, else it is closed. A file
// that needs no change is not touched at all (no temporary, dates and any older NAME.bak stay).
// Why not, when the file could not be read or its rewrite written (ENOMEM when memory for one of
// its lines can't be had), when its new content would pass NewContentLimit (TooLarge), or when
// the run was asked to stop while the file was rewritten (ECANCELED: a stop is honoured between
// lines and rules); nothing is left of the rewrite then. Memory grows with the file's longest
// line (and its rewrite, within the limit), never with the file.
Expected<Rewritten> RewriteOpenFile(const RunState& state, FileWork& work, const char* path,
                                    const char* backupPath, int fd, const struct stat& st);

}  // namespace lyr::replace
