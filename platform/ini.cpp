// Private-profile (ini) files: the implementation over standard files and POSIX.
#include "platform/ini.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/ascii.h"
#include "platform/file_output.h"
#include "platform/paths.h"

namespace lyr::platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// What one line of the file is.
struct Parsed {
  enum Kind { kOther, kSection, kKey } kind = kOther;
  std::string_view name;  // section or key name, trimmed
  size_t valueStart = 0;  // kKey: offset of the value's first non-blank character
};

Parsed ParseLine(std::string_view line) {
  Parsed p;
  // A byte order mark, as some editors put at the start of a file, counts as a blank.
  size_t i = line.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  if (i == line.size() || line[i] == ';' || line[i] == '#') return p;
  if (line[i] == '[') {
    // Without its ']' the line is no header: it is read as any other line.
    if (const size_t close = line.find(']', i + 1); close != std::string_view::npos) {
      p.kind = Parsed::kSection;
      p.name = Trim(line.substr(i + 1, close - i - 1));
      return p;
    }
  }
  const size_t eq = line.find('=', i);
  if (eq == std::string_view::npos) return p;
  p.name = Trim(line.substr(i, eq - i));
  if (p.name.empty()) return p;
  p.kind = Parsed::kKey;
  size_t v = eq + 1;
  while (v < line.size() && IsBlank(line[v])) ++v;
  p.valueStart = v;
  return p;
}

// True when `s` is at least two bytes long and begins and ends with `quote`.
bool IsQuotedBy(std::string_view s, char quote) {
  return s.size() >= 2 && s.front() == quote && s.back() == quote;
}

std::string DecodeValue(std::string_view raw) {
  raw = Trim(raw);
  // A CR ending a last line that has no line feed is a line end, not part of the value.
  while (!raw.empty() && (raw.back() == '\r' || IsBlank(raw.back()))) raw.remove_suffix(1);
  if (IsQuotedBy(raw, '"') || IsQuotedBy(raw, '\'')) raw = raw.substr(1, raw.size() - 2);
  return std::string(raw);
}

std::string EncodeValue(std::string_view value) {
  const size_t brk = value.find_first_of("\r\n");
  if (brk != std::string_view::npos) value = value.substr(0, brk);
  const bool quote = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                                        IsQuotedBy(value, '"') || IsQuotedBy(value, '\''));
  if (!quote) return std::string(value);
  std::string out;
  out.reserve(value.size() + 2);
  out.push_back('"');
  out.append(value);
  out.push_back('"');
  return out;
}

// UTF-16 code units as UTF-8; a surrogate without its partner keeps its value, as the three bytes
// UTF-8 would give it, so that the line writes back unchanged.
void AppendUtf8(uint32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool IsHighSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The text after the byte order mark, in UTF-8; an odd last byte is dropped.
std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  const auto unit = [&](size_t i) -> uint32_t {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
  };
  std::string out;
  out.reserve(bytes.size() / 2 * 3);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    uint32_t c = unit(i);
    if (IsHighSurrogate(c) && i + 3 < bytes.size() && IsLowSurrogate(unit(i + 2))) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    }
    AppendUtf8(c, out);
  }
  return out;
}

// The next code point of `text` at `i` (advanced past it), or nothing when the bytes there are
// not UTF-8 (a lone surrogate's three bytes count as UTF-8).
std::optional<uint32_t> NextCodePoint(std::string_view text, size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  size_t n;
  uint32_t c, min;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    n = 1, c = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 2, c = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 3, c = lead & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  if (i + n >= text.size()) return std::nullopt;
  for (size_t k = 1; k <= n; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    c = c << 6 | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF) return std::nullopt;
  i += n + 1;
  return c;
}

// `text` in UTF-16 appended to `out`; false when some bytes are not UTF-8, or when a lone high
// surrogate is followed by a lone low one (they would read back as one character). With `lossy`
// such bytes become U+FFFD instead and the result is true.
bool AppendUtf16(std::string_view text, bool bigEndian, bool lossy, std::string& out) {
  const auto put = [&](uint32_t u) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  };
  bool afterHigh = false;  // the last code point was a lone high surrogate
  for (size_t i = 0; i < text.size();) {
    std::optional<uint32_t> c = NextCodePoint(text, i);
    if (!c || (afterHigh && IsLowSurrogate(*c))) {
      if (!lossy) return false;
      if (!c) ++i;
      c = 0xFFFD;
    }
    afterHigh = IsHighSurrogate(*c);
    if (*c >= 0x10000) {
      put(0xD800 + ((*c - 0x10000) >> 10));
      put(0xDC00 + ((*c - 0x10000) & 0x3FF));
    } else {
      put(*c);
    }
  }
  return true;
}

