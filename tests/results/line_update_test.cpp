// Rewriting edited lines of real files in a temporary directory.
#include "results/line_update.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace lyr::results {
namespace {

namespace fs = std::filesystem;
using lyr::testing::ReadFile;

class LineUpdate : public ::testing::Test {
 protected:
  std::size_t FileCount() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_.path()), {}));
  }
  lyr::testing::TempDir dir_;
};

TEST_F(LineUpdate, ReplacesOnlyTheNumberedLinesAndKeepsLineEnds) {
  struct Case {
    const char* name;
    std::string before;
    std::vector<LineEdit> edits;
    std::string after;
    std::size_t applied;
  };
  const Case cases[] = {
      {"lf", "one\ntwo\nthree\n", {{2, "TWO"}}, "one\nTWO\nthree\n", 1},
      {"crlf", "one\r\ntwo\r\nthree\r\n", {{1, "ONE"}, {3, "THREE"}}, "ONE\r\ntwo\r\nTHREE\r\n", 2},
      {"mixed", "a\r\nb\nc\r\n", {{2, "B"}}, "a\r\nB\nc\r\n", 1},
      // A replaced last line without a line end gets the file's.
      {"last", "a\r\nb", {{2, "B"}}, "a\r\nB\r\n", 1},
      // Edits past the end stay unapplied, and so does any edit after one out of order.
      {"past_end", "a\nb\n", {{2, "B"}, {5, "E"}}, "a\nB\n", 1},
      {"out_of_order", "a\nb\nc\n", {{3, "C"}, {1, "A"}}, "a\nb\nC\n", 1},
      // Bytes of other lines, NUL and invalid UTF-8 included, are copied unchanged; so is the
      // invalid UTF-8 of an edit.
      {"bytes",
       std::string("x\0y\n\xff\xfe\nz\n", 9),
       {{3, "caf\xe9"}},
       std::string("x\0y\n\xff\xfe\ncaf\xe9\n", 12),
       1},
      // Trailing control bytes of the old line go with it: the edit is the whole line.
      {"trailing", "a\t \t\nb\n", {{1, "A"}}, "A\nb\n", 1},
  };
  for (const Case& c : cases) {
    const std::string path = dir_.write(c.name, c.before);
    std::size_t applied = 99;
    EXPECT_EQ(RewriteFileLines(path, c.edits, false, &applied), kLineUpdateWritten) << c.name;
    EXPECT_EQ(ReadFile(path), c.after) << c.name;
    EXPECT_EQ(applied, c.applied) << c.name;
    EXPECT_FALSE(fs::exists(BackupName(path))) << c.name;
  }
}

TEST_F(LineUpdate, LinesOfAnyLengthAreWholeLines) {
  // Lines across the blocks the file is read by: every byte is copied or replaced, none cut.
  const std::string big(3000000, 'x');
  const std::string block(64 * 1024 - 1,
                          'b');  // its \r ends the first block, its \n starts the next
  struct Case {
    const char* name;
    std::string before;
    std::vector<LineEdit> edits;
    std::string after;
  };
  const Case cases[] = {
      {"after_long",
       std::string(1500, 'x') + "\nsecond\n",
       {{2, "SECOND"}},
       std::string(1500, 'x') + "\nSECOND\n"},
      {"long_kept", "a\n" + big + "\nc\n", {{1, "A"}, {3, "C"}}, "A\n" + big + "\nC\n"},
      {"long_replaced", "a\n" + big + "\r\nc", {{2, "B"}}, "a\nB\r\nc"},
      {"long_last", "a\r\n" + big, {{2, "B"}}, "a\r\nB\r\n"},
      {"cr_at_block_end", block + "\r\nnext\n", {{1, "ONE"}}, "ONE\r\nnext\n"},
      {"cr_only", "a\rb\rc\r\nd\n", {{2, "D"}}, "a\rb\rc\r\nD\n"},
      {"zero_bytes", std::string("a\0b\nc\0\n", 7), {{2, "C"}}, std::string("a\0b\nC\n", 6)},
  };
  for (const Case& c : cases) {
    const std::string path = dir_.write(c.name, c.before);
    std::size_t applied = 0;
    ASSERT_EQ(RewriteFileLines(path, c.edits, true, &applied), kLineUpdateWritten) << c.name;
    EXPECT_TRUE(ReadFile(path) == c.after) << c.name;
    EXPECT_EQ(applied, c.edits.size()) << c.name;
    EXPECT_TRUE(ReadFile(BackupName(path)) == c.before) << c.name;
  }
}

