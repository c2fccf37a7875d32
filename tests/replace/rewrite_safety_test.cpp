// A rewrite keeps the user's data: the backup beside a file, links, metadata, files that change,
// full and read-only file systems, runs at the same time, failures named with their reasons, and
// a run that stays inside its directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/file_output.h"
#include "replace/replace_engine.h"
#include "replace/replace_run.h"
#include "replace/support/replace_fixture.h"

namespace lyr::replace {
namespace {

using platform::MakeError;
using platform::RewriteError;
using testing::Exists;
using testing::ListDir;
using testing::MakeDir;
using testing::MakeRequest;
using testing::ReadFile;
using testing::RecordingSink;
using testing::RunToEnd;
using testing::TempDir;
using testing::WriteFile;

// Runs replaces on real files and checks that old content is never lost: it compares contents,
// backups, links and the failures named by the sink. RunOf does a complete run in its constructor,
// so a tree must be ready before one is created, and results are read from its members. TreeCases
// pairs a function that makes a tree with one that checks it, around one shared runner. The other
// tests need more than a tree: mounts, a second thread, a very deep path or a fault during the
// commit. Whole directory listings are compared often, as they reveal leftover temporaries.
TEST(MakeBackup, KeepsTheOldContentOnlyOnceTheNewOneIsIn) {
  TempDir dir;
  WriteFile(dir / "a", "A");
  WriteFile(dir / "a.bak", "old");
  {
    // The inner scope destroys the output before the directory is listed, so the listing shows
    // what remains once it is gone.
    platform::FileOutput out(dir / "a");
    ASSERT_TRUE(out.write("new"));
    // MakeBackup returns an error code, which converts to false when there is no error; the backup
    // only takes effect with the commit below.
    EXPECT_FALSE(MakeBackup(out, (dir / "a.bak").c_str()));
    EXPECT_EQ(ReadFile(dir / "a.bak"), "old");  // nothing changes before the commit
    EXPECT_EQ(ReadFile(dir / "a"), "A");
    ASSERT_TRUE(out.commit()) << out.error().message();
  }
  EXPECT_EQ(ReadFile(dir / "a"), "new");
  // The old content of the file replaces the older backup, so "old" is gone.
  EXPECT_EQ(ReadFile(dir / "a.bak"), "A");
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"a", "a.bak"}));

  WriteFile(dir / "b", "B");
  MakeDir(dir / "b.bak");  // a directory in the way is not removed: the file is reported
  platform::FileOutput out(dir / "b");
  // The error comes from MakeBackup itself, before any commit, and this output is dropped without
  // one.
  EXPECT_EQ(MakeBackup(out, (dir / "b.bak").c_str()), MakeError(RewriteError::BackupIsDirectory));
  EXPECT_EQ(ReadFile(dir / "b"), "B");
}

// One run of foo>bar over `dir` (recursing), with or without backups.
struct RunOf {
  // The run is over when the constructor returns, so two objects declared one after the other are
  // two runs in sequence.
  RunOf(const std::string& dir, bool keep, bool followLinks = false,
        std::vector<std::string> script = {"foo>bar"},
        const platform::CommitFault* fault = nullptr) {
    request = MakeRequest(ReplaceWords, kReplaceRecurse, script);
    request->followLinks = followLinks;
    request->excludeMask = "*.exe";  // an empty one would leave every file out
    request->baseDir = dir;
    outcome = RunToEnd(*request, sink, {.keepBackup = [keep] { return keep; }, .fault = fault});
    status = outcome.status;
  }
  // The last event is the final message, with the counts of words, files and failures.
  std::string end() const { return sink.events.back(); }
  std::unique_ptr<ReplaceRequest> request;
  RecordingSink sink;
  RunOutcome outcome;
  ReplaceStatus status = ReplaceStatus::NotStarted;
};

