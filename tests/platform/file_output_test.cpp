// FileOutput: a file is replaced whole or not at all, and keeps or gets the right permissions.
#include "platform/file_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/dir_list.h"
#include "support/temp_dir.h"

namespace {

using lyr::testing::ReadFile;
using lyr::testing::TempDir;

// Tests FileOutput on real files in temporary directories. An output is opened on a target, takes
// bytes through write or its stream, and replaces the target only at commit; ended without one, it
// leaves the old content. An identity given to expect makes commit refuse a target that has
// changed since, and keepBackup names the place where the old file survives. The helpers count
// directory entries without the two dot entries, read permission bits and take a file's identity.
// Renaming, removing and clearing leftovers are checked by their return values and by what remains
// on disk.
int EntryCount(const std::string& dir) {
  lyr::platform::DirListing listing(dir);
  lyr::platform::DirEntry e;
  int n = 0;
  while (listing.next(e))
    if (e.name != "." && e.name != "..") ++n;
  return n;
}

// The mask drops the file type and keeps the permission, set-id and sticky bits. A failed stat
// gives 0, which can't pass for an expected 0640.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(FileOutput, CommitReplacesTheTargetAndKeepsItsMode) {
  const TempDir dir;
  const std::string target = dir / "a.txt";
  std::ofstream(target) << "old";
  ::chmod(target.c_str(), 0640);
  {
    lyr::platform::FileOutput out(target);
    ASSERT_TRUE(out.ok());
    // The explicit length 9 carries the NUL in the middle (3 + 1 + 5 bytes); a string made from
    // the bare literal would end after "new".
    EXPECT_TRUE(out.write(std::string("new\0bytes", 9)));
    EXPECT_EQ(ReadFile(target), "old");  // nothing visible before the commit
    EXPECT_TRUE(out.commit());
  }
  EXPECT_EQ(ReadFile(target), std::string("new\0bytes", 9));
  EXPECT_EQ(ModeOf(target), 0640u);
  EXPECT_EQ(EntryCount(dir.path()), 1);  // no temporary left beside it
}

TEST(FileOutput, WithoutCommitTheTargetStaysAndTheTemporaryGoes) {
  const TempDir dir;
  const std::string target = dir / "a.txt";
  std::ofstream(target) << "old";
  {
    // The inner scope destroys the output before the checks, so its destructor has to discard the
    // half-written content.
    lyr::platform::FileOutput out(target);
    ASSERT_TRUE(out.ok());
    out.write("half");
  }
  EXPECT_EQ(ReadFile(target), "old");
  EXPECT_EQ(EntryCount(dir.path()), 1);
}

TEST(FileOutput, ANewFileGetsTheModeOfAnyNewFile) {
  const TempDir dir;
  // The mask can only be read by setting it, so it is put back at once. With a mask of 022 the new
  // file must get 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  {
    lyr::platform::FileOutput out(dir / "new.txt");
    ASSERT_TRUE(out.ok());
    out.write("x");
    EXPECT_TRUE(out.commit());
  }
  EXPECT_EQ(ModeOf(dir / "new.txt"), 0666u & ~mask);
}

TEST(FileOutput, AMissingDirectoryIsNotOk) {
  const TempDir dir;
  lyr::platform::FileOutput out(dir / "no/such/dir/a.txt");
  EXPECT_FALSE(out.ok());
  // A commit on an output that never opened fails as well, and the reason from the opening is
  // still there afterwards.
  EXPECT_FALSE(out.commit());
  EXPECT_EQ(out.error(), std::errc::no_such_file_or_directory);
}

TEST(FileOutput, ACommitThatCantMoveTheTemporarySaysWhyAndLeavesTheTarget) {
  const TempDir dir;
  const std::string target = dir / "a.txt";
  lyr::platform::FileOutput out(target);
  ASSERT_TRUE(out.write("new"));
  EXPECT_FALSE(out.error());
  // A directory that took the target's name meanwhile can't be replaced by a file.
  ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
  std::ofstream(dir / "a.txt/inside") << "kept";
  EXPECT_FALSE(out.commit());
  EXPECT_EQ(out.error(), std::errc::is_a_directory);
  EXPECT_EQ(ReadFile(dir / "a.txt/inside"), "kept");
  // The output is still alive here, so the failed commit itself must have removed the temporary,
  // not the destructor.
  EXPECT_EQ(lyr::testing::ListDir(dir.path()), std::vector<std::string>{"a.txt"});
}

