// lyrgrep's grep format: the results of a run as `path:line:text` lines, counts or file names.
#include "cli/grep_printer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "search/line_match.h"
#include "search/long_line.h"
#include "search/search_query.h"

namespace lyr::cli {

namespace {

// The colours grep uses by default: file names, numbers, separators, matches.
constexpr std::string_view kPathColor = "\33[35m";
constexpr std::string_view kNumberColor = "\33[32m";
constexpr std::string_view kSeparatorColor = "\33[36m";
constexpr std::string_view kMatchColor = "\33[01;31m";
// Resets all attributes, so it ends the bold of a match as well as the colours.
constexpr std::string_view kColorEnd = "\33[m";

}  // namespace

// Keeps its own copy of the query, prepared for matching, to find again the places to colour. The
// block has room for kBlockSize new bytes behind the tail that markLong() carries over from one
// read to the next.
GrepFormat::GrepFormat(const search::SearchQuery& query, GrepStyle style)
    : style_(style), block_(kBlockSize + search::LongLineMatch::kMaxKept) {
  using namespace lyr::search;
  matching_.query = query;
  // A binary query is matched without the whole-word condition. The flag has to go before
  // PrepareMatching() sees the query.
  if (query.flags & kBinary) matching_.query.flags &= ~uint32_t{kWholeWord};
  PrepareMatching(&matching_);
  const bool joker = (query.flags & kJoker) != 0;
  const std::string& word1 = matching_.query.word1;
  const std::string& word2 = matching_.query.word2;
  length1_ = word1.size();
  length2_ = word2.size();
  // A mark is as long as its word. With a '*' the length of a match varies, as in needle*word, so
  // such a word gets no colour. An empty word is left out too: the search loops advance by the
  // word's length.
  mark1_ = length1_ > 0 && !(joker && word1.find('*') != std::string::npos);
  mark2_ = length2_ > 0 && !(joker && word2.find('*') != std::string::npos);
}

void GrepFormat::colored(std::string_view color, std::string_view text, std::string& out) const {
  if (!style_.color) {
    out.append(text);
    return;
  }
  out.append(color).append(text).append(kColorEnd);
}

// The prefix is clamped because remove_prefix() past the end is undefined. With dropPrefix 2,
// "./a.c" prints as "a.c". A NUL, if asked for, replaces both the colon and the line feed of the
// file list.
void GrepFormat::path(std::string_view path, std::string& out) const {
  path.remove_prefix(std::min(style_.dropPrefix, path.size()));
  colored(kPathColor, path, out);
  if (style_.null)
    out.push_back('\0');
  else if (style_.show == GrepStyle::Show::kFiles)
    out.push_back('\n');
  else
    colored(kSeparatorColor, ":", out);
}

void GrepFormat::number(uint64_t n, bool separator, std::string& out) const {
  // Digits are written from the end backwards: 305 stores 5, 0, 3. The largest 64-bit value has 20
  // digits, so 24 bytes suffice, and the do loop makes 0 print as "0".
  char digits[24];
  char* at = digits + sizeof digits;
  do {
    *--at = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  colored(kNumberColor, std::string_view(at, static_cast<size_t>(digits + sizeof digits - at)),
          out);
  if (separator) colored(kSeparatorColor, ":", out);
}

void GrepFormat::text(std::string_view text, std::string& out) {
  if (!style_.color || (!mark1_ && !mark2_)) {
    out.append(text);
    return;
  }
  // Every match of each word, leftmost first and not overlapping, then the union of them.
  spans_.clear();
  // Each search starts where the last match ended and sees that place as the start of its text.
  // markLong() has to follow the same rule, or long lines would be marked differently.
  auto collect = [&](const char* word, size_t length, const uint8_t* table) {
    for (size_t at = 0; at < text.size();) {
      const int found = search::MatchSpan(&matching_, text.data() + at, text.size() - at, word,
                                          length, table, matching_.query.flags);
      if (found < 0) break;
      const size_t begin = at + static_cast<size_t>(found);
      spans_.push_back({begin, std::min(begin + length, text.size())});
      at = begin + length;
    }
  };
  if (mark1_) collect(matching_.query.word1.c_str(), length1_, matching_.shift1);
  if (mark2_) collect(matching_.query.word2.c_str(), length2_, matching_.shift2);
  // The spans of the second word were added behind those of the first; merging needs them in order
  // of their start.
  std::sort(spans_.begin(), spans_.end(),
            [](const Span& a, const Span& b) { return a.begin < b.begin; });
  size_t at = 0;
  for (size_t i = 0; i < spans_.size(); ++i) {
    size_t begin = std::max(spans_[i].begin, at), end = spans_[i].end;
    // Overlapping or touching spans become one mark. In "xabcdx" the words abc and bcd give [1,4)
    // and [2,5), printed as a single coloured "abcd".
    while (i + 1 < spans_.size() && spans_[i + 1].begin <= end)
      end = std::max(end, spans_[++i].end);
    if (begin >= end) continue;
    out.append(text.substr(at, begin - at));
    colored(kMatchColor, text.substr(begin, end - begin), out);
    at = end;
  }
  out.append(text.substr(at));
}

void GrepFormat::print(std::string_view path, int32_t number, std::string_view text,
                       std::string& out) {
  // The parameters hide the methods of the same names, hence `this->`.
  this->path(path, out);
  this->number(static_cast<uint64_t>(number), true, out);
  this->text(text, out);
  out.push_back('\n');
}

// Hands the line over in pieces, so memory does not grow with its length. It stops with false as
// soon as `piece` returns false. If a read fails, the rest of the text is left out but the line
// feed still follows.
bool GrepFormat::printLong(std::string_view path, int32_t number, const search::LongLine& line,
                           const std::function<bool(std::string_view)>& piece) {
  std::string out;
  this->path(path, out);
  this->number(static_cast<uint64_t>(number), true, out);
  if (style_.color && (mark1_ || mark2_)) {
    if (!markLong(line, out, piece)) return false;
  } else {
    if (!piece(out)) return false;
    out.clear();
    char* block = block_.data();
    for (uint64_t at = 0; at < line.length;) {
      const auto size = static_cast<size_t>(std::min<uint64_t>(kBlockSize, line.length - at));
      if (!line.read(at, block, size)) break;
      if (!piece(std::string_view(block, size))) return false;
      at += size;
    }
  }
  out.push_back('\n');
  return piece(out);
}

// Slides a window over the line and prints what is settled. Offsets count from the start of the
// line, not of the block. Whatever is still in `out` on return is left for the caller to send, and
// a colour may stay open from one piece to the next.
bool GrepFormat::markLong(const search::LongLine& line, std::string& out,
                          const std::function<bool(std::string_view)>& piece) {
  using search::FindSegment;
  // Each word's matches, leftmost first and not overlapping, as text() finds them: a word is
  // looked for again from the end of its last match (`origin`, which counts as the start of a
  // line), and the starts before `open` are ruled out.
  struct Mark {
    const char* word;
    size_t length;
    const uint8_t* table;
    uint64_t origin = 0, open = 0;
    bool done = false;
  };
  Mark marks[2];
  int count = 0;
  if (mark1_) marks[count++] = {matching_.query.word1.c_str(), length1_, matching_.shift1};
  if (mark2_) marks[count++] = {matching_.query.word2.c_str(), length2_, matching_.shift2};
  const uint32_t flags = matching_.query.flags;
  // Whether a word ends at the last byte read depends on the byte after it, so one byte is held
  // back until the next read.
  const size_t held = (flags & search::kWholeWordEnd) ? 1 : 0;
  char* const block = block_.data();
  uint64_t first = 0, end = 0;  // the line's bytes [first, end) are in the block
  uint64_t printed = 0;         // the text is printed up to there
  bool inMatch = false;         // inside a marked run of matches, that ends at matchEnd
  uint64_t matchEnd = 0;
  spans_.clear();
  auto text = [&](uint64_t from, uint64_t to) {
    out.append(block + (from - first), static_cast<size_t>(to - from));
  };
  // After ruling out some starts, the view begins one byte before `open`, so that the matcher can
  // see the character before a candidate. Right after a match it begins at `origin` itself.
  auto viewStart = [](const Mark& m) { return m.open == m.origin ? m.origin : m.open - 1; };
  for (;;) {
    // Keeps what is still to be printed or looked at, then reads the next block after it.
    uint64_t keep = printed;
    for (int k = 0; k < count; ++k)
      if (!marks[k].done) keep = std::min(keep, viewStart(marks[k]));
    // The ranges may overlap, hence memmove(). `first` must change after the move, which still
    // needs the old value.
    std::memmove(block, block + (keep - first), static_cast<size_t>(end - keep));
    first = keep;
    const auto size = static_cast<size_t>(
        std::min<uint64_t>(block_.size() - (end - first), line.length - end));
    const bool readable = line.read(end, block + (end - first), size);
    if (readable) end += size;
    // A failed read ends the line here: the bytes already in the block are searched and printed as
    // its end.
    const bool last = end == line.length || !readable;
    for (int k = 0; k < count; ++k) {
      Mark& m = marks[k];
      while (!m.done) {
        const uint64_t at = viewStart(m);
        const auto viewSize = static_cast<size_t>(end - at);
        const size_t hold = last ? 0 : held;
        if (viewSize < hold) break;
        const size_t limit = viewSize - hold;
        const ptrdiff_t found =
            FindSegment(&matching_, block + (at - first), viewSize, static_cast<size_t>(m.open - at),
                        limit, m.word, m.length, m.table, flags);
        if (found < 0) {
          if (last)
            m.done = true;
          else if (limit + 1 > m.length)
            m.open = std::max(m.open, at + (limit + 1 - m.length));
          break;
        }
        const uint64_t begin = at + static_cast<uint64_t>(found);
        spans_.push_back({static_cast<size_t>(begin), static_cast<size_t>(begin + m.length)});
        // Moving both together makes the next view start at the end of this match.
        m.origin = m.open = begin + m.length;
      }
    }
    // Every match that begins before `decided` is known.
    uint64_t decided = end;
    for (int k = 0; k < count; ++k)
      if (!marks[k].done) decided = std::min(decided, marks[k].open);
    std::sort(spans_.begin(), spans_.end(),
              [](const Span& a, const Span& b) { return a.begin < b.begin; });
    size_t taken = 0;
    for (; taken < spans_.size() && spans_[taken].begin < decided; ++taken) {
      const Span& span = spans_[taken];
      if (inMatch) {
        if (span.begin <= matchEnd) {
          matchEnd = std::max<uint64_t>(matchEnd, span.end);
          continue;
        }
        text(printed, matchEnd);
        out.append(kColorEnd);
        printed = matchEnd;
        inMatch = false;
      }
      const uint64_t begin = std::max<uint64_t>(span.begin, printed);
      if (begin >= span.end) continue;
      text(printed, begin);
      out.append(kMatchColor);
      printed = begin;
      inMatch = true;
      matchEnd = span.end;
    }
    spans_.erase(spans_.begin(), spans_.begin() + static_cast<ptrdiff_t>(taken));
    // A run that ends exactly at `decided` stays open, because a match found in the next pass may
    // touch it and extend the mark.
    if (inMatch && matchEnd < decided) {
      text(printed, matchEnd);
      out.append(kColorEnd);
      printed = matchEnd;
      inMatch = false;
    }
    text(printed, decided);
    printed = decided;
    if (last) break;
    if (out.size() >= kBlockSize) {
      if (!piece(out)) return false;
      out.clear();
    }
  }
  // Closes a mark that reaches the end of the line, which the loop leaves open.
  if (inMatch) out.append(kColorEnd);
  return true;
}

GrepPrinter::GrepPrinter(std::FILE* out, const search::SearchQuery& query, GrepStyle style)
    : out_(out), style_(style), format_(query, style) {}

// Sends text_ and empties it. The first failure sticks: later calls return false without writing,
// and error_ keeps the errno of that first failure, read before another call can change it.
bool GrepPrinter::write() {
  if (failed_) return false;
  if (std::fwrite(text_.data(), 1, text_.size(), out_) != text_.size()) {
    error_ = errno;
    failed_ = true;
  }
  text_.clear();
  return !failed_;
}

bool GrepPrinter::fileFound(std::string_view path) {
  // Copied because the later calls for this file print path_, so fileFound() must come before
  // them.
  path_.assign(path);
  if (style_.show == GrepStyle::Show::kFiles) {
    format_.path(path_, text_);
    return write();
  }
  return !failed_;
}

bool GrepPrinter::lineMatched(int32_t number, std::string_view text) {
  if (style_.show != GrepStyle::Show::kLines) return !failed_;
  format_.print(path_, number, text, text_);
  return write();
}

bool GrepPrinter::longLineMatched(int32_t number, const search::LongLine& line) {
  if (style_.show != GrepStyle::Show::kLines) return !failed_;
  // The pieces go straight to the stream. Order is kept because the other methods write text_ out
  // before they return.
  return format_.printLong(path_, number, line,
                           [this](std::string_view text) { return writeText(text); });
}

std::unique_ptr<search::LinePrinter> GrepPrinter::linePrinter() const {
  if (style_.show != GrepStyle::Show::kLines) return nullptr;
  // A copy has its own spans_ and block_, which text() and printLong() overwrite as they work.
  return std::make_unique<GrepFormat>(format_);
}

bool GrepPrinter::writeText(std::string_view text) {
  if (failed_) return false;
  if (std::fwrite(text.data(), 1, text.size(), out_) != text.size()) {
    error_ = errno;
    failed_ = true;
  }
  return !failed_;
}

bool GrepPrinter::printedLines(std::string_view text, int32_t) { return writeText(text); }

// Prints path and offset with a closing colon but no text, such as "a.bin:512:".
bool GrepPrinter::offsetMatched(uint64_t offset) {
  if (style_.show != GrepStyle::Show::kLines) return !failed_;
  format_.path(path_, text_);
  format_.number(offset, true, text_);
  text_.push_back('\n');
  return write();
}

bool GrepPrinter::fileEnded(std::string_view, int32_t count, search::MatchUnit) {
  if (style_.show != GrepStyle::Show::kCount) return !failed_;
  format_.path(path_, text_);
  // No separator follows the count, as it ends the line: "a.c:3".
  format_.number(static_cast<uint64_t>(count), false, text_);
  text_.push_back('\n');
  return write();
}

}  // namespace lyr::cli
