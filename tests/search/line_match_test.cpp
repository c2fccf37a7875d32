// MatchLine, BuildShiftTable, LowerCaseText and NormalizeJokerWord.
#include "search/line_match.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>

#include "lyrkit/text_core.h"
#include "platform/fixed_text.h"
#include "search/search_query.h"
#include "search/search_run.h"

namespace lyr::search {
namespace {

constexpr uint32_t I = kIgnoreCase, W = kWholeWord, J = kJoker;

// A request prepared as the run prepares it, with `word` as word 1.
std::unique_ptr<SearchState> Request(const std::string& word, uint32_t flags) {
  auto request = std::make_unique<SearchState>();
  request->query.flags = flags;
  request->query.word1 = word;
  PrepareMatching(request.get());
  return request;
}

int Match(const std::string& word, const std::string& line, uint32_t flags) {
  auto r = Request(word, flags);
  return MatchLine(r.get(), line.c_str(), r->query.word1.c_str(), r->shift1, r->query.flags);
}

struct Case {
  const char* word;
  const char* line;
  uint32_t flags;
  int expected;  // -2: found at any index
};

TEST(MatchLine, Table) {
  const Case cases[] = {
      {"a?c", "xabcx", J, 1},
      {"a?c", "abc", 0, -1},
      {"a?c", "a?c", 0, 0},
      {"a*c", "a long c", J, -2},
      {"a*c", "a long b", J, -1},
      {"ab?", "ab", J, -1},
      {"cat", "concat", W, -1},
      {"cat", "cats", W, -1},
      {"cat", "a cat.", W, 2},
      {"cat", "cat_dog", W, -1},
      {"cat", "concat cat", W, 7},  // a rejected candidate moves on to the next one
      {"cat", "cat", W, 0},
      {"foo*bar", "foo xbar", W | J, -2},
      {"foo*bar", "xfoo bar", W | J, -1},
      {"foo*bar", "foo barx", W | J, -1},
      {"foo*bar", "foobar", J, -2},
      {"a*b*c", "a-b-c", J, -2},
      {"a*b*c", "a-c-b", J, -1},
      {"foo*bar", "foo bar foo", J, -2},
      {"ab*cd", "cd ab", J, -1},  // segments in order
      {"abc", "xABCx", I, 1},
      {"abc", "xABCx", 0, -1},
      {"needle", "hay needle hay", 0, 4},
      {"long word", "short", 0, -1},
      {"\xe9t\xe9", "\xc9T\xc9", I, -1},  // bytes above 127 compare exactly
      {"\xe9t\xe9", "x\xe9t\xe9", I, 1},
      {"caf", "caf\xe9", W, 0},  // a byte above 127 separates words
      {"ab", "xxab", 0, 2},
      {"aab", "aaab", 0, 1},
      {"x", "", 0, -1},
      {"", "", 0, 0},
      {"", "text", 0, 0},
      {"", "text", W, -1},  // no empty place between two separators
      {"", "a b", kWholeWordEnd, 1},
      {"", "ab", kWholeWordEnd, 2},  // the end of the line is a boundary
      {"***", "anything", J | W, -2},
      {"\xff", "x\xff", 0, 1},
  };
  for (const Case& c : cases) {
    const int got = Match(c.word, c.line, c.flags);
    if (c.expected == -2)
      EXPECT_GE(got, 0) << "word \"" << c.word << "\" line \"" << c.line << "\"";
    else
      EXPECT_EQ(got, c.expected) << "word \"" << c.word << "\" line \"" << c.line << "\"";
  }
}

TEST(MatchLine, Byte255IsAByteLikeAnyOther) {
  // word, line, flags, expected index: a 255 under the compared position shifts by its own entry
  const Case cases[] = {
      {"a\xff"
       "b",
       "xa\xff"
       "b",
       0, 1},
      {"ab",
       "\xff"
       "ab",
       0, 1},
      {"?a",
       "B\xff*.\xff"
       "a",
       J, 4},
      {"\xff\xff", "a\xff\xff\xff", 0, 1},
      {"\xff"
       "c",
       "\xff\xff"
       "C",
       I, 1},
      {"\xff", "a \xff", W, 2},  // 255 is a separator, and a whole word of its own
      {"\xff", "ab\xff", W, -1},
      {"x\xff", "x\xffy", W, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Match(c.word, c.line, c.flags), c.expected)
        << "word \"" << c.word << "\" line \"" << c.line << "\"";
}

// The rules of matching written the plain way: every start position tried from the left.
struct Naive {
  const SearchState* state;
  bool ignoreCase, joker;

  bool same(unsigned char t, unsigned char w) const {
    if (joker && w == '?') return true;
    return (ignoreCase ? FoldLower(t) : t) == w;
  }
  bool boundaryBefore(std::string_view line, size_t s) const {
    return s == 0 || !kit::IsWordChar(static_cast<unsigned char>(line[s - 1]));
  }
  bool boundaryAfter(std::string_view line, size_t e) const {
    return e >= line.size() || !kit::IsWordChar(static_cast<unsigned char>(line[e]));
  }
  // The leftmost start of `word` (no star) in `line` with the start / end checks asked for.
  int find(std::string_view line, std::string_view word, bool start, bool end) const {
    for (size_t s = 0; s + word.size() <= line.size(); ++s) {
      size_t k = 0;
      while (k < word.size() && same(line[s + k], word[k])) ++k;
      if (k < word.size()) continue;
      if (start && !boundaryBefore(line, s)) continue;
      if (end && !boundaryAfter(line, s + word.size())) continue;
      return static_cast<int>(s);
    }
    return -1;
  }
  // Whether the (joker) word matches: each star segment at its leftmost place after the
  // previous one; the first one starts at a word start, the last one ends at a word end.
  bool matches(std::string_view line, std::string_view word, uint32_t flags) const {
    const bool start = flags & kWholeWordStart, end = flags & kWholeWordEnd;
    if (!joker || word.find('*') == std::string_view::npos)
      return find(line, word, start, end) >= 0;
    size_t from = 0;
    bool first = true;
    for (;;) {
      const size_t star = word.find('*');
      const std::string_view segment = word.substr(0, star);
      const bool last = star == std::string_view::npos;
      const int at = find(line.substr(from), segment, first && start, last && end);
      if (at < 0) return false;
      if (last) return true;
      from += static_cast<size_t>(at) + segment.size();
      word.remove_prefix(star + 1);
      first = false;
    }
  }
};

// Every mode finds exactly what the naive comparison finds, on random bytes that hold 0 and
// 255 among letters, jokers and separators; without a star the index is the same too.
TEST(MatchSpan, SameAsNaiveComparisonOnRandomBytes) {
  const char alphabet[] = {'a', 'A', 'b', 'B', '?', '*', ' ', '_', '\0', '\xff', '\xfe', '\x7f'};
  const uint32_t modes[] = {0, I, W, kWholeWordStart, I | W, J, J | I, J | W, J | I | W};
  std::mt19937 random(255);
  int found = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string line(random() % 40, ' ');
    for (char& c : line) c = alphabet[random() % sizeof alphabet];
    std::string word(1 + random() % 5, ' ');
    for (char& c : word) {
      do c = alphabet[random() % sizeof alphabet];
      while (c == '\0');
    }
    for (const uint32_t flags : modes) {
      auto r = Request(word, flags);
      PrepareWord(r->query.word1, flags);
      PrepareMatching(r.get());
      const std::string_view w(r->query.word1);
      if (w.empty()) continue;
      const Naive naive{r.get(), (flags & I) != 0, (flags & J) != 0};
      const int got = MatchSpan(r.get(), line.data(), line.size(), w.data(), w.size(), r->shift1,
                                r->query.flags);
      const bool star = (flags & J) && w.find('*') != std::string_view::npos;
      const bool expected = naive.matches(line, w, flags);
      ASSERT_EQ(got >= 0, expected) << "round " << round << " flags " << flags;
      if (!star) {
        ASSERT_EQ(got, naive.find(line, w, flags & kWholeWordStart, flags & kWholeWordEnd))
            << "round " << round << " flags " << flags;
        const int bytes = FindWordBytes(r.get(), line.data(), line.size(), w.data(), w.size(),
                                        r->shift1, r->query.flags);
        ASSERT_EQ(bytes, naive.find(line, w, false, false)) << "round " << round;
      }
      found += expected;
    }
  }
  EXPECT_GT(found, 2000);  // the rounds do find things
}

TEST(MatchLine, LeavesWordAndLineUnchanged) {
  auto r = Request("a*b", J | W);
  char line[] = "a x b";
  EXPECT_GE(MatchLine(r.get(), line, r->query.word1.c_str(), r->shift1, r->query.flags), 0);
  EXPECT_EQ(r->query.word1, "a*b");
  EXPECT_STREQ(line, "a x b");
}

TEST(BuildShiftTable, Entries) {
  auto plain = Request("abca", 0);
  EXPECT_EQ(plain->shift1['a'], 0);
  EXPECT_EQ(plain->shift1['c'], 1);
  EXPECT_EQ(plain->shift1['b'], 2);
  EXPECT_EQ(plain->shift1['z'], 4);
  EXPECT_EQ(plain->shift1['A'], 4);
  auto folded = Request("abca", I);
  EXPECT_EQ(folded->shift1['B'], 2);
  auto question = Request("ab?d", J);
  EXPECT_EQ(question->shift1['?'], 1);
  EXPECT_EQ(question->shift1['a'], 1);  // lowered to the entry of '?'
  EXPECT_EQ(question->shift1['d'], 0);
  auto star = Request("ab*d", J);
  for (size_t c = 0; c < kShiftTableSize; ++c) EXPECT_EQ(star->shift1[c], 1);
}

TEST(LowerCaseText, OnlyAsciiLetters) {
  char text[] = "AbZ_9\xc9[@";
  LowerCaseText(text);
  EXPECT_STREQ(text, "abz_9\xc9[@");
}

TEST(NormalizeJokerWord, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"**a***b**", "a*b"}, {"abc", "abc"}, {"*abc", "abc"},    {"abc*", "abc"},
      {"***", "***"},       {"", ""},       {"a?*?b", "a?*?b"}, {"*", "*"},
  };
  for (const auto& [in, out] : cases) {
    char text[kWordSize];
    platform::CopyText(text, sizeof text, in);
    NormalizeJokerWord(text);
    EXPECT_STREQ(text, out) << "from \"" << in << "\"";
  }
}

}  // namespace
}  // namespace lyr::search