TEST(RenameAndRemove, SayWhyTheyFailed) {
  const TempDir dir;
  std::ofstream(dir / "a") << "A";
  ASSERT_EQ(::mkdir((dir / "d").c_str(), 0755), 0);
  using lyr::platform::RemoveFile;
  using lyr::platform::RenameFile;
  EXPECT_EQ(RenameFile(dir / "a", dir / "b"), std::error_code());
  EXPECT_EQ(ReadFile(dir / "b"), "A");
  // The first rename already moved a away, so the source is what is missing here.
  EXPECT_EQ(RenameFile(dir / "a", dir / "c"), std::errc::no_such_file_or_directory);
  EXPECT_EQ(RenameFile(dir / "b", dir / "d"), std::errc::is_a_directory);
  EXPECT_EQ(RemoveFile(dir / "b"), std::error_code());
  EXPECT_EQ(RemoveFile(dir / "b"), std::error_code());  // a missing file counts as removed
  EXPECT_EQ(RemoveFile(dir / "d"), std::errc::is_a_directory);
}

// Bytes written before and after the stream is asked for land in their order.
TEST(FileOutput, DirectWritesAndTheStreamKeepTheirOrder) {
  const TempDir dir;
  lyr::platform::FileOutput out;
  ASSERT_TRUE(out.open(dir / "a.txt"));
  // The refused open must not disturb the first target: the writes below still reach a.txt, and
  // the final count of 1 shows that b.txt was not made.
  EXPECT_FALSE(out.open(dir / "b.txt"));  // one target an output
  EXPECT_TRUE(out.write("one "));
  // These bytes may sit in the stream's buffer, so a write that passed it by would put "three"
  // ahead of "two".
  std::fputs("two ", out.stream());
  EXPECT_TRUE(out.write("three"));
  EXPECT_TRUE(out.commit());
  EXPECT_EQ(ReadFile(dir / "a.txt"), "one two three");
  EXPECT_EQ(EntryCount(dir.path()), 1);
}

TEST(FileOutput, ATooLongTargetIsRefusedAndNothingIsMade) {
  const TempDir dir;
  // The file name alone has kMaxPath characters, so with the directory in front the path is over
  // that length wherever the temporary directory lies.
  lyr::platform::FileOutput out(dir / std::string(lyr::platform::FileOutput::kMaxPath, 'x'));
  EXPECT_FALSE(out.ok());
  EXPECT_FALSE(out.write("x"));
  EXPECT_FALSE(out.commit());
  EXPECT_EQ(out.error(), std::errc::filename_too_long);
  EXPECT_EQ(EntryCount(dir.path()), 0);
}

}  // namespace

