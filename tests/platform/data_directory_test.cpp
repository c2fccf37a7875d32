// Where the program's data is: the installed share directory, else the program's own directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/paths.h"
#include "support/temp_dir.h"

namespace lyr::platform {
namespace {

namespace fs = std::filesystem;

TEST(DataDirectory, InstalledShareFirstThenTheProgramsOwnDirectoryNeverTheCurrentOne) {
  lyr::testing::TempDir root;
  const fs::path prefix = root.path();
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share/lyrshell");
  const std::string bin = (prefix / "bin").string();
  // A share directory without the data is not taken.
  EXPECT_EQ(DataDirectoryFor(bin), bin + "/");
  std::ofstream(prefix / "share/lyrshell/lyrshell.hlp") << "help\n";
  EXPECT_EQ(DataDirectoryFor(bin), bin + "/../share/lyrshell/");
  EXPECT_EQ(DataDirectoryFor(bin + "/"), bin + "/../share/lyrshell/");
  EXPECT_EQ(DataDirectoryFor(""), "");
  // The running test program: its own directory (the build tree), whatever the current one is.
  const std::string before = CurrentDirectory();
  ASSERT_TRUE(SetCurrentDirectory(prefix.string()));
  EXPECT_EQ(DataDirectory(), DataDirectoryFor(ProgramDirectory()));
  EXPECT_NE(DataDirectory(), WithSeparator(prefix.string()));
  ASSERT_TRUE(SetCurrentDirectory(before));
}

}  // namespace
}  // namespace lyr::platform
