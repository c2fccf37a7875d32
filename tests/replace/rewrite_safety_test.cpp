// A rewrite keeps the user's data: the backup beside a file, links, metadata, files that change,
// failures named with their reasons, and a run that stays inside its directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/file_output.h"
#include "replace/replace_engine.h"
#include "replace/replace_run.h"
#include "replace/support/replace_fixture.h"

namespace lyr::replace {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(MakeBackup, KeepsTheOldContentOnlyOnceTheNewOneIsIn) {
  TempDir dir;
  WriteFile(dir / "a", "A");
  WriteFile(dir / "a.bak", "old");
  {
    platform::FileOutput out(dir / "a");
    ASSERT_TRUE(out.write("new"));
    EXPECT_EQ(MakeBackup(out, (dir / "a.bak").c_str()), BackupResult::GoOn);
    EXPECT_EQ(ReadFile(dir / "a.bak"), "old");  // nothing changes before the commit
    EXPECT_EQ(ReadFile(dir / "a"), "A");
    ASSERT_TRUE(out.commit()) << out.error().message();
  }
  EXPECT_EQ(ReadFile(dir / "a"), "new");
  EXPECT_EQ(ReadFile(dir / "a.bak"), "A");

  WriteFile(dir / "b", "B");
  testing::MakeDir(dir / "b.bak");  // a directory in the way is not removed: the file is reported
  platform::FileOutput out(dir / "b");
  std::error_code reason;
  EXPECT_EQ(MakeBackup(out, (dir / "b.bak").c_str(), &reason), BackupResult::Report);
  EXPECT_EQ(reason, platform::MakeError(platform::RewriteError::BackupIsDirectory));
  EXPECT_EQ(ReadFile(dir / "b"), "B");
}

}  // namespace
}  // namespace lyr::replace
