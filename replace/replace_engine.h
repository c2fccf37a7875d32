// The replace engine: the rewrite of one file (or of one text) by the rules of a request.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file_output.h"
#include "replace/find_word.h"
#include "replace/replace_request.h"

namespace lyr::replace {

// The log line of a file that could not be read or rewritten (the status text names the file).
constexpr const char* kUnableToProcess = "   unable to process";

// Outcome of MakeBackup.
enum class BackupResult { GoOn, Report };

// Makes the commit of `output` keep the file's present content as `backupPath` (see
// FileOutput::keepBackup: the file is never absent, and an older backup is replaced only when the
// file is). Report (and `reason`, if not null, says why) when the backup name is a directory or
// too long; nothing is changed then.
BackupResult MakeBackup(platform::FileOutput& output, const char* backupPath,
                        std::error_code* reason = nullptr);

// Rewrites the bytes of `input` by the request's rules and mode into `output` (replacing what it
// held) and returns the number of changes, exactly as ReplaceInFile rewrites a file. A line is
// every byte through its line feed, whatever its length (zero bytes and carriage returns are
// bytes of the line); no byte is cut. Texts that rules add end with the input's line end (CR LF
// when its first line feed follows a carriage return, else LF); a last line without a break
// gets one before a text added after it. Throws std::bad_alloc when memory for a line can't be
// had.
uint32_t ReplaceInText(ReplaceRequest& request, std::string_view input, std::string& output);
// ReplaceInText, but `output` stays empty when nothing changed (nothing is built or copied).
uint32_t RewriteTextIfChanged(ReplaceRequest& request, std::string_view input,
                              std::string& output);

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
// unchanged. Memory grows with the file's longest line, never with the file.
void ReplaceInFile(ReplaceRequest& request, const char* directory, const char* name);

}  // namespace lyr::replace
