// Tests of the reader of the RTF subset: formats, tables, escapes and malformed input.
#include "platform/ui/rtf_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace lyr::ui {
namespace {

constexpr const char* kTables =
    "{\\rtf1\\ansi   {\\fonttbl{\\f0\\fnil Courier New;}{\\f1\\fswiss Sans;}}  "
    "{\\colortbl\\red0\\green0\\blue0;\\red200\\green0\\blue;\\red0\\green200\\blue0;}  ";

TEST(ReadRtf, FormatsFollowTheControlWordsAndTables) {
  const auto runs =
      ReadRtf(std::string(kTables) +
              "\\plain\\f0\\fs20 a\\cf1 b\\b c\\b0 d\\plain e\\f1\\fs17\\cf2 f\\cf9 g}");
  const std::vector<TextRun> expected = {
      {"a", "Courier New", 10, 0x000000, false},
      {"b", "Courier New", 10, 0xC80000, false},
      {"c", "Courier New", 10, 0xC80000, true},
      {"d", "Courier New", 10, 0xC80000, false},
      {"e", "", 0, 0x000000, false},
      {"f", "Sans", 8, 0x00C800, false},
      {"g", "Sans", 8, 0x000000, false},  // a colour the table lacks: black
  };
  EXPECT_EQ(runs, expected);
}

TEST(ReadRtf, TextOfEscapesGroupsAndDelimiters) {
  struct Case {
    std::string rtf;
    std::string text;
  };
  const Case cases[] = {
      {"{\\rtf1 \\\\ \\{ \\} \\'41\\'e9}", "\\ { } A\xe9"},
      {"{\\rtf1 a{\\b b}c}", "abc"},
      {"{\\rtf1 a{\\*\\unknown hidden {nested}}b}", "ab"},
      {"{\\rtf1 a\\unknownword42 b\\par c}", "abc"},
      {"{\\rtf1 x\\fs20  y}", "x y"},  // one blank is the delimiter, the next is text
      {"{\\rtf1 tail  }", "tail "},    // the blank before the last brace is no text
      {"{\\rtf1 a} after the end", "a"},
      {"{\\rtf1 a\r\nb\n}", "a\r\nb\n"},  // line ends are text
      // Malformed input: whatever can be read.
      {"{\\rtf1 unclosed", "unclosed"},
      {"}}{\\rtf1 a}", "a"},
      {"{\\rtf1 a\\", "a"},
      {"{\\rtf1 a\\'4", "a4"},  // an incomplete byte escape is dropped
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string text;
    for (const auto& r : ReadRtf(c.rtf)) text += r.text;
    EXPECT_EQ(text, c.text) << c.rtf;
  }
}

}  // namespace
}  // namespace lyr::ui
