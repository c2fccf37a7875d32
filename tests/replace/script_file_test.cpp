// Script files: loading in 255-byte chunks into the box, saving its text unchanged.
#include "replace/script_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replace/memory_script_box.h"
#include "replace/script.h"
#include "replace/support/replace_fixture.h"

namespace lyr::replace {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

std::vector<std::string> Lines(const ui::ScriptBox& box) {
  std::vector<std::string> lines;
  for (int i = 0; i < box.lineCount(); ++i) lines.push_back(box.line(i));
  return lines;
}

TEST(LoadScriptFile, CutsLongLinesIntoChunksAndDropsTrailingControlBytes) {
  TempDir dir;
  const std::string a300(300, 'a');
  WriteFile(dir / "s.txt", a300 + "\nx>y\t \t\r\n\n\xe9>\x80\x01\x02\nlast");
  MemoryScriptBox box("old text");
  LoadScriptFile(dir / "s.txt", box);
  const std::vector<std::string> want = {a300.substr(0, 255), a300.substr(255), "x>y\t ", "",
                                         "\xe9>\x80",         "last",           ""};
  EXPECT_EQ(Lines(box), want);
  EXPECT_EQ(box.text().substr(0, 258), a300.substr(0, 255) + "\r\r\n");
}

TEST(LoadScriptFile, ChangesNothingWhenTheFileIsMissingOrTheBoxTooSmall) {
  TempDir dir;
  WriteFile(dir / "s.txt", "a>b\n");
  MemoryScriptBox small("keep", 256);
  LoadScriptFile(dir / "s.txt", small);
  EXPECT_EQ(small.text(), "keep");
  MemoryScriptBox box("keep");
  LoadScriptFile(dir / "missing.txt", box);
  EXPECT_EQ(box.text(), "keep");
}

TEST(LoadScriptFile, StopsOnceTheTextPassesTheLimitLessRoomForAChunk) {
  TempDir dir;
  std::string file;
  for (int i = 0; i < 100; ++i) file += "line" + std::to_string(i) + ">x\n";
  WriteFile(dir / "s.txt", file);
  // Limit 300: chunks are read while the text holds at most 41 bytes.
  MemoryScriptBox box({}, 300);
  LoadScriptFile(dir / "s.txt", box);
  const std::vector<std::string> want = {"line0>x", "line1>x", "line2>x", "line3>x", "line4>x", ""};
  EXPECT_EQ(Lines(box), want);
}

TEST(SaveScriptFile, WritesTheTextUnchangedAndLoadingGivesTheLinesBack) {
  TempDir dir;
  const std::vector<std::string> lines = {"a>b", "", "  spaced > out ", "\xe9t\xe9>summer"};
  MemoryScriptBox box = MemoryScriptBox::FromLines(lines);
  ASSERT_TRUE(SaveScriptFile(box, dir / "s.txt"));
  EXPECT_EQ(ReadFile(dir / "s.txt"), box.text());
  MemoryScriptBox again;
  LoadScriptFile(dir / "s.txt", again);
  std::vector<std::string> want = lines;
  want.push_back("");  // every loaded chunk is followed by a line break
  EXPECT_EQ(Lines(again), want);
}

TEST(SaveScriptFile, ALineOver255BytesComesBackAsTwoAndTheSecondIsFaulty) {
  TempDir dir;
  const std::string line = std::string(128, 'a') + ">" + std::string(128, 'b');
  MemoryScriptBox box(line);
  testing::RecordingSink owner;
  ASSERT_EQ(CheckReplaceScript(box, ReplaceWords, '>', owner), 1u);
  ASSERT_TRUE(SaveScriptFile(box, dir / "s.txt"));
  MemoryScriptBox again;
  LoadScriptFile(dir / "s.txt", again);
  ASSERT_EQ(again.lineCount(), 3);
  EXPECT_EQ(again.line(0), line.substr(0, 255));
  EXPECT_EQ(again.line(1), std::string(2, 'b'));
  EXPECT_EQ(CheckReplaceScript(again, ReplaceWords, '>', owner), 0u);
  EXPECT_EQ(owner.events.back(), "box: Replace ERROR: syntaxe error in line 2");
}

TEST(SaveScriptFile, WritesAtMostTheLimitLessOneByteAndReplacesTheFile) {
  TempDir dir;
  WriteFile(dir / "s.txt", std::string(5000, 'z'));
  MemoryScriptBox box(std::string(600, 'q'), 1000);
  box.setText(std::string(1200, 'q'));  // the box itself keeps 1000
  ASSERT_TRUE(SaveScriptFile(box, dir / "s.txt"));
  EXPECT_EQ(ReadFile(dir / "s.txt"), std::string(999, 'q'));
}

}  // namespace
}  // namespace lyr::replace
