// Rewriting chosen lines of one file: the write-back half of the update of matched lines.
#include "results/line_update.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "platform/file_output.h"

namespace lyr::results {
namespace {

constexpr std::size_t kPortion = 1023;

// Reads the next portion of `file` into `line`: bytes up to and including the next line feed, at
// most 1023 of them. False when not a single byte could be read.
bool ReadPortion(std::FILE* file, std::string& line) {
  line.clear();
  while (line.size() < kPortion) {
    const int c = getc_unlocked(file);
    if (c == EOF) break;
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !line.empty();
}

std::string_view LineEnd(std::string_view line) {
  if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") return "\r\n";
  if (!line.empty() && line.back() == '\n') return "\n";
  return {};
}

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
                                  bool keepBackup, std::size_t* applied) {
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
  // The new file takes the old one's owner (where allowed), permission bits and extended
  // attributes; it is moved in only while the file is still the one read, and with a backup the
  // old file stays as "path.bak" (a hard link to it) without ever leaving its own name.
  [[maybe_unused]] const int owned = ::fchown(out.descriptor(), st.st_uid, st.st_gid);
  ::fchmod(out.descriptor(), st.st_mode & 07777);
  platform::CopyExtendedAttributes(::fileno(in.file), out.descriptor());
  out.expect(platform::FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim});
  if (keepBackup && !out.keepBackup(backup)) return kLineUpdateCantBackup;

  std::size_t next = 0;
  int64_t number = 0;
  std::string_view fileEnd = "\n";
  std::string line;
  while (ReadPortion(in.file, line)) {
    ++number;
    const std::string_view end = LineEnd(line);
    if (!end.empty()) fileEnd = end;
    if (next < edits.size() && edits[next].line == number) {
      out.write(edits[next].text);
      out.write(end.empty() ? fileEnd : end);
      ++next;
    } else {
      out.write(line);
    }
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
