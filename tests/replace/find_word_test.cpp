// FindWord: plain, ignore case and whole word, and where a restarted search looks.
#include "replace/find_word.h"

#include <gtest/gtest.h>

#include <string>

#include "replace/replace_request.h"

namespace lyr::replace {
namespace {

ReplaceRule Rule(std::string_view word) {
  ReplaceRule rule;
  SetRuleParts(rule, word, "");
  return rule;
}

TEST(FindWord, Table) {
  using namespace std::string_literals;
  const struct {
    std::string text;
    const char* word;
    uint32_t options;
    int32_t expected;
  } cases[] = {
      {"hello world", "world", 0, 6},
      {"hello world", "World", 0, -1},
      {"hello World", "world", kReplaceIgnoreCase, 6},
      {"hello WORLD", "World", kReplaceIgnoreCase, 6},
      {"foo_bar foo", "foo", kReplaceWholeWord, 8},
      {"foo_bar foo", "foo", 0, 0},
      {"foo", "foo", kReplaceWholeWord, 0},
      {"x foo", "foo", kReplaceWholeWord, 2},
      {"foo\n", "foo", kReplaceWholeWord, 0},
      {"foo2 foo", "foo", kReplaceWholeWord, 5},
      {"caf\xc3\xa9", "caf", kReplaceWholeWord, 0},                // bytes from 0x80 separate words
      {"\xc3\x89t\xc3\xa9", "\xc3\xa9t", kReplaceIgnoreCase, -1},  // and are never letters
      {"a\0b\0word"s, "word", kReplaceWholeWord, 4},  // a zero byte is a byte like any other
      {"a\0b"s, "b", 0, 2},
      {"aaa", "aa", kReplaceWholeWord, -1},
      {"aa aa", "aa", kReplaceWholeWord, 0},
      {"abc", "abcd", 0, -1},
      {"", "a", 0, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FindWord(c.text, Rule(c.word), c.options), c.expected)
        << "'" << c.word << "' in '" << c.text << "' options " << c.options;
}

// The search restarts one byte after a rejected occurrence, or after a replacement; the
// whole-word test must still see the real byte before the occurrence, not a new beginning.
TEST(FindWord, WholeWordSeesTheRealByteBeforeARestartedSearch) {
  EXPECT_EQ(FindWord("aaa", Rule("aa"), kReplaceWholeWord), -1);   // not found one byte in
  EXPECT_EQ(FindWord("aaaa", Rule("aa"), kReplaceWholeWord), -1);  // nor two bytes in
  EXPECT_EQ(FindWord("xaa", Rule("aa"), kReplaceWholeWord, 1), -1);
  EXPECT_EQ(FindWord("x aa", Rule("aa"), kReplaceWholeWord, 1), 2);
  EXPECT_EQ(FindWord("Xaa", Rule("AA"), kReplaceWholeWord | kReplaceIgnoreCase, 1), -1);
  EXPECT_EQ(FindWord("word word", Rule("word"), kReplaceWholeWord, 4), 5);
}

}  // namespace
}  // namespace lyr::replace
