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
    const size_t close = line.find(']', i + 1);
    const size_t end = close == std::string_view::npos ? line.size() : close;
    p.kind = Parsed::kSection;
    p.name = Trim(line.substr(i + 1, end - i - 1));
    return p;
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

std::string DecodeValue(std::string_view raw) {
  raw = Trim(raw);
  // A CR ending a last line that has no line feed is a line end, not part of the value.
  while (!raw.empty() && (raw.back() == '\r' || IsBlank(raw.back()))) raw.remove_suffix(1);
  if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"')
    raw = raw.substr(1, raw.size() - 2);
  return std::string(raw);
}

std::string EncodeValue(std::string_view value) {
  const size_t brk = value.find_first_of("\r\n");
  if (brk != std::string_view::npos) value = value.substr(0, brk);
  const bool quote =
      !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                         (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
  if (!quote) return std::string(value);
  std::string out;
  out.reserve(value.size() + 2);
  out.push_back('"');
  out.append(value);
  out.push_back('"');
  return out;
}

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

Profile::Profile(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t lf = text.find('\n', pos);
    Line line;
    if (lf == std::string_view::npos) {
      line.text.assign(text.substr(pos));
      pos = text.size();
    } else {
      line.text.assign(text.substr(pos, lf - pos));
      line.end = "\n";
      pos = lf + 1;
    }
    if (!line.end.empty() && !line.text.empty() && line.text.back() == '\r') {
      line.text.pop_back();
      line.end.insert(0, "\r");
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
      inSection = AsciiEqualFolded(p.name, section);
      if (inSection && sectionLine && *sectionLine == npos) *sectionLine = i;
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
  for (const Line& line : lines_) {
    out += line.text;
    out += line.end;
  }
  return out;
}

bool Profile::write(const std::string& path) const {
  if (source_ == Source::kUnusable) return false;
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
  out.write(text());
  return out.commit();
}

}  // namespace lyr::platform