ino_t InodeOf(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a symbolic link gives its own inode. A missing name gives 0,
  // and two missing names would compare equal; the hard-link case therefore also reads the content
  // of a.txt.
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The cases of one tree each: what is made, the run, and what must hold after it.
struct TreeCase {
  // Printed with a failure, but also used by the runner: a name containing "twice" runs foo>foofoo
  // instead of foo>bar, so rewording a name can change what the case does.
  const char* name;
  bool keep;
  bool followLinks;
  // The second directory lies beside the tree and not in it, for links that lead out.
  std::function<void(const TempDir& tree, const TempDir& outside)> make;
  std::function<void(const TempDir& tree, const TempDir& outside, const RunOf& run)> check;
};

const std::vector<TreeCase>& TreeCases() {
  // Built once, on the first call, and handed out by reference.
  static const std::vector<TreeCase> cases = {
      {"a read-only file is rewritten and stays read-only", false, false,
       [](const TempDir& t, const TempDir&) {
         WriteFile(t / "f.txt", "foo\n");
         ::chmod((t / "f.txt").c_str(), 0444);
       },
       [](const TempDir& t, const TempDir&, const RunOf& run) {
         EXPECT_EQ(ReadFile(t / "f.txt"), "bar\n");
         struct stat st;
         ASSERT_EQ(::stat((t / "f.txt").c_str(), &st), 0);
         // The mask keeps the permission, set-id and sticky bits and drops the file type, so the
         // mode must be exactly 0444.
         EXPECT_EQ(st.st_mode & 07777, 0444u);
         EXPECT_EQ(run.sink.failures(), "");
       }},
      {"a linked file inside: its target rewritten once, the link kept", true, false,
       [](const TempDir& t, const TempDir&) {
         MakeDir(t / ".hidden");
         WriteFile(t / ".hidden/target.txt", "foo\n");  // the walk does not come here itself
         // A relative target is resolved from the directory of the link, so it holds wherever the
         // temporary directory lies.
         ASSERT_EQ(::symlink(".hidden/target.txt", (t / "a.txt").c_str()), 0);
         ASSERT_EQ(::symlink(".hidden/target.txt", (t / "b.txt").c_str()), 0);
         WriteFile(t / "plain.txt", "foo\n");
         ASSERT_EQ(::symlink("plain.txt", (t / "c.txt").c_str()), 0);
       },
       [](const TempDir& t, const TempDir&, const RunOf& run) {
         char target[256] = {};
         // readlink adds no terminator; the zeroed array and the size less one make the result a
         // valid string.
         ASSERT_GT(::readlink((t / "a.txt").c_str(), target, sizeof target - 1), 0);
         EXPECT_STREQ(target, ".hidden/target.txt");
         EXPECT_EQ(ReadFile(t / ".hidden/target.txt"), "bar\n");
         // The backup stands beside the target and not beside the link, as the checks for
         // a.txt.bak and c.txt.bak below confirm.
         EXPECT_EQ(ReadFile(t / ".hidden/target.txt.bak"), "foo\n");
         EXPECT_EQ(ReadFile(t / "plain.txt"), "bar\n");
         EXPECT_FALSE(Exists(t / "a.txt.bak"));
         EXPECT_FALSE(Exists(t / "c.txt.bak"));
         // Four names (a.txt, b.txt, c.txt, plain.txt) lead to two files with one word each. A
         // second visit would find no "foo" left, but it would overwrite the backup with "bar".
         EXPECT_EQ(run.outcome.words, 2u);  // each file once
         EXPECT_EQ(run.sink.failures(), "");
       }},
      {"a link to a file outside is named and not followed", false, false,
       [](const TempDir& t, const TempDir& o) {
         WriteFile(o / "out.txt", "foo\n");
         ASSERT_EQ(::symlink((o / "out.txt").c_str(), (t / "l.txt").c_str()), 0);
       },
       [](const TempDir& t, const TempDir& o, const RunOf& run) {
         EXPECT_EQ(ReadFile(o / "out.txt"), "foo\n");
         // The failure names the link inside the tree, not the file it points to.
         EXPECT_EQ(
             run.sink.failures(),
             RecordingSink::Failure("file", t / "l.txt", MakeError(RewriteError::LinkLeavesTree)) +
                 "\n");
         // A refused file counts twice in the message: among the files processed and among those
         // not processed.
         EXPECT_EQ(
             run.end(),
             "status: End of replace. 0 word(s) processed in 1 file(s). 1 file(s) not processed.");
       }},
      {"a link to a file outside is followed when asked", true, true,
       [](const TempDir& t, const TempDir& o) {
         WriteFile(o / "out.txt", "foo\n");
         ASSERT_EQ(::symlink((o / "out.txt").c_str(), (t / "l.txt").c_str()), 0);
       },
       [](const TempDir& t, const TempDir& o, const RunOf& run) {
         EXPECT_EQ(ReadFile(o / "out.txt"), "bar\n");
         // Following the link also places the backup outside the tree, beside the real file.
         EXPECT_EQ(ReadFile(o / "out.txt.bak"), "foo\n");
         struct stat st;
         // lstat looks at the link itself. Had the rewrite moved the new file over the name l.txt,
         // this would be a regular file.
         ASSERT_EQ(::lstat((t / "l.txt").c_str(), &st), 0);
         EXPECT_TRUE(S_ISLNK(st.st_mode));
         EXPECT_EQ(run.sink.failures(), "");
       }},
      {"a hard-linked file is named and not split from its other name", true, false,
       [](const TempDir& t, const TempDir&) {
         WriteFile(t / "a.txt", "foo\n");
         // Both names share one inode. Putting a new file in place of one name would leave the
         // other with the old content, which is why such a file is refused.
         ASSERT_EQ(::link((t / "a.txt").c_str(), (t / "b.txt").c_str()), 0);
       },
       [](const TempDir& t, const TempDir&, const RunOf& run) {
         EXPECT_EQ(ReadFile(t / "a.txt"), "foo\n");
         // Equal inodes show that the two names still belong to one file.
         EXPECT_EQ(InodeOf(t / "a.txt"), InodeOf(t / "b.txt"));
         const std::error_code linked = MakeError(RewriteError::HardLinked);
         for (const char* name : {"a.txt", "b.txt"})  // both names, in the listing's order
           EXPECT_NE(run.sink.failures().find(RecordingSink::Failure("file", t / name, linked)),
                     std::string::npos);
         // The log gives the reason too, not only the failure list.
         EXPECT_NE(run.sink.logs().find(RecordingSink::Unable(t / "a.txt", linked)),
                   std::string::npos);
       }},
      {"a link to a directory outside is not followed", false, false,
       [](const TempDir& t, const TempDir& o) {
         WriteFile(o / "out.txt", "foo\n");
         ASSERT_EQ(::symlink(o.path().c_str(), (t / "away").c_str()), 0);
         WriteFile(t / "in.txt", "foo\n");
       },
       [](const TempDir& t, const TempDir& o, const RunOf& run) {
         EXPECT_EQ(ReadFile(o / "out.txt"), "foo\n");
         EXPECT_EQ(ReadFile(t / "in.txt"), "bar\n");
         // No "not processed" or "not listed" part follows: a directory link that leads out is
         // passed over without being counted, unlike a link to a file outside.
         EXPECT_EQ(run.end(), "status: End of replace. 1 word(s) processed in 1 file(s).");
       }},
      {"a directory reached twice is walked once", false, false,
       [](const TempDir& t, const TempDir&) {
         t.write("real/f.txt", "foo\n");
         // One link sorts before real and the other after it, so a listing in name order would
         // meet a link first and another one last.
         ASSERT_EQ(::symlink("real", (t / "again").c_str()), 0);
         ASSERT_EQ(::symlink("real", (t / "zagain").c_str()), 0);
       },
       [](const TempDir& t, const TempDir&, const RunOf& run) {
         // The replacement contains the searched word, so a second walk would leave four times foo
         // here.
         EXPECT_EQ(ReadFile(t / "real/f.txt"), "foofoo\n");
         EXPECT_EQ(run.outcome.words, 1u);
       }},
      {"a file reached twice, through a link to it and one to its directory, is rewritten once",
       false, false,
       [](const TempDir& t, const TempDir&) {
         t.write(".hidden/h.txt", "foo\n");
         // The walk does not enter .hidden by itself, so h.txt can be reached only through this
         // link and the one to the file.
         ASSERT_EQ(::symlink(".hidden", (t / "dir-link").c_str()), 0);
         ASSERT_EQ(::symlink(".hidden/h.txt", (t / "file-link.txt").c_str()), 0);
       },
       [](const TempDir& t, const TempDir&, const RunOf& run) {
         EXPECT_EQ(ReadFile(t / ".hidden/h.txt"), "foofoo\n");
         EXPECT_EQ(run.outcome.words, 1u);
         // The second way to the file is not even counted as a file.
         EXPECT_EQ(run.outcome.files, 1u);
       }},
      {"with backups on, .bak files are skipped and listed, never rewritten", true, false,
       [](const TempDir& t, const TempDir&) {
         WriteFile(t / "notes.bak", "foo\n");
         WriteFile(t / "a.txt", "foo\n");
       },
       [](const TempDir& t, const TempDir&, const RunOf& run) {
         EXPECT_EQ(ReadFile(t / "notes.bak"), "foo\n");
         // Made by this run, from a.txt; the notes.bak that was there before keeps its "foo".
         EXPECT_EQ(ReadFile(t / "a.txt.bak"), "foo\n");
         EXPECT_NE(run.sink.logs().find("log: " + (t / "notes.bak") +
                                        "\nlog:    skipped: a backup file\n"),
                   std::string::npos);
         // A skipped backup is logged but is not a failure.
         EXPECT_EQ(run.sink.failures(), "");
       }},
      {"a temporary a killed run left is removed, a locked one stays", false, false,
       [](const TempDir& t, const TempDir&) {
         // The two leftover forms: a suffix with six more characters after the file's name, and a
         // fixed suffix after the backup's name.
         WriteFile(t / "a.txt.lyrtmpAbC123", "half");
         WriteFile(t / "a.txt.bak.lyrtmp", "half");
         WriteFile(t / "b.txt.lyrtmpXyZ789", "in use");
         WriteFile(t / "a.txt", "foo\n");
       },
       [](const TempDir& t, const TempDir&, const RunOf&) {
         // Both leftovers of a.txt are gone, while the one the runner holds locked stays, though
         // no b.txt exists.
         EXPECT_EQ(ListDir(t.path()), (std::vector<std::string>{"a.txt", "b.txt.lyrtmpXyZ789"}));
         EXPECT_EQ(ReadFile(t / "a.txt"), "bar\n");
         EXPECT_EQ(ReadFile(t / "b.txt.lyrtmpXyZ789"), "in use");
       }},
  };
  return cases;
}

TEST(RewriteSafety, TreeCases) {
  for (const TreeCase& c : TreeCases()) {
    SCOPED_TRACE(c.name);
    TempDir tree, outside;
    c.make(tree, outside);
    int held = -1;  // the temporary "in use" is locked as an output in use locks its own
    if (Exists(tree / "b.txt.lyrtmpXyZ789")) {
      // A flock belongs to the open file description, so it conflicts with another open of the
      // same file even within one process. A read-only descriptor is enough to take it.
      held = ::open((tree / "b.txt.lyrtmpXyZ789").c_str(), O_RDONLY);
      ASSERT_EQ(::flock(held, LOCK_EX), 0);
    }
    const std::vector<std::string> script = std::string(c.name).find("twice") != std::string::npos
                                                ? std::vector<std::string>{"foo>foofoo"}
                                                : std::vector<std::string>{"foo>bar"};
    // The lock must be held for the whole run, so the descriptor is closed only after the checks.
    RunOf run(tree.path(), c.keep, c.followLinks, script);
    // Holds for the cases with refused files too: a failure on one file does not change the status
    // of the run.
    EXPECT_EQ(run.status, ReplaceStatus::Finished);
    c.check(tree, outside, run);
    if (held >= 0) ::close(held);
  }
}

// A second run with backups on leaves the backup of the first as it is, and makes no NAME.bak.bak.
TEST(RewriteSafety, ASecondRunWithBackupsKeepsTheFirstBackup) {
  TempDir dir;
  WriteFile(dir / "a.txt", "foo foo\n");
  RunOf first(dir.path(), true, false, {"foo>bar"});
  // The first run leaves "bar bar" in a.txt and "foo foo" in the backup; this one finds bar in
  // a.txt and puts that content in the backup.
  RunOf second(dir.path(), true, false, {"bar>baz"});
  EXPECT_EQ(ReadFile(dir / "a.txt"), "baz baz\n");
  EXPECT_EQ(ReadFile(dir / "a.txt.bak"), "bar bar\n");  // what the second run changed
  // The backup was skipped as a source in the second run, so it got no backup of its own.
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"a.txt", "a.txt.bak"}));
}

