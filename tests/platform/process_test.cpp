// Starting a program: the lookup of the program, the command line shown in messages, and a start
// that passes the arguments whole, hands down no open file and reports a failure.
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/temp_dir.h"

namespace lyr::platform {
namespace {

namespace fs = std::filesystem;

// The started program writes its output beside `path` and renames it into place once it is
// whole, so the file is complete as soon as it exists; waits for that, at most ten seconds.
std::string WaitForFile(const fs::path& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(path) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Process, LookupAndCommandLine) {
  EXPECT_EQ(FindProgram("/bin/sh"), "/bin/sh");
  EXPECT_FALSE(FindProgram("sh").empty());  // along PATH
  EXPECT_EQ(FindProgram("/no/such/program"), "");
  EXPECT_EQ(FindProgram("no-such-program-anywhere"), "");
  EXPECT_EQ(FindProgram(""), "");
  EXPECT_EQ(FindProgram(std::string(1100, 'x')), "");
  EXPECT_EQ(CommandLineText({"/usr/bin/vi", "/tmp/a b.c"}), "\"/usr/bin/vi\" \"/tmp/a b.c\"");
}

TEST(Process, StartsWithTheArgumentsWholeAndNoInheritedFile) {
  const lyr::testing::TempDir temp;
  const fs::path dir = temp.path();
  const int open = ::open((dir / "held").c_str(), O_CREAT | O_WRONLY, 0600);  // no close-on-exec
  ASSERT_GE(open, 3);
  const fs::path out = dir / "out";
  ASSERT_TRUE(StartProcess({"/bin/sh", "-c",
                            "{ printf '%s|' \"$1\"; ls /proc/$$/fd; } > \"$2.part\" && "
                            "mv \"$2.part\" \"$2\"",
                            "sh", "a b; c", out.string()}));
  const std::string got = WaitForFile(out);
  EXPECT_EQ(got.substr(0, got.find('|')), "a b; c");
  std::istringstream fds(got.substr(got.find('|') + 1));
  for (std::string fd; fds >> fd;) EXPECT_NE(fd, std::to_string(open)) << got;
  ::close(open);
  EXPECT_FALSE(StartProcess({(dir / "missing").string()}));
  EXPECT_FALSE(StartProcess({}));
}

}  // namespace
}  // namespace lyr::platform
