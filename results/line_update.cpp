// Rewriting chosen lines of one file: the write-back half of the update of matched lines.
#include "results/line_update.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/file_output.h"

namespace lyr::results {
namespace {

constexpr std::size_t kBlock = 64 * 1024;

struct InputFile {
  std::FILE* file;
  explicit InputFile(const std::string& path) : file(std::fopen(path.c_str(), "rb")) {}
  ~InputFile() {
    if (file) std::fclose(file);
  }
};

}  // namespace

std::string BackupName(const std::string& path) { return path + ".bak"; }

LineUpdateResult RewriteFileLines(const std::string& path, const std::vector<LineEdit>& edits,
                                  bool keepBackup, std::size_t* applied,
                                  platform::CommitJournal* journal,
                                  const platform::CommitFault* fault) {
  if (applied) *applied = 0;
  InputFile in(path);
  struct stat st;
  if (!in.file || ::fstat(::fileno(in.file), &st) != 0 || !S_ISREG(st.st_mode))
    return kLineUpdateCantRead;
  // Locked against another rewrite of ours (a replace run, a save) until the file is replaced.
  ::flock(::fileno(in.file), LOCK_EX);
  if (::fstat(::fileno(in.file), &st) != 0) return kLineUpdateCantRead;

  const std::string backup = BackupName(path);
  struct stat taken;
  if (keepBackup && ::lstat(backup.c_str(), &taken) == 0 && S_ISDIR(taken.st_mode))
    return kLineUpdateCantBackup;
  platform::FileOutput out(path);
  if (!out.ok()) return kLineUpdateCantWrite;
  out.journal(journal);
  out.inject(fault);
  // The new file takes the old one's owner (where allowed), permission bits and extended
  // attributes; it is moved in only while the file is still the one read, and with a backup the
  // old file stays as "path.bak" (a hard link to it) without ever leaving its own name.
  [[maybe_unused]] const int owned = ::fchown(out.descriptor(), st.st_uid, st.st_gid);
  ::fchmod(out.descriptor(), st.st_mode & 07777);
  platform::CopyExtendedAttributes(::fileno(in.file), out.descriptor());
  out.expect(platform::FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim});
  if (keepBackup && !out.keepBackup(backup)) return kLineUpdateCantBackup;

  // The file is copied by blocks: a line is every byte up to its line feed, of any length, and
  // only an edited line is left out of the copy, its new text written in its place.
  std::size_t next = 0;
  int64_t number = 1;         // the line the next byte belongs to
  bool lineHasBytes = false;  // the current line has bytes already
  char previous = '\0';       // the byte before the next one, in its line
  std::string_view fileEnd = "\n";
  auto editing = [&] { return next < edits.size() && edits[next].line == number; };
  std::unique_ptr<char[]> block(new char[kBlock]);
  for (std::size_t got; (got = std::fread(block.get(), 1, kBlock, in.file)) > 0;) {
    const char* p = block.get();
    const char* const end = p + got;
    while (p < end) {
      const auto* lf =
          static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      const char* const stop = lf ? lf + 1 : end;
      const bool edited = editing();
      if (!edited) out.write(std::string_view(p, static_cast<std::size_t>(stop - p)));
      if (lf) {
        const char before = lf > p ? lf[-1] : lineHasBytes ? previous : '\0';
        const std::string_view lineEnd = before == '\r' ? "\r\n" : "\n";
        if (edited) {
          out.write(edits[next].text);
          out.write(lineEnd);
          ++next;
        }
        fileEnd = lineEnd;
        ++number;
        lineHasBytes = false;
      } else {
        lineHasBytes = true;
      }
      previous = stop[-1];
      p = stop;
    }
  }
  if (lineHasBytes && editing()) {  // a last line without a line end gets the file's
    out.write(edits[next].text);
    out.write(fileEnd);
    ++next;
  }
  if (std::ferror(in.file)) return kLineUpdateCantRead;
  if (!out.commit())
    return out.error() == platform::MakeError(platform::RewriteError::BackupIsDirectory)
               ? kLineUpdateCantBackup
               : kLineUpdateCantWrite;
  if (!keepBackup) platform::RemoveFile(backup);
  if (applied) *applied = next;
  return kLineUpdateWritten;
}

}  // namespace lyr::results
