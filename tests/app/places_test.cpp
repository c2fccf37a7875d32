// Where the settings and history files are: the lookup order, the configuration directory when
// none is found, the histories beside the settings.
#include "app/places.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/paths.h"
#include "support/temp_dir.h"

namespace lyr::app {
namespace {

namespace fs = std::filesystem;

// A current directory and a configuration directory of the test's own, restored afterwards.
class PlacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = platform::CurrentDirectory();
    if (const char* x = std::getenv("XDG_CONFIG_HOME")) savedXdg_ = x;
    fs::create_directories(work());
    ASSERT_TRUE(platform::SetCurrentDirectory(work()));
    ::setenv("XDG_CONFIG_HOME", (base() + "config").c_str(), 1);
    ASSERT_FALSE(platform::IsRegularFile(platform::ProgramDirectory() + kName));
  }
  void TearDown() override {
    platform::SetCurrentDirectory(before_);
    if (savedXdg_.empty())
      ::unsetenv("XDG_CONFIG_HOME");
    else
      ::setenv("XDG_CONFIG_HOME", savedXdg_.c_str(), 1);
  }
  std::string base() const { return platform::WithSeparator(root_.path()); }
  std::string work() const { return base() + "work"; }
  std::string config() const { return base() + "config/lyrshell/"; }
  static void Touch(const std::string& path) { std::ofstream(path) << "[general options]\n"; }

  static constexpr const char* kName = "Lyrgrep-places-test.ini";
  lyr::testing::TempDir root_;
  std::string before_, savedXdg_;
};

TEST_F(PlacesTest, CurrentDirectoryThenConfigurationDirectoryThenTheConfigurationDirectoryToMake) {
  EXPECT_EQ(platform::ConfigDirectory(), config());
  // None anywhere: the configuration directory, made only when the program saves.
  EXPECT_EQ(LocateSettingsFile(kName), config() + kName);
  EXPECT_FALSE(fs::exists(config()));
  ASSERT_TRUE(PrepareToSave(config() + kName));
  EXPECT_TRUE(fs::is_directory(config()));
  // Found in the configuration directory.
  Touch(config() + kName);
  EXPECT_EQ(LocateSettingsFile(kName), config() + kName);
  // The current directory's file (as an earlier version saved it) comes first, as an absolute
  // path that a later change of the current directory does not change.
  Touch(work() + "/" + kName);
  const std::string found = LocateSettingsFile(kName);
  EXPECT_EQ(found, work() + "/" + kName);
  ASSERT_TRUE(platform::SetCurrentDirectory("/"));
  EXPECT_EQ(found, work() + "/" + kName);
  // A name with a separator is taken as it stands.
  EXPECT_EQ(LocateSettingsFile("some/where.ini"), "some/where.ini");
}

TEST_F(PlacesTest, HistoriesBesideTheSettingsFile) {
  EXPECT_EQ(HistoryFileBeside("/a/b/Lyrgrep.ini", "lyrgrep.his"), "/a/b/lyrgrep.his");
  EXPECT_EQ(HistoryFileBeside("/a/b/Lyrgrep.ini", "x/y.his"), "x/y.his");
  EXPECT_EQ(HistoryFileBeside("Lyrgrep.ini", "lyrgrep.his"), "lyrgrep.his");
}

TEST_F(PlacesTest, NoConfigurationDirectoryWhereAFileStandsInItsWay) {
  fs::create_directories(base() + "config");
  Touch(base() + "config/lyrshell");  // a file where the directory should be
  EXPECT_FALSE(PrepareToSave(config() + kName));
}

}  // namespace
}  // namespace lyr::app
