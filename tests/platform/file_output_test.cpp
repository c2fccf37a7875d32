// FileOutput: a file is replaced whole or not at all, and keeps or gets the right permissions.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dir_list.h"
#include "platform/file_output.h"

namespace {

std::string MakeTempDir() {
  std::string pattern = ::testing::TempDir() + "lyrfoXXXXXX";
  const char* dir = ::mkdtemp(pattern.data());
  return dir ? std::string(dir) + "/" : std::string();
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int EntryCount(const std::string& dir) {
  lyr::platform::DirListing listing(dir);
  lyr::platform::DirEntry e;
  int n = 0;
  while (listing.next(e))
    if (e.name != "." && e.name != "..") ++n;
  return n;
}

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(FileOutput, CommitReplacesTheTargetAndKeepsItsMode) {
  const std::string dir = MakeTempDir();
  const std::string target = dir + "a.txt";
  std::ofstream(target) << "old";
  ::chmod(target.c_str(), 0640);
  {
    lyr::platform::FileOutput out(target);
    ASSERT_TRUE(out.ok());
    EXPECT_TRUE(out.write(std::string("new\0bytes", 9)));
    EXPECT_EQ(Read(target), "old");  // nothing visible before the commit
    EXPECT_TRUE(out.commit());
  }
  EXPECT_EQ(Read(target), std::string("new\0bytes", 9));
  EXPECT_EQ(ModeOf(target), 0640u);
  EXPECT_EQ(EntryCount(dir), 1);  // no temporary left beside it
}

TEST(FileOutput, WithoutCommitTheTargetStaysAndTheTemporaryGoes) {
  const std::string dir = MakeTempDir();
  const std::string target = dir + "a.txt";
  std::ofstream(target) << "old";
  {
    lyr::platform::FileOutput out(target);
    ASSERT_TRUE(out.ok());
    out.write("half");
  }
  EXPECT_EQ(Read(target), "old");
  EXPECT_EQ(EntryCount(dir), 1);
}

TEST(FileOutput, ANewFileGetsTheModeOfAnyNewFile) {
  const std::string dir = MakeTempDir();
  const mode_t mask = ::umask(0);
  ::umask(mask);
  {
    lyr::platform::FileOutput out(dir + "new.txt");
    ASSERT_TRUE(out.ok());
    out.write("x");
    EXPECT_TRUE(out.commit());
  }
  EXPECT_EQ(ModeOf(dir + "new.txt"), 0666u & ~mask);
}

TEST(FileOutput, AMissingDirectoryIsNotOk) {
  lyr::platform::FileOutput out(MakeTempDir() + "no/such/dir/a.txt");
  EXPECT_FALSE(out.ok());
  EXPECT_FALSE(out.commit());
}

// Bytes written before and after the stream is asked for land in their order.
TEST(FileOutput, DirectWritesAndTheStreamKeepTheirOrder) {
  const std::string dir = MakeTempDir();
  lyr::platform::FileOutput out;
  ASSERT_TRUE(out.open(dir + "a.txt"));
  EXPECT_FALSE(out.open(dir + "b.txt"));  // one target an output
  EXPECT_TRUE(out.write("one "));
  std::fputs("two ", out.stream());
  EXPECT_TRUE(out.write("three"));
  EXPECT_TRUE(out.commit());
  EXPECT_EQ(Read(dir + "a.txt"), "one two three");
  EXPECT_EQ(EntryCount(dir), 1);
}

TEST(FileOutput, ATooLongTargetIsRefusedAndNothingIsMade) {
  const std::string dir = MakeTempDir();
  lyr::platform::FileOutput out(dir + std::string(lyr::platform::FileOutput::kMaxPath, 'x'));
  EXPECT_FALSE(out.ok());
  EXPECT_FALSE(out.write("x"));
  EXPECT_FALSE(out.commit());
  EXPECT_EQ(EntryCount(dir), 0);
}

}  // namespace
