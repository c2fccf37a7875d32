// The replace script: kinds of lines, the syntax check with its messages, the parse into rules.
#include "replace/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replace/support/replace_fixture.h"

namespace lyr::replace {
namespace {

using Lines = std::vector<std::string>;

// The lines for a failure message, one per line.
std::string Joined(const Lines& lines) {
  std::string text;
  // Ending every line with a break keeps empty ones visible: {"a", ""} prints as "a" and a blank
  // line.
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// Kind 0 is a line that gives no rule (empty, no first word, or a word too long), 1 a word without
// separator, 2 a word followed by the separator, even with nothing after it.
TEST(ClassifyScriptLine, Table) {
  // The two sides of the length limit: 128 bytes are accepted before and after the separator, 129
  // in either place turn the line into kind 0.
  const std::string p128(128, 'x');
  const std::string p129(129, 'x');
  const struct {
    std::string line;
    char separator;
    int kind;
  } cases[] = {
      {"", '>', 0},
      {">b", '>', 0},
      {"a", '>', 1},
      {"   ", '>', 1},
      {"a>", '>', 2},
      {"a>b>c", '>', 2},
      {"a>b", '#', 1},
      {"a#b", '#', 2},
      {p128, '>', 1},
      {p129, '>', 0},
      {p128 + ">" + p128, '>', 2},
      {p129 + ">b", '>', 0},
      {"a>" + p129, '>', 0},
      // Bytes past 1022 are cut before the line is looked at: the separator there is not seen.
      {std::string(1022, 'x') + ">b", '>', 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ClassifyScriptLine(c.line, c.separator), c.kind)
        << "line of " << c.line.size() << " bytes: " << c.line.substr(0, 20);
}

TEST(CheckReplaceScript, CountsRulesOrNamesTheLastFaultyLine) {
  const std::string p128(128, 'w');
  const struct {
    std::vector<std::string> lines;
    uint32_t mode;
    uint32_t count;  // 0: an error
    int errorLine;   // the line named by the message when count is 0
  } cases[] = {
      {{""}, ReplaceWords, 0, 1},
      {{"", "", ""}, RemoveLine, 0, 1},
      {{"a>b"}, ReplaceWords, 1, 0},
      {{"a>b", "", "c>d", ""}, AddLineAfter, 2, 0},
      {{"", "a>b"}, ReplaceWords, 1, 0},
      {{"a"}, ReplaceWords, 0, 1},
      {{"a>b"}, RemoveLine, 0, 1},
      {{"a", "   "}, RemoveLine, 2, 0},
      {{"WORD>"}, ReplaceWords, 1, 0},
      {{">b"}, AddAtOffset, 0, 1},
      {{"ok>1", ">x"}, AddLineAfter, 0, 2},
      {{p128 + ">" + p128}, ReplaceWords, 1, 0},
      {{p128 + "w>b"}, ReplaceWords, 0, 1},
      // Faulty lines 2 and 5: the scan runs upwards, so line 5 is named; mended, line 2.
      {{"a>b", "bad", "c>d", "", "bad", "e>f"}, ReplaceWords, 0, 5},
      {{"a>b", "bad", "c>d", "", "x>y", "e>f"}, ReplaceWords, 0, 2},
      {{"3>A", "x>LINE", "-1>B"}, AddAtOffset, 3, 0},
      {{}, ReplaceWords, 0, 1},  // no lines at all
  };
  for (const auto& c : cases) {
    const Expected<uint32_t, ScriptError> checked = CheckReplaceScript(c.lines, c.mode, '>');
    // A count of 0 can stand for an error because a script without rules is refused, so no row
    // succeeds with 0.
    if (c.count == 0) {
      ASSERT_FALSE(checked) << Joined(c.lines);
      EXPECT_EQ(checked.error().text, "syntaxe error in line " + std::to_string(c.errorLine))
          << Joined(c.lines);
      EXPECT_EQ(checked.error().line, c.errorLine) << Joined(c.lines);
    } else {
      // The error text is streamed only when the assertion fails, so error() is not called on a
      // successful result.
      ASSERT_TRUE(checked) << Joined(c.lines) << checked.error().text;
      EXPECT_EQ(*checked, c.count) << Joined(c.lines);
    }
  }
}

TEST(CheckReplaceScript, RefusesAnEmptySeparatorAndAnUnknownMode) {
  const Lines lines = {"a>b"};
  const auto noSeparator = CheckReplaceScript(lines, ReplaceWords, '\0');
  // Mode 3 is none of the known modes. The script itself is good, so the refusal comes from the
  // mode alone.
  const auto noMode = CheckReplaceScript(lines, 3, '>');
  ASSERT_FALSE(noSeparator);
  ASSERT_FALSE(noMode);
  EXPECT_EQ(noSeparator.error().text,
            "the word separator is empty: choose one in the replace options");
  EXPECT_EQ(noMode.error().text, "You must select a MODE !!!");
  EXPECT_EQ(noSeparator.error().line, 0);  // about no line of the script
  EXPECT_EQ(noMode.error().line, 0);
}

TEST(CheckReplaceScript, ASeparatorOfTheUsersChoiceSplitsTheLines) {
  const Lines lines = {"a>b#c"};
  // The count returned by the check is the number of rules the parse fills, here the single one
  // passed below.
  ASSERT_EQ(CheckReplaceScript(lines, ReplaceWords, '#').value(), 1u);
  ReplaceRule rule;
  ParseReplaceScript(lines, ReplaceWords, '#', &rule, 1);
  EXPECT_STREQ(rule.word1, "a>b");
  EXPECT_STREQ(rule.word2, "c");
}

TEST(ParseReplaceScript, SplitsAtTheFirstSeparatorAndSkipsEmptyLines) {
  const Lines lines = {"", "A>B>C", "", "Foo> x ", "WORD>"};
  // Five lines, two of them empty, give three rules; the empty ones take no slot.
  std::vector<ReplaceRule> rules(3);
  ParseReplaceScript(lines, ReplaceWords, '>', rules.data(), 3);
  EXPECT_STREQ(rules[0].word1, "A");
  EXPECT_STREQ(rules[0].word2, "B>C");
  EXPECT_EQ(rules[0].length2, 3u);
  EXPECT_STREQ(rules[1].word1, "Foo");
  // The folded copy is in lower case while word1 keeps its capitals. Spaces around the second word
  // belong to it.
  EXPECT_STREQ(rules[1].folded1, "foo");
  EXPECT_STREQ(rules[1].word2, " x ");
  EXPECT_EQ(rules[2].length1, 4u);
  EXPECT_EQ(rules[2].length2, 0u);
  for (const auto& r : rules) EXPECT_EQ(r.insertText(), r.word2);
}

// Reading skips leading blanks, takes a sign and stops at the first other byte: " \t+2junk" is 2
// and "x" is 0. 2147483648 wraps to INT32_MIN. Equal offsets keep their script order, so ZERO
// stays before FIRST and A before B.
TEST(ParseReplaceScript, OffsetsAreReadLikeNumbersAndSortedStably) {
  const Lines lines = {"3>A", "-1>NEG",  "x>ZERO",         " \t+2junk>TWO",
                       "3>B", "0>FIRST", "2147483648>WRAP"};
  std::vector<ReplaceRule> rules(7);
  ParseReplaceScript(lines, AddAtOffset, '>', rules.data(), 7);
  std::vector<std::pair<int32_t, std::string>> got;
  // Collecting pairs lets one comparison check the values and their order. As unsigned numbers
  // INT32_MIN is 2147483648 and -1 is 4294967295, hence the last two places.
  for (const auto& r : rules) got.emplace_back(r.offset, r.insertText());
  // Compared as unsigned numbers: -1 comes after every other offset, INT_MIN before it.
  const std::vector<std::pair<int32_t, std::string>> want = {
      {0, "ZERO"}, {0, "FIRST"}, {2, "TWO"}, {3, "A"}, {3, "B"}, {INT32_MIN, "WRAP"}, {-1, "NEG"}};
  EXPECT_EQ(got, want);
}

TEST(ParseReplaceScript, RemoveLineKeepsTheWholeLineAsTheWord) {
  const Lines lines = {"   "};
  ReplaceRule rule;
  // Three spaces are a valid word here: nothing is trimmed, and the second word stays empty.
  ParseReplaceScript(lines, RemoveLine, '>', &rule, 1);
  EXPECT_STREQ(rule.word1, "   ");
  EXPECT_EQ(rule.length2, 0u);
}

}  // namespace
}  // namespace lyr::replace