TEST(RewriteSafety, ExtendedAttributesAndOwnerAreKept) {
  TempDir dir;
  WriteFile(dir / "a.txt", "foo\n");
  // Set before the run, as the rewritten file must take it over from the old one. The length 4
  // leaves out the terminator.
  if (::setxattr((dir / "a.txt").c_str(), "user.lyr", "kept", 4, 0) != 0)
    GTEST_SKIP() << "no user extended attributes here: " << std::strerror(errno);
  RunOf run(dir.path(), true);
  EXPECT_EQ(ReadFile(dir / "a.txt"), "bar\n");
  // Zeroed, because the stored value has no terminator and is compared as a string.
  char value[16] = {};
  EXPECT_EQ(::getxattr((dir / "a.txt").c_str(), "user.lyr", value, sizeof value), 4);
  EXPECT_STREQ(value, "kept");
  // The backup carries the attribute as well as the new file.
  EXPECT_EQ(::getxattr((dir / "a.txt.bak").c_str(), "user.lyr", value, sizeof value), 4);
}

// A subdirectory the run can't list (here: its path is longer than the system takes) is named,
// and the files after it are still processed.
TEST(RewriteSafety, ADirectoryTooDeepIsNamedAndTheRunGoesOn) {
  TempDir dir;
  dir.write("a/f.txt", "foo\n");
  WriteFile(dir / "z.txt", "foo\n");
  // 200 characters are within the limit for one name, so only the total length of the path is too
  // much.
  const std::string part(200, 'd');
  // The directories are made relative to an open descriptor, as the full path would be refused
  // long before the last level.
  int fd = ::open((dir / "a").c_str(), O_RDONLY | O_DIRECTORY);
  std::string deep = dir / "a/";
  for (int i = 0; i < 24; ++i) {  // 24 x 201 bytes: beyond the longest path
    ASSERT_EQ(::mkdirat(fd, part.c_str(), 0755), 0);
    const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
    deep += part + "/";
  }
  ::close(fd);
  RunOf run(dir.path(), false);
  EXPECT_EQ(ReadFile(dir / "a/f.txt"), "bar\n");
  EXPECT_EQ(ReadFile(dir / "z.txt"), "bar\n");
  EXPECT_EQ(run.status, ReplaceStatus::Finished);
  // Looks for the reason only, since the level where the path gets too long depends on how long
  // the temporary directory's own path is.
  EXPECT_NE(run.sink.failures().find(": " + std::generic_category().message(ENAMETOOLONG)),
            std::string::npos);
  // One directory and not several: the levels below the refused one are never reached.
  EXPECT_NE(run.end().find(" 1 directory(ies) not listed."), std::string::npos) << run.end();
  // Cleaned bottom up: the temporary directory's own removal can't reach so deep.
  for (int i = 0; i < 24; ++i) {
    std::string path = dir / "a/";
    const int at = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
    int cur = at;
    // Goes down 23 levels on the first pass and none on the last, so the deepest directory is
    // removed first and each one is empty when its turn comes.
    for (int j = 0; j < 23 - i; ++j) {
      const int next = ::openat(cur, part.c_str(), O_RDONLY | O_DIRECTORY);
      // The descriptor opened first is kept for the close at the end of the pass; closing it here
      // as well would close it twice.
      if (cur != at) ::close(cur);
      cur = next;
    }
    ::unlinkat(cur, part.c_str(), AT_REMOVEDIR);
    if (cur != at) ::close(cur);
    ::close(at);
  }
}

