// Where a search's words stand in a line: the spans the results tree and the editor show marked.
#include "results/match_marks.h"

#include <algorithm>
#include <cstring>

#include "lyrkit/text_core.h"
#include "platform/ascii.h"
#include "results/item_text.h"

namespace lyr::results {
namespace {

// Finds the words of a query in a line by trying start positions from left to right. FindItemSpans
// cuts the line out of an item's text, FindWordSpans runs one Matcher over it for both words and
// merges the results, and the spans are then shifted back to item positions. Matcher only views
// the line, which must outlive it.
struct Matcher {
  std::string_view line;
  bool ignoreCase, joker, wholeStart, wholeEnd;

  // Only the line's byte is folded: with ignoreCase an upper-case letter in the word would never
  // match.
  bool byteMatches(size_t at, char w) const {
    const unsigned char c = static_cast<unsigned char>(line[at]);
    if (joker && w == '?') return true;
    return (ignoreCase ? platform::AsciiLower(c) : c) == static_cast<unsigned char>(w);
  }
  // Needs at <= line.size(), or the subtraction wraps round; an empty segment matches at any such
  // place.
  bool segmentAt(size_t at, std::string_view segment) const {
    if (segment.size() > line.size() - at) return false;
    for (size_t k = 0; k < segment.size(); ++k)
      if (!byteMatches(at + k, segment[k])) return false;
    return true;
  }
  bool wordStartsAt(size_t at) const {
    return !wholeStart || at == 0 || !kit::IsWordChar(static_cast<unsigned char>(line[at - 1]));
  }
  bool wordEndsAt(size_t end) const {
    return !wholeEnd || end >= line.size() ||
           !kit::IsWordChar(static_cast<unsigned char>(line[end]));
  }
  // The end of an occurrence of `word` that starts at `at`, or npos.
  size_t matchAt(size_t at, std::string_view word) const {
    if (!wordStartsAt(at)) return std::string_view::npos;
    const size_t star = joker ? word.find('*') : std::string_view::npos;
    if (star == std::string_view::npos)
      return segmentAt(at, word) && wordEndsAt(at + word.size()) ? at + word.size()
                                                                 : std::string_view::npos;
    // Each later segment at its leftmost place after the previous one.
    if (!segmentAt(at, word.substr(0, star))) return std::string_view::npos;
    size_t end = at + star;
    std::string_view rest = word.substr(star + 1);
    // The leftmost place leaves the most room for later segments, so no earlier choice is
    // revisited. Only the last segment must also meet the word-end rule, and it moves right until
    // it does: "a*b" at 1 in "xacbb" ends at 4, but at 5 with wholeEnd.
    for (;;) {
      const size_t next = rest.find('*');
      const std::string_view segment = rest.substr(0, next);
      const bool last = next == std::string_view::npos;
      size_t from = end;
      while (from + segment.size() <= line.size() &&
             !(segmentAt(from, segment) && (!last || wordEndsAt(from + segment.size()))))
        ++from;
      if (from + segment.size() > line.size()) return std::string_view::npos;
      end = from + segment.size();
      if (last) return end;
      rest = rest.substr(next + 1);
    }
  }
  void find(std::string_view word, std::vector<ui::TextSpan>& spans) const {
    if (word.empty()) return;
    for (size_t at = 0; at < line.size();) {
      const size_t end = matchAt(at, word);
      // A word such as "*" can match zero bytes; stepping on by one keeps empty spans out and the
      // loop moving.
      if (end == std::string_view::npos || end == at) {
        ++at;
        continue;
      }
      spans.push_back({at, end - at});
      at = end;
    }
  }
};

}  // namespace

std::vector<ui::TextSpan> FindWordSpans(const search::SearchQuery& query, std::string_view line) {
  std::vector<ui::TextSpan> spans;
  if (query.flags & search::kBinary) return spans;
  const Matcher m{line, (query.flags & search::kIgnoreCase) != 0,
                  (query.flags & search::kJoker) != 0, (query.flags & search::kWholeWordStart) != 0,
                  (query.flags & search::kWholeWordEnd) != 0};
  m.find(query.word1, spans);
  const size_t first = spans.size();
  m.find(query.word2, spans);
  // One word's spans are already in order and apart, so when only one word was found there is
  // nothing to sort or merge.
  if (first == 0 || first == spans.size()) return spans;
  std::sort(spans.begin(), spans.end(),
            [](const ui::TextSpan& a, const ui::TextSpan& b) { return a.begin < b.begin; });
  std::vector<ui::TextSpan> merged;
  for (const ui::TextSpan& s : spans) {
    // Touching spans are joined too, and max keeps a span lying inside the previous one from
    // shortening it: {0, 3} and {2, 4} give {0, 6}.
    if (!merged.empty() && s.begin <= merged.back().begin + merged.back().length) {
      ui::TextSpan& m2 = merged.back();
      m2.length = std::max(m2.begin + m2.length, s.begin + s.length) - m2.begin;
    } else {
      merged.push_back(s);
    }
  }
  return merged;
}

std::vector<ui::TextSpan> FindItemSpans(const search::SearchQuery& query,
                                        std::string_view itemText) {
  const std::string_view line = LineOfItem(itemText);
  if (line.empty()) return {};
  std::vector<ui::TextSpan> spans = FindWordSpans(query, line);
  // The line is a view into itemText, so the pointer difference is the length of what precedes it:
  // 12 in "ligne    7: foo", which turns {0, 3} into {12, 3}.
  const size_t offset = static_cast<size_t>(line.data() - itemText.data());
  for (ui::TextSpan& s : spans) s.begin += offset;
  return spans;
}

}  // namespace lyr::results
