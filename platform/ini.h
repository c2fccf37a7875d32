// Private-profile (ini) files: reading and writing keys of sections, every other line kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lyr::platform {

// Where the profile called `name` is: a name holding the separator is taken as the path itself;
// a bare name is looked up by SearchPath (program directory, current directory, PATH) and, when
// not found, is the current directory followed by the separator and the name.
std::string LocateProfile(const std::string& name);

// A decimal integer as profile values hold them: leading blanks skipped, an optional sign, then
// the digits up to the first other character (none: 0). Wraps modulo 2^32, so the text of any
// unsigned 32-bit value reads back to the same bits.
int32_t ParseProfileInt(std::string_view text);

// The text of one ini file in memory.
//
// Format: a line whose first non-blank character is '[' opens the section named by the text up
// to ']' (blanks around the name ignored); a line "key=value" under it holds one key (blanks
// around the key and the value ignored; a value enclosed in double quotes loses them). Lines
// beginning with ';' or '#', blank lines and any other lines are kept and mean nothing. Section
// and key names match without regard to ASCII case. When a section or key occurs more than once,
// the first occurrence in the file is the one read and the one written.
//
// Writing a key changes that key's line alone (its name, the blanks around '=' and its line end
// are kept); a new key goes after the last key of its section, a new section at the end of the
// file. Every other line stays byte for byte, CR LF line ends included; new lines take the line
// end of the file's first line (LF for a new file).
class Profile {
 public:
  enum class Source {
    kNone,      // made in memory, or the file does not exist
    kFile,      // read from an existing file
    kUnusable,  // the file exists but cannot be used (unreadable, not a regular file, too large):
                // it reads as empty and write() refuses to replace it
  };
  // Files larger than this are not settings files: they read as empty and are never rewritten.
  static constexpr size_t kMaxFileSize = 16u << 20;

  Profile() = default;
  explicit Profile(std::string_view text);

  // Reads the file at `path`; a missing file gives an empty profile.
  static Profile Read(const std::string& path);

  Source source() const { return source_; }

  // The value of the key, or nothing when the section or the key is absent.
  std::optional<std::string> get(std::string_view section, std::string_view key) const;

  // Sets the key's value, adding the key and its section when absent. The value is written so
  // that get() gives it back unchanged (quoted when it has blanks at either end or is itself
  // enclosed in quotes); a value is cut at its first line break, which a line cannot hold.
  void set(std::string_view section, std::string_view key, std::string_view value);

  // Adds the section, with no keys, when the profile has no such section yet.
  void addSection(std::string_view section);

  // The whole file text as it would be written.
  std::string text() const;

  // Writes the text to `path` whole or not at all (a new file moved over the old one; a symbolic
  // link is followed, so the file it names is replaced). Refused, with the file left as it was,
  // when this profile came from an unusable file, when `path` names something other than a
  // regular file, when the file or its directory has no write permission (judged by the
  // permission bits, also for a user the system would let write), or when any step fails.
  // Returns true when the file holds the text afterwards. No write is made when the profile was
  // read from `path` and nothing was changed since, nor for an empty profile of no file.
  bool write(const std::string& path) const;

 private:
  struct Line {
    std::string text;  // without its line end
    std::string end;   // "\n", "\r\n", or empty (a last line without a line end)
  };
  // Index of the line holding the key, or npos; `sectionLine` gets the index of the first header
  // of the section, or npos.
  size_t find(std::string_view section, std::string_view key, size_t* sectionLine) const;
  std::string newLineEnd() const;
  void appendSection(std::string_view section);

  std::vector<Line> lines_;
  Source source_ = Source::kNone;
  std::string path_;  // the file it was read from
  bool changed_ = false;
};

}  // namespace lyr::platform
