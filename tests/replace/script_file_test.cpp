// Script files: loading in 255-byte chunks, saving a text unchanged, the lines of a text.
#include "replace/script_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replace/script.h"
#include "replace/support/replace_fixture.h"

namespace lyr::replace {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
using Lines = std::vector<std::string>;

constexpr size_t kBoxLimit = 32767;  // the default limit of a multi-line edit box

// The lines a box of `limit` bytes shows after loading `file` (none when nothing was loaded).
Lines Loaded(const std::string& file, size_t limit = kBoxLimit) {
  const std::optional<std::string> text = LoadScriptFile(file, limit);
  return text ? ScriptLines(*text) : Lines{};
}

// The text a box holding `lines` gives for saving: the lines joined by CR LF.
std::string Text(const Lines& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i > 0 ? "\r\n" : "") + lines[i];
  return text;
}

TEST(ScriptLines, SplitsAtTheBreaksABoxKnows) {
  const struct {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {""}},
      {"a>b", {"a>b"}},
      {"a\nb\r\nc\r\r\nd", {"a", "b", "c", "d"}},
      {"a\r\r\r\n", {"a\r", ""}},  // at most two carriage returns belong to the break
      {"a\rb\n\n", {"a\rb", "", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(ScriptLines(c.text), c.lines) << c.text;
}

TEST(LoadScriptFile, CutsLongLinesIntoChunksAndDropsTrailingControlBytes) {
  TempDir dir;
  const std::string a300(300, 'a');
  WriteFile(dir / "s.txt", a300 + "\nx>y\t \t\r\n\n\xe9>\x80\x01\x02\nlast");
  const Lines want = {a300.substr(0, 255), a300.substr(255), "x>y\t ", "", "\xe9>\x80", "last", ""};
  EXPECT_EQ(Loaded(dir / "s.txt"), want);
  EXPECT_EQ(LoadScriptFile(dir / "s.txt", kBoxLimit)->substr(0, 258),
            a300.substr(0, 255) + "\r\r\n");
}

TEST(LoadScriptFile, GivesNothingWhenTheFileIsMissingOrTheBoxTooSmall) {
  TempDir dir;
  WriteFile(dir / "s.txt", "a>b\n");
  EXPECT_FALSE(LoadScriptFile(dir / "s.txt", 256));
  EXPECT_TRUE(LoadScriptFile(dir / "s.txt", 257));
  EXPECT_FALSE(LoadScriptFile(dir / "missing.txt", kBoxLimit));
}

TEST(LoadScriptFile, StopsOnceTheTextPassesTheLimitLessRoomForAChunk) {
  TempDir dir;
  std::string file;
  for (int i = 0; i < 100; ++i) file += "line" + std::to_string(i) + ">x\n";
  WriteFile(dir / "s.txt", file);
  // Limit 300: chunks are read while the text holds at most 41 bytes.
  const Lines want = {"line0>x", "line1>x", "line2>x", "line3>x", "line4>x", ""};
  EXPECT_EQ(Loaded(dir / "s.txt", 300), want);
}

TEST(SaveScriptFile, WritesTheTextUnchangedAndLoadingGivesTheLinesBack) {
  TempDir dir;
  const Lines lines = {"a>b", "", "  spaced > out ", "\xe9t\xe9>summer"};
  ASSERT_TRUE(SaveScriptFile(Text(lines), kBoxLimit, dir / "s.txt"));
  EXPECT_EQ(ReadFile(dir / "s.txt"), Text(lines));
  Lines want = lines;
  want.push_back("");  // every loaded chunk is followed by a line break
  EXPECT_EQ(Loaded(dir / "s.txt"), want);
}

TEST(SaveScriptFile, ALineOver255BytesComesBackAsTwoAndTheSecondIsFaulty) {
  TempDir dir;
  const std::string line = std::string(128, 'a') + ">" + std::string(128, 'b');
  ASSERT_EQ(CheckReplaceScript(Lines{line}, ReplaceWords, '>').value(), 1u);
  ASSERT_TRUE(SaveScriptFile(line, kBoxLimit, dir / "s.txt"));
  const Lines again = Loaded(dir / "s.txt");
  ASSERT_EQ(again.size(), 3u);
  EXPECT_EQ(again[0], line.substr(0, 255));
  EXPECT_EQ(again[1], std::string(2, 'b'));
  const auto checked = CheckReplaceScript(again, ReplaceWords, '>');
  ASSERT_FALSE(checked);
  EXPECT_EQ(checked.error().text, "syntaxe error in line 2");
}

TEST(SaveScriptFile, WritesAtMostTheLimitLessOneByteAndReplacesTheFile) {
  TempDir dir;
  WriteFile(dir / "s.txt", std::string(5000, 'z'));
  ASSERT_TRUE(SaveScriptFile(std::string(1000, 'q'), 1000, dir / "s.txt"));
  EXPECT_EQ(ReadFile(dir / "s.txt"), std::string(999, 'q'));
  EXPECT_FALSE(SaveScriptFile("q", 0, dir / "s.txt"));
}

}  // namespace
}  // namespace lyr::replace
