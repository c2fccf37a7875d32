// Reading paths, line numbers and edits back out of results-tree item texts.
#include "results/item_text.h"

#include <gtest/gtest.h>

namespace lyr::results {
namespace {

TEST(ItemFileName, DropsOnlyTheFinalCountSuffix) {
  struct Case {
    const char* text;
    const char* file;
    bool final;
  };
  const Case cases[] = {
      {"/src/a.c, 2 ligne(s).", "/src/a.c", true},
      {"/src/b.bin, 12 occurence(s).", "/src/b.bin", true},
      // A comma in the path belongs to the path.
      {"/src/x, y/a, b.c, 1 ligne(s).", "/src/x, y/a, b.c", true},
      // Still being searched: no suffix yet, the whole text is the path.
      {"/src/x, y/a.c", "/src/x, y/a.c", false},
      {"/src/notes, 3 ligne(s)", "/src/notes, 3 ligne(s)", false},
      {"/src/a, ligne(s).", "/src/a, ligne(s).", false},
      {"", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ItemFileName(c.text), c.file) << c.text;
    EXPECT_EQ(HasFinalCount(c.text), c.final) << c.text;
  }
}

TEST(LineNumbers, UpdateAndEditorReadingsAgreeOnLineItems) {
  struct Case {
    const char* text;
    int64_t update;
    int64_t editor;
  };
  const Case cases[] = {
      {"ligne    7: int x = 12;", 7, 7},
      {"ligne 12345: y", 12345, 12345},
      {"ligne 70000: beyond sixteen bits", 70000, 70000},
      {"ligne    3: 42 is not the number", 3, 3},
      // Offset items of a binary search: no decimal number after "ligne".
      {"offset :     Ah", -1, 0},
      {"offset :    32h", 32, 0},
      {"abc", -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpdateLineNumber(c.text), c.update) << c.text;
    EXPECT_EQ(EditorLineNumber(c.text), c.editor) << c.text;
  }
}

TEST(LineItem, SplitAndJoinKeepTheLabel) {
  const LineItemParts parts = SplitLineItem("ligne   10: a: b");
  EXPECT_EQ(parts.label, "ligne   10");
  EXPECT_EQ(parts.line, "a: b");
  EXPECT_EQ(LineOfItem("ligne   10: a: b"), "a: b");

  EXPECT_EQ(JoinLineItem("ligne   10: a: b", "new: text"), "ligne   10: new: text");
  EXPECT_EQ(JoinLineItem("ligne    1: old", ""), "ligne    1: ");
  // Bytes that are not valid UTF-8 pass through untouched.
  EXPECT_EQ(JoinLineItem("ligne    1: x", "caf\xe9\xff"), "ligne    1: caf\xe9\xff");

  const std::string longLine(2000, 'z');
  const std::string joined = JoinLineItem("ligne    1: x", longLine);
  EXPECT_EQ(joined.size(), 1023u);
  EXPECT_EQ(joined.substr(0, 12), "ligne    1: ");
}

}  // namespace
}  // namespace lyr::results
