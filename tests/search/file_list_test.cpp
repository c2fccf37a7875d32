// BuildFileList: which files of a tree are listed, in which order, with which progress.
#include "search/file_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/temp_file.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace lyr::search {
namespace {

using lyr::testing::TempDir;
using testing::RecordingSink;

struct Listing {
  int32_t count = 0;
  std::vector<std::string> paths;  // relative to the base directory
  int steps = 0;
  std::string events;
};

Listing List(const TempDir& tree, uint32_t flags, const char* masks, const char* excluded) {
  SearchState r;
  RecordingSink sink;
  r.sink = &sink;
  r.query.flags = flags;
  CopyText(r.query.fileMask, sizeof r.query.fileMask, masks);
  CopyText(r.query.excludeMask, sizeof r.query.excludeMask, excluded);
  r.listFile = platform::OpenTempFile();
  Listing out;
  out.count = BuildFileList(&r, tree.path().c_str());
  std::rewind(r.listFile);
  char path[kListedPathSize];
  while (ReadListedPath(r.listFile, path, sizeof path))
    out.paths.push_back(std::string(path).substr(tree.path().size()));
  std::fclose(r.listFile);
  r.listFile = nullptr;
  out.steps = sink.steps;
  out.events = sink.text();
  return out;
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(BuildFileList, MasksRecursionAndDotDirectories) {
  TempDir tree;
  tree.write("main.c", "");
  tree.write("TOOL.EXE", "");
  tree.write("notes.txt", "");
  tree.write("sub/deep/x.c", "");
  tree.write("sub/y.h", "");
  tree.write(".cache/hidden.c", "");
  tree.write(".dotfile.c", "");  // a file whose name begins with a dot is listed
  tree.write("odd\nname.c", "");
  const char* kExclude = "*.exe *.dll *.com *.tmp *.dat";
  struct Case {
    uint32_t flags;
    const char* masks;
    const char* excluded;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {0, "*.*", kExclude, {".dotfile.c", "main.c", "notes.txt", "odd\nname.c"}},
      // A star takes any run, a leading dot included (as find -name does).
      {kRecurse, "*.c *.h", kExclude,
       {".dotfile.c", "main.c", "odd\nname.c", "sub/deep/x.c", "sub/y.h"}},
      {0, "", kExclude, {".dotfile.c", "main.c", "notes.txt", "odd\nname.c"}},
      {0, "*.exe", ";", {"TOOL.EXE"}},
      {0, "*", "", {}},  // an empty exclude list leaves every file out
      {kRecurse, "*.zip", kExclude, {}},
  };
  for (const Case& c : cases) {
    const Listing got = List(tree, c.flags, c.masks, c.excluded);
    EXPECT_EQ(Sorted(got.paths), c.expected) << "masks " << c.masks;
    EXPECT_EQ(got.count, static_cast<int32_t>(c.expected.size()));
  }
}

TEST(BuildFileList, DepthFirstAndEveryDirectoryEntrySteps) {
  TempDir tree;
  tree.write("a/1.c", "");
  tree.write("a/b/2.c", "");
  tree.write("3.c", "");
  const Listing flat = List(tree, 0, "", ";");
  EXPECT_EQ(flat.steps, 3);  // ".", ".." and a
  const Listing deep = List(tree, kRecurse, "", ";");
  EXPECT_EQ(deep.steps, 3 + 3 + 2);
  // Files below a come together, b's right after or before a's own, never split by 3.c.
  const auto& p = deep.paths;
  ASSERT_EQ(p.size(), 3u);
  const auto at3 = std::find(p.begin(), p.end(), "3.c") - p.begin();
  EXPECT_TRUE(at3 == 0 || at3 == 2);
}

TEST(BuildFileList, UnlistableDirectoriesAddNothing) {
  TempDir tree;
  tree.write("ok/1.c", "");
  tree.write("closed/2.c", "");
  ::chmod((tree.path() + "closed").c_str(), 0);
  const Listing got = List(tree, kRecurse, "", ";");
  if (::geteuid() != 0) {
    EXPECT_EQ(got.paths, std::vector<std::string>{"ok/1.c"});
  }
  ::chmod((tree.path() + "closed").c_str(), 0700);
  TempDir gone;
  SearchState r;
  r.listFile = platform::OpenTempFile();
  EXPECT_EQ(BuildFileList(&r, "/nonexistent-lyr-dir/"), 0);
  std::fclose(r.listFile);
}

TEST(BuildFileList, TooLongSubdirectoryIsSkippedAndTold) {
  TempDir tree;
  // Nest directories until the next one would make a path of 1024 characters or more.
  std::string relative;
  while (tree.path().size() + relative.size() + 200 < 1023) relative += std::string(199, 'd') + "/";
  const size_t room = 1023 - (tree.path().size() + relative.size());
  tree.write(relative + std::string(room, 'x') + "/f.c", "");      // dir + name = 1023: too long
  tree.write(relative + std::string(room - 1, 'y') + "/g.c", "");  // 1022: walked
  const Listing got = List(tree, kRecurse, "", ";");
  ASSERT_EQ(got.paths.size(), 1u);
  EXPECT_NE(got.paths[0].find("g.c"), std::string::npos);
  EXPECT_NE(got.events.find("too long " + tree.path() + relative + std::string(room, 'x') + "\n"),
            std::string::npos);
}

TEST(BuildFileList, AClosingWindowEndsTheWalkButAStopDoesNot) {
  TempDir tree;
  tree.write("1.c", "");
  tree.write("sub/2.c", "");
  for (const StopValue stop : {kStop, kAbandon}) {
    SearchState r;
    r.query.flags = kRecurse;
    StopToken token;
    if (stop == kStop) token.stop();
    if (stop == kAbandon) token.abandon();
    r.stop = &token;
    CopyText(r.query.excludeMask, sizeof r.query.excludeMask, ";");
    r.listFile = platform::OpenTempFile();
    EXPECT_EQ(BuildFileList(&r, tree.path().c_str()), stop == kStop ? 2 : 0) << stop;
    std::fclose(r.listFile);
    r.listFile = nullptr;
  }
}

TEST(BuildFileList, LinkLoopIsWalkedOnceWithoutAComplaint) {
  TempDir tree;
  tree.write("a/1.c", "");
  tree.write("a/b/2.c", "");
  ASSERT_EQ(::symlink("..", (tree.path() + "a/b/up").c_str()), 0);  // a/b/up is a again
  ASSERT_EQ(::symlink("b", (tree.path() + "a/side").c_str()), 0);   // b once more, not a loop
  const Listing got = List(tree, kRecurse, "", ";");
  EXPECT_EQ(Sorted(got.paths), (std::vector<std::string>{"a/1.c", "a/b/2.c", "a/side/2.c"}));
  EXPECT_EQ(got.events.find("too long"), std::string::npos) << got.events;
  EXPECT_EQ(got.events.find("failed"), std::string::npos) << got.events;
}

}  // namespace
}  // namespace lyr::search