constexpr std::string_view kUtf16LEMark = "\xFF\xFE";
constexpr std::string_view kUtf16BEMark = "\xFE\xFF";

}  // namespace

std::string LocateProfile(const std::string& name) {
  if (name.find(kSeparator) != std::string::npos) return name;
  if (std::string found = SearchPath(name); !found.empty()) return found;
  const std::string cwd = CurrentDirectory();
  if (cwd.empty()) return name;
  return WithSeparator(cwd) + name;
}

int32_t ParseProfileInt(std::string_view text) {
  return ParseWrappingInt(text, LeadingBlanks::kSpaceTab);
}

int32_t ReadProfileInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
  const std::string_view number = text.substr(i);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint32_t base = 10;
  if (i + 1 < text.size() && text[i] == '0') {
    if (text[i + 1] == 'x') base = 16;
    if (text[i + 1] == 'o') base = 8;
    if (text[i + 1] == 'b') base = 2;
  }
  if (base == 10) return ParseWrappingInt(number, LeadingBlanks::kSpaceTab);
  uint32_t value = 0;
  for (i += 2; i < text.size(); ++i) {
    const char c = text[i];
    const uint32_t digit = c >= '0' && c <= '9'   ? static_cast<uint32_t>(c - '0')
                           : c >= 'a' && c <= 'z' ? static_cast<uint32_t>(c - 'a' + 10)
                           : c >= 'A' && c <= 'Z' ? static_cast<uint32_t>(c - 'A' + 10)
                                                  : 36;
    if (digit >= base) break;
    value = value * base + digit;
  }
  return static_cast<int32_t>(negative ? 0u - value : value);
}

Profile::Profile(std::string_view text) {
  std::string decoded;
  if (text.starts_with(kUtf16LEMark) || text.starts_with(kUtf16BEMark)) {
    encoding_ = text.starts_with(kUtf16LEMark) ? Encoding::kUtf16LE : Encoding::kUtf16BE;
    text.remove_prefix(2);
    wholeDecoded_ = text.size() % 2 == 0;
    decoded = DecodeUtf16(text, encoding_ == Encoding::kUtf16BE);
    text = decoded;
  }
  bool loneCrSeen = false;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t brk = text.find_first_of("\r\n", pos);
    Line line;
    if (brk == std::string_view::npos) {
      // the last line, without a line end
    } else if (text[brk] == '\n') {
      line.end = "\n";
    } else if (brk + 1 < text.size()) {
      line.end = text[brk + 1] == '\n' ? "\r\n" : "\r";
      loneCrSeen = loneCrSeen || line.end == "\r";
    } else if (loneCrSeen) {
      line.end = "\r";  // the last CR of a file whose lines end in CR
    }
    // Otherwise a CR ending a file with no other lone CR may be what is left of a CR LF: it
    // stays on the last line (no value holds it), which has no line end.
    if (line.end.empty()) {
      line.text.assign(text.substr(pos));
      pos = text.size();
    } else {
      line.text.assign(text.substr(pos, brk - pos));
      pos = brk + line.end.size();
    }
    lines_.push_back(std::move(line));
  }
}

Profile Profile::Read(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Profile();
  Profile unusable;
  unusable.source_ = Source::kUnusable;
  if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxFileSize) return unusable;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return unusable;
  std::string text;
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    text.append(buf, n);
    if (text.size() > kMaxFileSize) break;
  }
  const bool bad = std::ferror(f) || text.size() > kMaxFileSize;
  std::fclose(f);
  if (bad) return unusable;
  Profile p(text);
  p.source_ = Source::kFile;
  p.path_ = path;
  return p;
}

size_t Profile::find(std::string_view section, std::string_view key, size_t* sectionLine) const {
  constexpr size_t npos = std::string::npos;
  if (sectionLine) *sectionLine = npos;
  bool inSection = false;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Parsed p = ParseLine(lines_[i].text);
    if (p.kind == Parsed::kSection) {
      if (inSection) break;  // a later occurrence of the section is not read
      inSection = AsciiEqualFolded(p.name, section);
      if (inSection && sectionLine) *sectionLine = i;
    } else if (p.kind == Parsed::kKey && inSection && AsciiEqualFolded(p.name, key)) {
      return i;
    }
  }
  return npos;
}

