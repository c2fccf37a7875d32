// The unified diff gives the bytes of GNU `diff -a -u --label P --label P`: hand-picked shapes,
// replace-like edits and random texts with many equal lines, CR LF, zero bytes, long lines.
#include "replace/unified_diff.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "support/temp_dir.h"

namespace lyr::replace {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// What GNU diff prints for the two texts (labels both "P").
std::string GnuDiff(const TempDir& dir, const std::string& a, const std::string& b) {
  WriteFile(dir / "a", a);
  WriteFile(dir / "b", b);
  const std::string command = "LC_ALL=C diff -a -u --label P --label P '" + (dir / "a") + "' '" +
                              (dir / "b") + "' >'" + (dir / "out") + "'";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (a == b ? 0 : 1)) << command;
  return ReadFile(dir / "out");
}

TEST(UnifiedDiff, HandPickedShapesAreDiffsOwnBytes) {
  const std::string many(40, 'x');
  struct Case {
    const char* name;
    std::string a, b;
  } const cases[] = {
      {"equal", "a\nb\n", "a\nb\n"},
      {"from empty", "", "a\nb\n"},
      {"to empty", "a\nb\n", ""},
      {"one line changed", "a\nb\nc\n", "a\nB\nc\n"},
      {"first line", "a\nb\nc\nd\ne\n", "A\nb\nc\nd\ne\n"},
      {"last line", "a\nb\nc\nd\ne\n", "a\nb\nc\nd\nE\n"},
      {"newline added at end", "a\nb", "a\nb\n"},
      {"newline lost at end", "a\nb\n", "a\nb"},
      {"both without newline", "a\nb", "a\nc"},
      {"line added after open last line", "a\nb", "a\nb\nc\n"},
      {"CR LF", "a\r\nb\r\nc\r\n", "a\r\nB\r\nc\r\n"},
      {"CR LF to LF", "a\r\nb\r\n", "a\nb\n"},
      {"zero bytes", std::string("a\0b\nc\n", 6), std::string("a\0B\nc\n", 6)},
      {"long line", "x\n" + std::string(100000, 'y') + "\nz\n",
       "x\n" + std::string(100000, 'w') + "\nz\n"},
      {"changes 6 apart join", "0\n1\n2\n3\n4\n5\n6\n7\n8\n", "X\n1\n2\n3\n4\n5\n6\nY\n8\n"},
      {"changes 7 apart split", "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n", "X\n1\n2\n3\n4\n5\n6\n7\nY\n9\n"},
      {"one of equal lines removed", "x\nx\nx\nx\n", "x\nx\nx\n"},
      {"one of equal lines added", "x\nx\n\nx\n", "x\nx\n\n\nx\n"},
      {"blank lines inside a changed block", "a\n\nb\n\nc\n\nd\n\n\n\n\n\n\n",
       "A\n\nB\n\nC\n\nD\n\n\n\n\n\n\n"},
      {"empty lines as context", "\n\n\na\n\n\n\n", "\n\n\nb\n\n\n\n"},
      {"lines removed (remove mode)", "keep\ndrop\nkeep\ndrop\ndrop\nkeep\n", "keep\nkeep\nkeep\n"},
      {"lines added (after mode)", "w\nx\nw\n", "w\nnew\nx\nw\nnew\n"},
      {"many equal lines", many + "\n" + many + "\n" + many + "\n", many + "\n" + many + "\n"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnifiedDiff(c.a, c.b, "P", "P"), GnuDiff(dir, c.a, c.b));
  }
}

TEST(UnifiedDiff, LinesTellEachKind) {
  const std::vector<DiffLine> lines = DiffLines("a\nb\nc", "a\nB\nc", "old", "new");
  const std::vector<DiffLine::Kind> kinds = {
      DiffLine::OldHeader, DiffLine::NewHeader, DiffLine::Hunk,    DiffLine::Context,
      DiffLine::Removed,   DiffLine::Added,     DiffLine::Context, DiffLine::NoNewline};
  ASSERT_EQ(lines.size(), kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(lines[i].kind, kinds[i]) << i;
  EXPECT_EQ(lines[0].text, "--- old");
  EXPECT_EQ(lines[1].text, "+++ new");
  EXPECT_EQ(lines[2].text, "@@ -1,3 +1,3 @@");
  EXPECT_EQ(lines[4].text, "-b");
  EXPECT_EQ(lines[6].text, " c");
}

// A random text of `count` lines drawn from few distinct ones (so that equal lines abound and
// the alignment has choices), some with CR LF, zero bytes or no final newline.
std::string RandomText(std::mt19937& rng, int count, int distinct) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const int pick = std::uniform_int_distribution<int>(0, distinct - 1)(rng);
    if (pick == 0) {
      text += "\n";  // blank lines are the commonest
      continue;
    }
    text += "line" + std::to_string(pick);
    if (pick % 7 == 3) text += std::string(1, '\0') + "z";
    text += pick % 5 == 4 ? "\r\n" : "\n";
  }
  if (!text.empty() && rng() % 4 == 0) text.pop_back();
  return text;
}

// Edits as a replace run makes them: lines rewritten in place, removed, added after others.
std::string ReplaceLikeEdit(std::mt19937& rng, const std::string& text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(at, end - at);
    at = end;
    switch (rng() % 10) {
      case 0:
        line.insert(0, "new ");
        break;
      case 1:
        line.clear();
        break;
      case 2:
        line += "added\n";
        break;
      default:
        break;
    }
    out += line;
  }
  return out;
}

TEST(UnifiedDiff, RandomTextsGiveDiffsOwnBytes) {
  std::mt19937 rng(1607);
  TempDir dir;
  int differing = 0;
  for (int round = 0; round < 400; ++round) {
    const int size = round < 300 ? 40 : 400;
    const std::string a = RandomText(rng, std::uniform_int_distribution<int>(0, size)(rng),
                                     std::uniform_int_distribution<int>(2, 30)(rng));
    const std::string b = round % 2 == 0
                              ? ReplaceLikeEdit(rng, a)
                              : RandomText(rng, std::uniform_int_distribution<int>(0, size)(rng),
                                           std::uniform_int_distribution<int>(2, 30)(rng));
    const std::string expected = GnuDiff(dir, a, b);
    ASSERT_EQ(UnifiedDiff(a, b, "P", "P"), expected) << "round " << round;
    differing += !expected.empty();
  }
  EXPECT_GT(differing, 300);  // the rounds compare real diffs
}

// Texts so different that the search gives up on the shortest script, as diff's does.
TEST(UnifiedDiff, VeryDifferentLargeTextsGiveDiffsOwnBytes) {
  std::mt19937 rng(2412);
  TempDir dir;
  const std::string a = RandomText(rng, 30000, 3000);
  const std::string b = RandomText(rng, 30000, 3000);
  EXPECT_EQ(UnifiedDiff(a, b, "P", "P"), GnuDiff(dir, a, b));
}

}  // namespace
}  // namespace lyr::replace
