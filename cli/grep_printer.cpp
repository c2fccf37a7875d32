// lyrgrep's grep format: the results of a run as `path:line:text` lines, counts or file names.
#include "cli/grep_printer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "search/line_match.h"
#include "search/search_query.h"

namespace lyr::cli {

namespace {

// The colours grep uses by default: file names, numbers, separators, matches.
constexpr std::string_view kPathColor = "\33[35m";
constexpr std::string_view kNumberColor = "\33[32m";
constexpr std::string_view kSeparatorColor = "\33[36m";
constexpr std::string_view kMatchColor = "\33[01;31m";
constexpr std::string_view kColorEnd = "\33[m";

struct Span {
  size_t begin, end;
};

}  // namespace

GrepPrinter::GrepPrinter(std::FILE* out, const search::SearchQuery& query, GrepStyle style)
    : out_(out), style_(style) {
  using namespace lyr::search;
  matching_.query = query;
  if (query.flags & kBinary) matching_.query.flags &= ~uint32_t{kWholeWord};
  PrepareMatching(&matching_);
  const bool joker = (query.flags & kJoker) != 0;
  length1_ = std::strlen(matching_.query.word1);
  length2_ = std::strlen(matching_.query.word2);
  mark1_ = length1_ > 0 && !(joker && std::strchr(matching_.query.word1, '*'));
  mark2_ = length2_ > 0 && !(joker && std::strchr(matching_.query.word2, '*'));
}

bool GrepPrinter::put(std::string_view text) {
  if (failed_) return false;
  if (std::fwrite(text.data(), 1, text.size(), out_) != text.size()) {
    error_ = errno;
    failed_ = true;
  }
  return !failed_;
}

bool GrepPrinter::putColored(std::string_view color, std::string_view text) {
  if (!style_.color) return put(text);
  return put(color) && put(text) && put(kColorEnd);
}

bool GrepPrinter::putPath() {
  std::string_view path = path_;
  path.remove_prefix(std::min(style_.dropPrefix, path.size()));
  if (!putColored(kPathColor, path)) return false;
  if (style_.null) return put(std::string_view("\0", 1));
  return style_.show == GrepStyle::Show::kFiles ? put("\n") : putColored(kSeparatorColor, ":");
}

bool GrepPrinter::putNumber(uint64_t n, bool separator) {
  char digits[24];
  const int length =
      std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(n));
  if (!putColored(kNumberColor, std::string_view(digits, static_cast<size_t>(length))))
    return false;
  return !separator || putColored(kSeparatorColor, ":");
}

bool GrepPrinter::putText(std::string_view text) {
  if (!style_.color || (!mark1_ && !mark2_)) return put(text);
  // Every match of each word, leftmost first and not overlapping, then the union of them.
  std::vector<Span> spans;
  auto collect = [&](const char* word, size_t length, const uint8_t* table) {
    for (size_t at = 0; at < text.size();) {
      const int found = search::MatchSpan(&matching_, text.data() + at, text.size() - at, word,
                                          length, table, matching_.query.flags);
      if (found < 0) break;
      const size_t begin = at + static_cast<size_t>(found);
      spans.push_back({begin, std::min(begin + length, text.size())});
      at = begin + length;
    }
  };
  if (mark1_) collect(matching_.query.word1, length1_, matching_.shift1);
  if (mark2_) collect(matching_.query.word2, length2_, matching_.shift2);
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.begin < b.begin; });
  size_t at = 0;
  for (size_t i = 0; i < spans.size(); ++i) {
    size_t begin = std::max(spans[i].begin, at), end = spans[i].end;
    while (i + 1 < spans.size() && spans[i + 1].begin <= end) end = std::max(end, spans[++i].end);
    if (begin >= end) continue;
    if (!put(text.substr(at, begin - at)) ||
        !putColored(kMatchColor, text.substr(begin, end - begin)))
      return false;
    at = end;
  }
  return put(text.substr(at));
}

bool GrepPrinter::end(bool ok) { return ok && !failed_; }

bool GrepPrinter::fileFound(std::string_view path) {
  path_.assign(path);
  if (style_.show == GrepStyle::Show::kFiles) return end(putPath());
  return !failed_;
}

bool GrepPrinter::lineMatched(int32_t number, std::string_view text) {
  if (style_.show != GrepStyle::Show::kLines) return !failed_;
  return end(putPath() && putNumber(static_cast<uint64_t>(number), true) && putText(text) &&
             put("\n"));
}

bool GrepPrinter::offsetMatched(uint64_t offset) {
  if (style_.show != GrepStyle::Show::kLines) return !failed_;
  return end(putPath() && putNumber(offset, true) && put("\n"));
}

bool GrepPrinter::fileEnded(std::string_view, int32_t count, search::MatchUnit) {
  if (style_.show != GrepStyle::Show::kCount) return !failed_;
  return end(putPath() && putNumber(static_cast<uint64_t>(count), false) && put("\n"));
}

}  // namespace lyr::cli