namespace {

using lyr::platform::FileIdentity;
using lyr::platform::FileOutput;
using lyr::platform::MakeError;
using lyr::platform::RewriteError;

FileIdentity IdentityOf(const std::string& path) {
  FileIdentity identity;
  const int fd = ::open(path.c_str(), O_RDONLY);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
  // function that returns one.
  EXPECT_TRUE(lyr::platform::IdentifyFile(fd, identity));
  ::close(fd);
  return identity;
}

// While an output is open nothing new is seen beside the target (where the file system has
// unnamed files), and nothing is left after a commit or a discard.
TEST(FileOutput, TheTemporaryHasNoNameWhileItIsWritten) {
  const TempDir dir;
  std::ofstream(dir / "a.txt") << "old";
  {
    FileOutput out(dir / "a.txt");
    ASSERT_TRUE(out.write("new"));
    // Opening an unnamed file here tells whether the file system supports them, which decides the
    // count: 1 for the target alone, 2 where the temporary needs a name.
    const int probe = ::open(dir.path().c_str(), O_TMPFILE | O_RDWR, 0600);
    if (probe >= 0) {
      ::close(probe);
      EXPECT_EQ(EntryCount(dir.path()), 1);
    } else {
      std::printf("no unnamed temporary files on this file system\n");
      EXPECT_EQ(EntryCount(dir.path()), 2);
    }
  }
  EXPECT_EQ(lyr::testing::ListDir(dir.path()), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(ReadFile(dir / "a.txt"), "old");
}

// The temporary is named for its move alone: while the journal's record is made durable (a sync
// that may take long, and that a kill may interrupt), nothing but the target and its older
// backup lies beside it; after the commit, the new file and the backup.
TEST(FileOutput, TheTemporaryIsNamedOnlyForItsMove) {
  const TempDir dir;
  const int probe = ::open(dir.path().c_str(), O_TMPFILE | O_RDWR, 0600);
  if (probe < 0) GTEST_SKIP() << "no unnamed temporary files on this file system";
  ::close(probe);
  struct Listing : lyr::platform::CommitJournal {
    std::error_code recordCommit(const lyr::platform::CommitTarget&, int,
                                 uint64_t& entry) override {
      entry = 1;
      return {};
    }
    std::error_code syncRecords() override {
      seen = lyr::testing::ListDir(directory);
      return {};
    }
    void committed(uint64_t, bool moved) override { this->moved = moved; }
    std::string directory;
    std::vector<std::string> seen;
    bool moved = false;
  } journal;
  journal.directory = dir.path();
  std::ofstream(dir / "a.txt") << "old";
  std::ofstream(dir / "a.txt.bak") << "older";
  FileOutput out(dir / "a.txt");
  out.journal(&journal);
  ASSERT_TRUE(out.keepBackup(dir / "a.txt.bak"));
  ASSERT_TRUE(out.write("new"));
  ASSERT_TRUE(out.commit()) << out.error().message();
  EXPECT_TRUE(journal.moved);
  EXPECT_EQ(journal.seen, (std::vector<std::string>{"a.txt", "a.txt.bak"}));
  EXPECT_EQ(lyr::testing::ListDir(dir.path()), (std::vector<std::string>{"a.txt", "a.txt.bak"}));
  EXPECT_EQ(ReadFile(dir / "a.txt") + " " + ReadFile(dir / "a.txt.bak"), "new old");
}

// The commit moves the new content in only while the target is still the file that was read.
TEST(FileOutput, ATargetThatChangedSinceItWasReadIsLeftAlone) {
  struct Case {
    const char* name;
    void (*change)(const std::string& target);
  };
  const Case cases[] = {
      {"bytes added", [](const std::string& t) { std::ofstream(t, std::ios::app) << "more"; }},
      {"replaced by another file",
       [](const std::string& t) {
         // The new file holds the same three bytes as the old one, so comparing content or size
         // would not notice the swap.
         std::ofstream(t + ".other") << "old";
         ::rename((t + ".other").c_str(), t.c_str());
       }},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    const std::string target = dir / "a.txt";
    std::ofstream(target) << "old";
    std::ofstream(dir / "a.txt.bak") << "older";
    FileOutput out(target);
    // The identity has to be taken before the change below; taken after it, it would describe the
    // changed file.
    out.expect(IdentityOf(target));
    ASSERT_TRUE(out.keepBackup(dir / "a.txt.bak"));
    ASSERT_TRUE(out.write("new"));
    c.change(target);
    // Read after the change, because the refused commit must keep what is there now: "oldmore" in
    // the first case, "old" in the second.
    const std::string now = ReadFile(target);
    EXPECT_FALSE(out.commit()) << c.name;
    EXPECT_EQ(out.error(), MakeError(RewriteError::Changed)) << c.name;
    EXPECT_EQ(ReadFile(target), now) << c.name;
    EXPECT_EQ(ReadFile(dir / "a.txt.bak"), "older") << c.name;
    EXPECT_EQ(lyr::testing::ListDir(dir.path()), (std::vector<std::string>{"a.txt", "a.txt.bak"}))
        << c.name;
  }
}

// The backup is the old file itself (a hard link): its content, mode and dates; the new file
// takes the old one's place.
TEST(FileOutput, TheBackupIsTheOldFile) {
  const TempDir dir;
  const std::string target = dir / "a.txt";
  std::ofstream(target) << "old";
  ::chmod(target.c_str(), 0640);
  const FileIdentity before = IdentityOf(target);
  FileOutput out(target);
  out.expect(before);
  ASSERT_TRUE(out.keepBackup(dir / "a.txt.bak"));
  ASSERT_TRUE(out.write("new"));
  ASSERT_TRUE(out.commit()) << out.error().message();
  EXPECT_EQ(ReadFile(target), "new");
  EXPECT_EQ(ReadFile(dir / "a.txt.bak"), "old");
  // The same inode proves a link and not a copy. The new content is in another file, which has to
  // be given mode 0640 itself.
  EXPECT_EQ(IdentityOf(dir / "a.txt.bak").inode, before.inode);
  EXPECT_EQ(ModeOf(target), 0640u);
  EXPECT_EQ(ModeOf(dir / "a.txt.bak"), 0640u);
}

TEST(RemoveLeftover, RemovesOnlyUnlockedTemporaries) {
  const TempDir dir;
  for (const char* name : {"a.txt.lyrtmpAbC123", "b.txt.lyrtmpXyZ789", "c.bak.lyrtmp", "d.txt"})
    std::ofstream(dir / name) << "x";
  // A flock lock belongs to this open of the file, so it also stands against another open in the
  // same process. It lasts until held is closed, which must come after the calls.
  const int held = ::open((dir / "b.txt.lyrtmpXyZ789").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  using lyr::platform::RemoveLeftover;
  EXPECT_TRUE(RemoveLeftover(dir / "a.txt.lyrtmpAbC123"));
  // True does not mean that the file is gone: this locked one gives true and is still listed
  // below.
  EXPECT_TRUE(RemoveLeftover(dir / "b.txt.lyrtmpXyZ789"));
  EXPECT_TRUE(RemoveLeftover(dir / "c.bak.lyrtmp"));
  EXPECT_FALSE(RemoveLeftover(dir / "d.txt"));
  ::close(held);
  EXPECT_EQ(lyr::testing::ListDir(dir.path()),
            (std::vector<std::string>{"b.txt.lyrtmpXyZ789", "d.txt"}));
  // Two characters after .lyrtmp are too few for a temporary's name, while the six of 123456 are
  // accepted.
  EXPECT_FALSE(lyr::platform::IsTemporaryName("a.txt.lyrtmpAB"));
  EXPECT_TRUE(lyr::platform::IsTemporaryName("a.lyrtmp123456"));
}

}  // namespace
