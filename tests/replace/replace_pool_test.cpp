// The replace pool: what it reports against the run on one thread, and a stop in the middle.
#include "replace/replace_pool.h"

#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "replace/replace_run.h"
#include "replace/support/replace_fixture.h"

namespace lyr::replace {
namespace {

using testing::MakeDir;
using testing::MakeRequest;
using testing::ReadFile;
using testing::RecordingSink;
using testing::RunToEnd;
using testing::StoppingSink;
using testing::TempDir;
using testing::WriteFile;

// A tree of 600 files in nested directories: changed, unchanged, old backups, a pipe, a link to
// a file outside. Made the same way each time, so that its directories list in the same order.
void MakeTree(const std::string& root, const std::string& outside) {
  std::filesystem::remove_all(root);
  MakeDir(root);
  for (int d = 0; d < 6; ++d) {
    MakeDir(root + "/d" + std::to_string(d));
    MakeDir(root + "/d" + std::to_string(d) + "/e");
  }
  for (int i = 0; i < 600; ++i) {
    const std::string dir = root + "/d" + std::to_string(i % 6) + (i % 4 == 0 ? "/e" : "");
    const std::string name = dir + "/f" + std::to_string(i) + ".txt";
    WriteFile(name, i % 3 == 0 ? "nothing here\n" : "a foo " + std::to_string(i) + "\nfoo\n");
    if (i % 50 == 0) WriteFile(name + ".bak", "old\n");
  }
  ::mkfifo((root + "/d1/pipe.txt").c_str(), 0644);
  WriteFile(outside, "foo outside\n");
  ::symlink(outside.c_str(), (root + "/d2/out.txt").c_str());
}

struct OneRun {
  OneRun(const std::string& root, int threads, bool keep) {
    request = MakeRequest(ReplaceWords, kReplaceRecurse, {"foo>bar"});
    request->baseDir = root;
    request->excludeMask = "*.exe";
    request->threads = threads;
    status = RunToEnd(*request, sink, {.keepBackup = [keep] { return keep; }}).status;
  }
  std::unique_ptr<ReplaceRequest> request;
  RecordingSink sink;
  ReplaceStatus status = ReplaceStatus::NotStarted;
};

// Where the tree lies: the temporary directory (a disk, where the file system is synced whole
// for a batch) and, where there is one, a file system in memory (where each file is synced
// on its own).
std::vector<std::string> Places() {
  std::vector<std::string> places{std::filesystem::temp_directory_path().string()};
  struct statfs info;
  if (::statfs("/dev/shm", &info) == 0 && info.f_type == TMPFS_MAGIC &&
      ::access("/dev/shm", W_OK) == 0)
    places.push_back("/dev/shm");
  return places;
}

TEST(ReplacePool, ReportsWhatOneThreadReportsInTheSameOrder) {
  for (const std::string& place : Places()) {
    SCOPED_TRACE(place);
    TempDir dir(place);
    const std::string root = dir / "t";
    for (const bool keep : {false, true}) {
      SCOPED_TRACE(keep);
      MakeTree(root, dir / "outside.txt");
      const OneRun one(root, 1, keep);
      const std::string files = ReadFile(root + "/d3/f3.txt") + ReadFile(root + "/d4/e/f4.txt");
      MakeTree(root, dir / "outside.txt");
      const OneRun eight(root, 8, keep);
      EXPECT_EQ(eight.status, one.status);
      EXPECT_EQ(eight.sink.all(), one.sink.all());
      EXPECT_EQ(ReadFile(root + "/d3/f3.txt") + ReadFile(root + "/d4/e/f4.txt"), files);
      EXPECT_NE(one.sink.logs().find("word(s) replaced"), std::string::npos);
      EXPECT_NE(one.sink.failures(), "");
    }
  }
}

// More files than the window holds, in one directory, and in many (where the workers take files
// of several directories at once, so that the files taken are not the first ones of the walk).
TEST(ReplacePool, AStopEndsTheRunAfterTheFilesInFlightEachWholeAndReported) {
  struct Tree {
    int directories, files;
  };
  for (const Tree shape : {Tree{1, 3000}, Tree{30, 100}}) {
    SCOPED_TRACE(shape.directories);
    TempDir dir;
    std::vector<std::string> paths;
    for (int d = 0; d < shape.directories; ++d) {
      const std::string sub = shape.directories == 1 ? "" : "d" + std::to_string(d) + "/";
      if (!sub.empty()) MakeDir(dir / sub);
      for (int i = 0; i < shape.files; ++i) {
        paths.push_back(dir / (sub + "f" + std::to_string(i)));
        WriteFile(paths.back(), "foo\n");
      }
    }
    auto request = MakeRequest(ReplaceWords, kReplaceRecurse, {"foo>bar"});
    request->baseDir = dir.path();
    request->excludeMask = "*.exe";
    request->threads = 8;
    StoppingSink sink;
    ReplaceRun replace(*request, {});
    ReplaceStatus result = ReplaceStatus::NotStarted;
    std::thread run([&] { result = replace.run(sink).status; });
    while (!sink.reached.load()) std::this_thread::yield();
    replace.stop();
    sink.stopped.store(true);
    run.join();
    EXPECT_EQ(result, ReplaceStatus::UserStop);
    // Every file is whole, and exactly the files reported as rewritten were rewritten.
    std::set<std::string> logged;
    std::istringstream logs(sink.logs());
    for (std::string line; std::getline(logs, line);) logged.insert(line);
    size_t changed = 0;
    for (const std::string& path : paths) {
      const std::string now = ReadFile(path);
      ASSERT_TRUE(now == "foo\n" || now == "bar\n") << path;
      EXPECT_EQ(logged.count("log: " + path), now == "bar\n" ? 1u : 0u) << path;
      changed += now == "bar\n";
    }
    EXPECT_LT(changed, paths.size());
    EXPECT_EQ(sink.events.back(), "status: End of replace, user stop. " + std::to_string(changed) +
                                      " word(s) processed in " + std::to_string(changed) +
                                      " file(s).");
    size_t entries = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
      entries += e.is_regular_file();
    EXPECT_EQ(entries, paths.size());  // no temporary left
  }
}

}  // namespace
}  // namespace lyr::replace
