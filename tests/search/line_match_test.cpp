// MatchLine, BuildShiftTable, LowerCaseText and NormalizeJokerWord.
#include "search/line_match.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "search/search_run.h"

namespace lyr::search {
namespace {

constexpr uint32_t I = kIgnoreCase, W = kWholeWord, J = kJoker;

// A request prepared as the run prepares it, with `word` as word 1.
std::unique_ptr<SearchState> Request(const std::string& word, uint32_t flags) {
  auto request = std::make_unique<SearchState>();
  request->query.flags = flags;
  CopyText(request->query.word1, sizeof request->query.word1, word.c_str());
  PrepareMatching(request.get());
  return request;
}

int Match(const std::string& word, const std::string& line, uint32_t flags) {
  auto r = Request(word, flags);
  return MatchLine(r.get(), line.c_str(), r->query.word1, r->shift1, r->query.flags);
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

TEST(MatchLine, TextByte255MovesByTheWholeWord) {
  // No table entry for 255: at a mismatch it skips the word's length, which here jumps past
  // the occurrence that starts right after it (the dialog warns about such words).
  EXPECT_EQ(Match("a\xff"
                  "b",
                  "xa\xff"
                  "b",
                  0),
            -1);
  EXPECT_EQ(Match("ab",
                  "\xff"
                  "ab",
                  0),
            1);
}

TEST(MatchLine, LeavesWordAndLineUnchanged) {
  auto r = Request("a*b", J | W);
  char line[] = "a x b";
  EXPECT_GE(MatchLine(r.get(), line, r->query.word1, r->shift1, r->query.flags), 0);
  EXPECT_STREQ(r->query.word1, "a*b");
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
    CopyText(text, sizeof text, in);
    NormalizeJokerWord(text);
    EXPECT_STREQ(text, out) << "from \"" << in << "\"";
  }
}

}  // namespace
}  // namespace lyr::search
