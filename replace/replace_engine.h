// The replace engine: the rewrite of one file (or of one text) by the rules of a request.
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
#include "replace/find_word.h"
#include "replace/replace_request.h"

namespace lyr::replace {

// The log line of a file that could not be read or rewritten (the status text names the file).
constexpr const char* kUnableToProcess = "   unable to process";

// Makes the commit of `output` keep the file's present content as `backupPath` (see
// FileOutput::keepBackup: the file is never absent, and an older backup is replaced only when the
// file is). Empty when it will; else why not (the backup name is a directory, or too long), and
// nothing is changed.
[[nodiscard]] std::error_code MakeBackup(platform::FileOutput& output, const char* backupPath);

// Rewrites the bytes of `input` by the request's rules and mode into `output` (replacing what it
// held) and returns the number of changes, exactly as ReplaceInFile rewrites a file. A line is
// every byte through its line feed, whatever its length (zero bytes and carriage returns are
// bytes of the line); no byte is cut. Texts that rules add end with the input's line end (CR LF
// when its first line feed follows a carriage return, else LF); a last line without a break
// gets one before a text added after it. ENOMEM when memory for a line can't be had (`output`
// then holds part of the text).
Expected<uint32_t> ReplaceInText(ReplaceRequest& request, std::string_view input,
                                 std::string& output);
// ReplaceInText with `work` (any thread), but `output` stays empty when nothing changed (nothing
// is built or copied).
Expected<uint32_t> RewriteTextIfChanged(const ReplaceRequest& request, FileWork& work,
                                        std::string_view input, std::string& output);

// What the rewrite of one file gives the run to report (ReportFile).
struct FileReport {
  std::string path;             // the file: its directory and name
  uint32_t changes = 0;         // above 0: the file was (or is about to be) rewritten with them
  std::error_code failure;      // the file could not be processed; it keeps its name and content
  std::error_code afterCommit;  // rewritten, but its new name could not be made durable
  std::shared_ptr<PreviewResult> preview;  // a preview or apply run's own outcome (preview.h)
};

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

// The per-file step of every run, on any thread: reads the file `name` of `directory` (which ends
// with the separator) with `work`, locked against other rewrites of ours (one that holds it is
// waited for, and a file it replaced meanwhile is read anew), and rewrites it by the request's
// rules into a temporary beside it with the old file's owner, permission bits and extended
// attributes, its backup asked for when request.keepBackup says so. Fills `report` (path, and
// why the file can't be processed, or its changes). Returns the pending rewrite when something
// changed and all went well, for the caller to commit (at once, or after syncing it with
// others); null otherwise: a file that needs no change is not touched at all (no temporary,
// dates and any older NAME.bak stay), nor is one that failed. Reads `status` (a stop ends a wait
// for the lock) and never calls the sink.
[[nodiscard]] std::unique_ptr<PendingRewrite> RewriteFile(const ReplaceRequest& request, FileWork& work,
                                            const char* directory, const char* name,
                                            FileReport& report);

// The status text "processing DIR NAME" of a file about to be rewritten (or being rewritten), on
// the thread that owns the sink.
void ReportStart(ReplaceRequest& request, std::string_view directory, std::string_view name);
// Reports a file as ReplaceInFile does after ReportStart, on the thread that owns the sink: for a
// failure ReportFailure; for changes, `wordCount` grows by them and the
// log gets the path and "   N word(s) replaced" (and then ReportFailure, when afterCommit).
void ReportFile(ReplaceRequest& request, const FileReport& report);

// Processes the file `name` of `directory` (which ends with the separator): the status text shows
// "processing DIR NAME"; the file is locked against other rewrites of ours while it is processed
// (one that holds it is waited for, and a file it replaced meanwhile is read anew); when something
// changed the file is rewritten whole (through a temporary file beside it, moved into place only
// once complete and only while the file is still the one that was read, with the old file's
// owner, permission bits and extended attributes), the log gets its path and
// "   N word(s) replaced", `wordCount` grows by N, and its old content stays in NAME.bak when
// request.keepBackup says so; NAME is never absent meanwhile. When nothing changed the file is
// not touched at all: content, dates and any older NAME.bak stay. A file that can't be read or
// rewritten is reported through ReportFailure (with its reason) and keeps its name and content
// (ENOMEM when memory for one of its lines can't be had); an older NAME.bak stays then too.
// Lines are those of ReplaceInText: zero bytes and line ends (LF, CR LF, CR) are carried through
// unchanged. Memory grows with the file's longest line, never with the file. RewriteFile with the
// request's own work, its commit synced on its own, between ReportStart and ReportFile.
void ReplaceInFile(ReplaceRequest& request, const char* directory, const char* name);

}  // namespace lyr::replace