TEST_F(LineUpdate, LineNumbersBeyondSixteenBits) {
  std::string text;
  for (int i = 1; i <= 70001; ++i) text += std::to_string(i) + "\n";
  const std::string path = dir_.write("big.txt", text);
  ASSERT_EQ(RewriteFileLines(path, {{70000, "edited"}}, false, nullptr), kLineUpdateWritten);
  const std::string after = ReadFile(path);
  EXPECT_NE(after.find("\n69999\nedited\n70001\n"), std::string::npos);
  EXPECT_EQ(after.find("\n4464\n"), text.find("\n4464\n"));  // 70000 mod 65536 left alone
}

TEST_F(LineUpdate, BackupHoldsThePreviousContentOnlyWhenKept) {
  const std::string path = dir_.write("f.txt", "old\n");
  ::chmod(path.c_str(), 0640);
  dir_.write("f.txt.bak", "an older copy\n");

  ASSERT_EQ(RewriteFileLines(path, {{1, "new"}}, true, nullptr), kLineUpdateWritten);
  EXPECT_EQ(ReadFile(path), "new\n");
  EXPECT_EQ(ReadFile(BackupName(path)), "old\n");
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_EQ(::stat(BackupName(path).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  ASSERT_EQ(RewriteFileLines(path, {{1, "newer"}}, false, nullptr), kLineUpdateWritten);
  EXPECT_EQ(ReadFile(path), "newer\n");
  EXPECT_FALSE(fs::exists(BackupName(path)));
  EXPECT_EQ(FileCount(), 1u);  // no temporary left beside it
}

TEST_F(LineUpdate, FailureLeavesTheFileUnderItsOwnName) {
  EXPECT_EQ(RewriteFileLines(dir_ / "missing", {{1, "x"}}, true, nullptr), kLineUpdateCantRead);
  EXPECT_EQ(RewriteFileLines(dir_.path(), {{1, "x"}}, true, nullptr), kLineUpdateCantRead);

  // A readable file in a directory that takes no new file (whatever the rights of the test).
  if (fs::is_regular_file("/proc/version")) {
    const std::string before = ReadFile("/proc/version");
    EXPECT_EQ(RewriteFileLines("/proc/version", {{1, "x"}}, false, nullptr), kLineUpdateCantWrite);
    EXPECT_EQ(ReadFile("/proc/version"), before);
  }
}

TEST_F(LineUpdate, DirectoryWithoutWriteRightsLeavesTheFileAlone) {
  // The directory refuses new files: neither the rewrite nor the ".bak" copy can be made.
  const std::string path = dir_.write("kept.txt", "keep me\n");
  fs::permissions(dir_.path(), fs::perms::owner_read | fs::perms::owner_exec);
  if (::access(dir_.path().c_str(), W_OK) == 0)
    GTEST_SKIP() << "running with rights that ignore modes";
  std::size_t applied = 7;
  EXPECT_NE(RewriteFileLines(path, {{1, "lost?"}}, true, &applied), kLineUpdateWritten);
  EXPECT_NE(RewriteFileLines(path, {{1, "lost?"}}, false, &applied), kLineUpdateWritten);
  EXPECT_EQ(applied, 0u);
  fs::permissions(dir_.path(), fs::perms::owner_all);
  EXPECT_EQ(ReadFile(path), "keep me\n");
  EXPECT_FALSE(fs::exists(BackupName(path)));
  EXPECT_EQ(FileCount(), 1u);
}

TEST_F(LineUpdate, BackupNameThatCannotBeReplacedLeavesTheFileAlone) {
  const std::string path = dir_.write("g.txt", "old\n");
  fs::create_directory(BackupName(path));  // a directory cannot be replaced by the copy
  EXPECT_EQ(RewriteFileLines(path, {{1, "new"}}, true, nullptr), kLineUpdateCantBackup);
  EXPECT_EQ(ReadFile(path), "old\n");
  EXPECT_TRUE(fs::is_directory(BackupName(path)));
}

}  // namespace
}  // namespace lyr::results