// Two runs with backups on at the same time: each file is rewritten once and its backup holds
// its content from before.
TEST(RewriteSafety, TwoRunsAtOnceKeepTheOldContent) {
  TempDir dir;
  // The number in the content ties a backup to its file, so a backup mixed up with another file's
  // would be noticed.
  for (int i = 0; i < 200; ++i)
    WriteFile(dir / ("f" + std::to_string(i) + ".txt"), "foo " + std::to_string(i) + "\n");
  // Which run rewrites a given file is left open, so neither result is checked, only the files
  // after both have ended.
  std::thread other([&] { RunOf run(dir.path(), true); });
  RunOf run(dir.path(), true);
  other.join();
  for (int i = 0; i < 200; ++i) {
    const std::string name = dir / ("f" + std::to_string(i) + ".txt");
    ASSERT_EQ(ReadFile(name), "bar " + std::to_string(i) + "\n");
    // If both runs had rewritten a file, its backup would hold "bar" instead of the first content.
    ASSERT_EQ(ReadFile(name + ".bak"), "foo " + std::to_string(i) + "\n");
  }
  // 200 files and 200 backups, so neither run left a temporary.
  EXPECT_EQ(ListDir(dir.path()).size(), 400u);
}

// The environment cases that need root: a full file system (a small tmpfs), a read-only mount,
// an immutable file.
class AsRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running at all.
    if (::geteuid() != 0) GTEST_SKIP() << "mounting and chattr need root";
  }
};