std::optional<std::string> Profile::get(std::string_view section, std::string_view key) const {
  const size_t i = find(section, key, nullptr);
  if (i == std::string::npos) return std::nullopt;
  const std::string& text = lines_[i].text;
  return DecodeValue(std::string_view(text).substr(ParseLine(text).valueStart));
}

std::string Profile::newLineEnd() const {
  for (const Line& line : lines_)
    if (!line.end.empty()) return line.end;
  return "\n";
}

void Profile::set(std::string_view section, std::string_view key, std::string_view value) {
  const std::string encoded = EncodeValue(value);
  size_t header;
  const size_t at = find(section, key, &header);
  if (at != std::string::npos) {
    Line& line = lines_[at];
    const size_t start = ParseLine(line.text).valueStart;
    if (DecodeValue(std::string_view(line.text).substr(start)) == DecodeValue(encoded)) return;
    line.text = line.text.substr(0, start) + encoded;
    changed_ = true;
    return;
  }
  const std::string end = newLineEnd();
  Line added{std::string(key) + "=" + encoded, end};
  changed_ = true;
  if (header == std::string::npos) {
    appendSection(section);
    lines_.push_back(std::move(added));
    return;
  }
  // After the last key of the section's first occurrence, else right after its header.
  size_t after = header;
  for (size_t i = header + 1; i < lines_.size(); ++i) {
    const Parsed p = ParseLine(lines_[i].text);
    if (p.kind == Parsed::kSection) break;
    if (p.kind == Parsed::kKey) after = i;
  }
  if (lines_[after].end.empty()) lines_[after].end = end;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after + 1), std::move(added));
}

void Profile::appendSection(std::string_view section) {
  const std::string end = newLineEnd();
  if (!lines_.empty()) {
    if (lines_.back().end.empty()) lines_.back().end = end;
    if (!Trim(lines_.back().text).empty()) lines_.push_back(Line{"", end});
  }
  lines_.push_back(Line{"[" + std::string(section) + "]", end});
  changed_ = true;
}

void Profile::addSection(std::string_view section) {
  size_t header;
  find(section, {}, &header);
  if (header == std::string::npos) appendSection(section);
}

std::string Profile::text() const {
  std::string out;
  encode(true, out);
  return out;
}

bool Profile::encode(bool lossy, std::string& out) const {
  if (encoding_ == Encoding::kBytes) {
    for (const Line& line : lines_) {
      out += line.text;
      out += line.end;
    }
    return true;
  }
  const bool bigEndian = encoding_ == Encoding::kUtf16BE;
  out += bigEndian ? kUtf16BEMark : kUtf16LEMark;
  for (const Line& line : lines_)
    if (!AppendUtf16(line.text, bigEndian, lossy, out) ||
        !AppendUtf16(line.end, bigEndian, lossy, out))
      return false;
  return true;
}

bool Profile::writable() const {
  if (source_ == Source::kUnusable || !wholeDecoded_) return false;
  std::string ignored;
  return encode(false, ignored);
}

bool Profile::write(const std::string& path) const {
  if (source_ == Source::kUnusable || !wholeDecoded_) return false;
  std::string bytes;
  if (!encode(false, bytes)) return false;                      // never a file of two encodings
  if (source_ == Source::kNone && lines_.empty()) return true;  // no file, nothing to put in one
  std::string target = path;
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      char* resolved = ::realpath(path.c_str(), nullptr);
      if (!resolved) return false;
      target = resolved;
      std::free(resolved);
      if (::stat(target.c_str(), &st) != 0) return false;
    }
    if (!S_ISREG(st.st_mode)) return false;
    // The permission bits decide, also for a user whom the system would let write anyway.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0)
      return false;
    if (source_ == Source::kFile && !changed_ && path == path_) return true;
  }
  // The new file is made in the target's directory: a directory without write permission
  // refuses, whoever asks.
  const size_t slash = target.rfind(kSeparator);
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  if (::stat(dir.c_str(), &st) != 0 || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return false;
  FileOutput out(target);
  if (!out.ok()) return false;
  out.write(bytes);
  return out.commit();
}

}  // namespace lyr::platform
