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

// An integer key's value, read as the native profile integer read reads it: leading bytes up to
// ' ' skipped, an optional sign, then "0x" and hexadecimal digits, "0o" and octal digits, or "0b"
// and binary digits (prefixes in lower case only; hexadecimal digits of either case), otherwise
// the decimal digits of ParseProfileInt, each time up to the first byte that is not a digit of
// the base. Wraps modulo 2^32 like ParseProfileInt: "0xFFFFFFFF" reads -1, "-0x10" reads -16.
int32_t ReadProfileInt(std::string_view text);

// The text of one ini file in memory.
//
// Format, as the native private-profile functions read a file written by hand or by another
// program:
// - Encoding: a file beginning with the UTF-16 byte order mark FF FE (little endian) or FE FF
//   (big endian) is UTF-16 text, read as UTF-8 (a surrogate without its partner as its own three
//   bytes); any other file is bytes, taken as they are (a UTF-8 byte order mark counts as a
//   blank before the first line).
// - Lines end at LF, CR LF, or a CR that is not followed by LF. A CR that is the file's last
//   byte ends its line only when the file has another such lone CR; otherwise it stays on the
//   line (a CR LF file cut short) and is no part of a value.
// - A line whose first non-blank character is '[' and that holds a ']' opens the section named
//   by the text between them (blanks around the name ignored; what follows ']' ignored). A line
//   beginning with '[' without a ']' opens no section and is read like any other line.
// - A line "key=value" under a section holds one key (blanks around the key and the value
//   ignored; a value of two characters or more that begins and ends with the same quote, '"' or
//   '\'', loses both). Lines beginning with ';' or '#', blank lines, keys before the first
//   section and any other lines are kept and mean nothing.
// - Section and key names match without regard to ASCII case. A section that occurs more than
//   once is read and written in its first occurrence alone: the keys of a later occurrence are
//   not read. A key that occurs more than once in it is read and written in its first line.
//
// Writing a key changes that key's line alone (its name, the blanks around '=' and its line end
// are kept); a new key goes after the last key of its section, a new section at the end of the
// file. Every other line stays byte for byte, its line end included; new lines take the line
// end of the file's first line (LF for a new file, or when none has one). A UTF-16 file is
// written back in UTF-16 of the same byte order with its mark; a value that is not UTF-8 cannot
// be written there, and the file is then left unwritten (see writable()).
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

  enum class Encoding {
    kBytes,    // bytes as they are (also a new profile)
    kUtf16LE,  // UTF-16 with the mark FF FE
    kUtf16BE,  // UTF-16 with the mark FE FF
  };

  Profile() = default;
  explicit Profile(std::string_view text);

  // Reads the file at `path`; a missing file gives an empty profile.
  static Profile Read(const std::string& path);

  Source source() const { return source_; }
  Encoding encoding() const { return encoding_; }

  // False when write() would refuse for what this profile holds, whatever the path: it came from
  // an unusable file, from a UTF-16 file of an odd number of bytes (its last byte is no
  // character), or a value set since holds bytes that are not UTF-8 and the file is UTF-16.
  bool writable() const;

  // The value of the key, or nothing when the section or the key is absent.
  std::optional<std::string> get(std::string_view section, std::string_view key) const;

  // Sets the key's value, adding the key and its section when absent. The value is written so
  // that get() gives it back unchanged (in double quotes when it has blanks at either end or is
  // itself enclosed in double or single quotes); a value is cut at its first line break, which a
  // line cannot hold.
  void set(std::string_view section, std::string_view key, std::string_view value);

  // Adds the section, with no keys, when the profile has no such section yet.
  void addSection(std::string_view section);

  // The whole file as it would be written, in its encoding (for UTF-16, its mark first); in a
  // profile that is not writable() each byte that is not UTF-8 stands as U+FFFD.
  std::string text() const;

  // Writes the text to `path` whole or not at all (a new file moved over the old one; a symbolic
  // link is followed, so the file it names is replaced). Refused, with the file left as it was,
  // when the profile is not writable(), when `path` names something other than a
  // regular file, when the file or its directory has no write permission (judged by the
  // permission bits, also for a user the system would let write), or when any step fails.
  // Returns true when the file holds the text afterwards. No write is made when the profile was
  // read from `path` and nothing was changed since, nor for an empty profile of no file.
  bool write(const std::string& path) const;

 private:
  struct Line {
    std::string text;  // without its line end
    std::string end;   // "\n", "\r\n", "\r", or empty (a last line without a line end)
  };
  // Index of the line holding the key, or npos; `sectionLine` gets the index of the first header
  // of the section, or npos.
  size_t find(std::string_view section, std::string_view key, size_t* sectionLine) const;
  std::string newLineEnd() const;
  void appendSection(std::string_view section);
  // Appends the file's bytes to `out`; false when a line cannot be put in the file's encoding
  // (with `lossy`, U+FFFD stands for its bytes and the result is true).
  bool encode(bool lossy, std::string& out) const;

  std::vector<Line> lines_;
  Source source_ = Source::kNone;
  Encoding encoding_ = Encoding::kBytes;
  bool wholeDecoded_ = true;  // false: a UTF-16 file's odd last byte was left out
  std::string path_;          // the file it was read from
  bool changed_ = false;
};

}  // namespace lyr::platform