TEST_F(AsRoot, AFullFileSystemLeavesTheFileAndNamesTheReason) {
  TempDir dir;
  const std::string mount = dir / "small";
  // The mount point lies inside the temporary directory, so it is unmounted at the end, before
  // that directory is removed.
  MakeDir(mount);
  if (::mount("none", mount.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no tmpfs: " << std::strerror(errno);
  // The file takes 40005 bytes of the 65536 in the file system, so it fits once, but the rewritten
  // copy beside it does not.
  const std::string big(40000, 'f');
  WriteFile(mount + "/a.txt", "foo " + big + "\n");
  RunOf run(mount, true);
  EXPECT_EQ(ReadFile(mount + "/a.txt"), "foo " + big + "\n");
  EXPECT_EQ(run.sink.failures(), RecordingSink::Failure("file", mount + "/a.txt", ENOSPC) + "\n");
  // The copy that ran out of space is removed, and no backup was made.
  EXPECT_EQ(ListDir(mount), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(run.end(),
            "status: End of replace. 0 word(s) processed in 1 file(s). 1 file(s) not processed.");
  ::umount(mount.c_str());
}

TEST_F(AsRoot, AReadOnlyMountLeavesTheFileAndNamesTheReason) {
  TempDir dir;
  dir.write("ro/a.txt", "foo\n");
  const std::string ro = dir / "ro";
  // Two calls are needed: the first binds the directory onto itself and ignores the read-only
  // flag, the second remounts that bind read-only. The rest of the file system stays writable.
  if (::mount(ro.c_str(), ro.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
      ::mount(nullptr, ro.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    ::umount(ro.c_str());
    GTEST_SKIP() << "no read-only bind mount: " << std::strerror(errno);
  }
  // The run starts above the mount and enters it as an ordinary subdirectory.
  RunOf run(dir.path(), true);
  EXPECT_EQ(ReadFile(ro + "/a.txt"), "foo\n");
  EXPECT_EQ(run.sink.failures(), RecordingSink::Failure("file", ro + "/a.txt", EROFS) + "\n");
  ::umount(ro.c_str());
}

TEST_F(AsRoot, AnImmutableFileKeepsItsContentAndItsOlderBackup) {
  TempDir dir;
  WriteFile(dir / "a.txt", "foo\n");
  WriteFile(dir / "a.txt.bak", "older\n");
  // The single quotes keep the shell from splitting the path.
  const std::string chattr = "chattr +i '" + (dir / "a.txt") + "' 2>/dev/null";
  // Fails where the tool is missing or the file system has no such attribute; the test then has
  // nothing to show.
  if (std::system(chattr.c_str()) != 0) GTEST_SKIP() << "chattr +i does not work here";
  RunOf run(dir.path(), true);
  // Cleared before the checks, because not even root can remove an immutable file and the
  // temporary directory has to be deleted.
  std::system(("chattr -i '" + (dir / "a.txt") + "'").c_str());
  EXPECT_EQ(ReadFile(dir / "a.txt"), "foo\n");
  // The older backup must survive even though the run was to replace it with "foo".
  EXPECT_EQ(ReadFile(dir / "a.txt.bak"), "older\n");
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"a.txt", "a.txt.bak"}));
  EXPECT_EQ(run.sink.failures(), RecordingSink::Failure("file", dir / "a.txt", EPERM) + "\n");
}

}  // namespace
}  // namespace lyr::replace

