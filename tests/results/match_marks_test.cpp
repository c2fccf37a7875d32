// The spans of the words a search found in a line, as the results tree and the editor mark them.
#include "results/match_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/search_query.h"

namespace lyr::results {
namespace {

search::SearchQuery Query(const char* word1, uint32_t flags, const char* word2 = "") {
  search::SearchQuery q;
  q.word1 = word1;
  q.word2 = word2;
  q.flags = flags;
  return q;
}

// The line with each span in brackets.
std::string Marked(std::string_view line, const std::vector<ui::TextSpan>& spans) {
  std::string out;
  // End of the previous span. The spans must come in ascending order without overlap: a begin
  // below this value would wrap the unsigned difference, and the rest of the line would be copied
  // again.
  size_t at = 0;
  for (const ui::TextSpan& s : spans) {
    out.append(line.substr(at, s.begin - at)).append("[");
    out.append(line.substr(s.begin, s.length)).append("]");
    at = s.begin + s.length;
  }
  return out.append(line.substr(at));
}

TEST(MatchMarks, WordsAsTheSearchComparesThem) {
  using search::kIgnoreCase;
  using search::kJoker;
  using search::kWholeWord;
  struct Case {
    const char* word1;
    const char* word2;
    uint32_t flags;
    const char* line;
    const char* marked;
  };
  // The search for a word resumes after its last match, so "aa" in "aaaaa" gives two touching
  // spans and leaves the fifth letter. Touching spans of two different words do become one, as in
  // "foobar". With jokers, ? takes exactly one character, so "fo" stays unmarked, while * may take
  // none, as in "ac".
  const Case cases[] = {
      {"foo", "", 0, "foo food Foo", "[foo] [foo]d Foo"},
      {"foo", "", kIgnoreCase, "foo food Foo", "[foo] [foo]d [Foo]"},
      {"foo", "", kWholeWord, "foo food xfoo foo_ (foo)", "[foo] food xfoo foo_ ([foo])"},
      {"aa", "", 0, "aaaaa", "[aa][aa]a"},
      {"f?o", "", kJoker, "fao f?o fo", "[fao] [f?o] fo"},
      {"a*c", "", kJoker, "xabc ac abxc a c", "x[abc] [ac] [abxc] [a c]"},
      {"a*c", "", kJoker | kWholeWord, "abc xac abcd", "[abc] xac abcd"},
      {"foo", "bar", 0, "bar foo foobar", "[bar] [foo] [foobar]"},
      {"ab", "bc", 0, "abc", "[abc]"},  // overlapping spans are merged
      {"caf\xe9", "", kIgnoreCase, "CAF\xc9 caf\xe9", "CAF\xc9 [caf\xe9]"},  // ASCII folding only
      {"", "", 0, "anything", "anything"},
      {"foo", "", search::kBinary, "foo", "foo"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Marked(c.line, FindWordSpans(Query(c.word1, c.flags, c.word2), c.line)), c.marked)
        << c.word1 << " / " << c.word2 << " in " << c.line;
}

TEST(MatchMarks, AnItemMarksItsLineOnly) {
  // Spans count from the start of the item, label included. The label takes 12 bytes here, so the
  // marked "ligne" begins at 16 and the marked "12" at 24.
  const std::string item = "ligne   12: int ligne = 12;";
  EXPECT_EQ(Marked(item, FindItemSpans(Query("ligne", 0), item)), "ligne   12: int [ligne] = 12;");
  EXPECT_EQ(Marked(item, FindItemSpans(Query("12", 0), item)), "ligne   12: int ligne = [12];");
  // An offset item holds no line, so even a word of its label gives no span.
  EXPECT_TRUE(FindItemSpans(Query("offset", 0), "offset :    1Ah").empty());
}

}  // namespace
}  // namespace lyr::results