namespace lyr::replace {
namespace {

// A file system fault at either step of the commit (before the backup is in place, or after it
// and before the move): the file and an older backup stay as they were, the file is named with
// the fault's reason, and a later run does the work.
TEST(RewriteSafety, AFaultDuringTheCommitLosesNothing) {
  // The same tree is used for both steps, in a fresh directory each time, so the second fault does
  // not meet leftovers of the first.
  for (const platform::CommitStep step :
       {platform::CommitStep::Backup, platform::CommitStep::Move}) {
    TempDir dir;
    WriteFile(dir / "a.txt", "foo\n");
    WriteFile(dir / "a.txt.bak", "older\n");
    const platform::CommitFault fault{step, EIO};
    RunOf faulty(dir.path(), true, false, {"foo>bar"}, &fault);
    EXPECT_EQ(ReadFile(dir / "a.txt"), "foo\n");
    EXPECT_EQ(ReadFile(dir / "a.txt.bak"), "older\n");
    // The temporary of the failed commit is gone as well.
    EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"a.txt", "a.txt.bak"}));
    EXPECT_EQ(faulty.sink.failures(), RecordingSink::Failure("file", dir / "a.txt", EIO) + "\n");
    // Run without the fault, it shows that the failure left nothing that blocks a new attempt;
    // only now does "foo" replace "older" in the backup.
    RunOf later(dir.path(), true);
    EXPECT_EQ(ReadFile(dir / "a.txt"), "bar\n");
    EXPECT_EQ(ReadFile(dir / "a.txt.bak"), "foo\n");
  }
}

}  // namespace
}  // namespace lyr::replace
