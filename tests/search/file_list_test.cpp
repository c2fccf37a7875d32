// BuildFileList: which files of a tree are listed, in which order, with which progress.
#include "search/file_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/temp_file.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace lyr::search {
namespace {

using lyr::testing::TempDir;
using testing::RecordingSink;

// Builds small directory trees, lists them with BuildFileList and checks the paths, their number,
// the progress steps and the messages. List fills a SearchState with flags and masks, lets the
// walk write to a temporary file, then reads the paths back into a Listing. Directory entries come
// in no fixed order, so tests with several paths sort them or check only which ones stand
// together. Tests that need a stop token or a missing directory call BuildFileList directly.
struct Listing {
  // The return value of BuildFileList, kept apart from paths so that a test can compare the two.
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
  r.query.fileMask = masks;
  r.query.excludeMask = excluded;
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
  // Expected paths are in byte order, to compare with the sorted result. An empty mask list
  // selects the same files as *.* here, and masks ignore case, so *.exe covers TOOL.EXE. The
  // exclude list ";" leaves nothing out, unlike an empty one. No row expects .cache/hidden.c,
  // because directories whose names begin with a dot are not entered.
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
  // The base directory gives ".", ".." and a; a gives ".", ".." and b; b gives only its two dot
  // entries. Plain files add no step.
  EXPECT_EQ(deep.steps, 3 + 3 + 2);
  // Files below a come together, b's right after or before a's own, never split by 3.c.
  const auto& p = deep.paths;
  ASSERT_EQ(p.size(), 3u);
  const auto at3 = std::find(p.begin(), p.end(), "3.c") - p.begin();
  // Index 1 would put 3.c between the two files below a.
  EXPECT_TRUE(at3 == 0 || at3 == 2);
}

TEST(BuildFileList, UnlistableDirectoriesAddNothing) {
  TempDir tree;
  tree.write("ok/1.c", "");
  tree.write("closed/2.c", "");
  ::chmod((tree.path() + "closed").c_str(), 0);
  const Listing got = List(tree, kRecurse, "", ";");
  // Root can read a directory whatever its mode, so the check holds only for other users.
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
    r.query.excludeMask = ";";
    r.listFile = platform::OpenTempFile();
    EXPECT_EQ(BuildFileList(&r, tree.path().c_str()), stop == kStop ? 2 : 0) << stop;
    std::fclose(r.listFile);
    r.listFile = nullptr;
  }
}

// A link back up is a loop, and a second path to b: the walk takes both directories where they
// lie, once each, whatever the order of the listing.
TEST(BuildFileList, LinkLoopIsWalkedOnceWithoutAComplaint) {
  TempDir tree;
  tree.write("a/1.c", "");
  tree.write("a/b/2.c", "");
  ASSERT_EQ(::symlink("..", (tree.path() + "a/b/up").c_str()), 0);  // a/b/up is a again
  ASSERT_EQ(::symlink("b", (tree.path() + "a/side").c_str()), 0);   // b once more, not a loop
  const Listing got = List(tree, kRecurse, "", ";");
  EXPECT_EQ(Sorted(got.paths), (std::vector<std::string>{"a/1.c", "a/b/2.c"}));
  EXPECT_EQ(got.events.find("too long"), std::string::npos) << got.events;
  EXPECT_EQ(got.events.find("failed"), std::string::npos) << got.events;
  EXPECT_EQ(got.events.find("link skipped"), std::string::npos) << got.events;
}

// The same walk through a ListedPathSink, with helpers listing ahead.
struct Gathered : ListedPathSink {
  bool listed(std::string_view directory, std::string_view name) override {
    paths.push_back(std::string(directory).append(name));
    return true;
  }
  std::vector<std::string> paths;
};

// Links inside the tree are followed once, those leaving it are skipped and told unless the query
// follows links out; on both ways of listing.
TEST(BuildFileList, LinksInsideAreFollowedOnceAndLinksOutOnlyWhenAsked) {
  TempDir tree, outside;
  tree.write("real/f.c", "");
  tree.write(".hid/h.c", "");
  outside.write("o/o.c", "");
  const auto link = [&](const std::string& to, const std::string& name) {
    ASSERT_EQ(::symlink(to.c_str(), (tree.path() + name).c_str()), 0) << name;
  };
  link("real", "in-dir");                   // the walk comes to real itself: left to it
  link("real/f.c", "in.c");                 // the same for a file
  link(".hid", "hid-dir");                  // the walk does not come to .hid: followed
  link("..", ".hid/up");                    // from hid-dir a loop back to the top
  link(outside / "o", "out-dir");           // leaves the tree
  link(outside / "o/o.c", "out.c");         // so does this file
  link(tree / "real/../../", "real/back");  // one above the tree, by a path through it
  const std::string top = tree.path().substr(0, tree.path().size() - 1);
  const std::string above = top.substr(0, top.rfind('/'));
  if (above.empty()) GTEST_SKIP() << "the tree is right below the root";
  const struct {
    uint32_t flags;
    std::vector<std::string> listed;
    std::vector<std::string> skipped;
  } cases[] = {
      {kRecurse, {"hid-dir/h.c", "real/f.c"}, {"out-dir", "out.c", "real/back"}},
      {kRecurse | kFollowLinks, {"hid-dir/h.c", "out-dir/o.c", "out.c", "real/f.c"}, {}},
      // Without recursion the walk does not come to real/f.c: the link to it is followed.
      {0, {"in.c"}, {"out.c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("flags " + std::to_string(c.flags));
    if (c.flags & kFollowLinks) ::unlink((tree.path() + "real/back").c_str());  // not all of /tmp
    const Listing got = List(tree, c.flags, "*.c", ";");
    EXPECT_EQ(Sorted(got.paths), c.listed);
    std::vector<std::string> skipped;
    for (size_t at = got.events.find("link skipped "); at != std::string::npos;
         at = got.events.find("link skipped ", at + 1)) {
      const size_t from = at + std::strlen("link skipped ");
      skipped.push_back(got.events.substr(from, got.events.find('\n', from) - from));
    }
    for (std::string& path : skipped) path = path.substr(tree.path().size());
    EXPECT_EQ(Sorted(skipped), c.skipped);
    for (const int listers : {0, 2}) {
      SearchState r;
      RecordingSink sink;
      r.sink = &sink;
      r.query.flags = c.flags;
      r.query.fileMask = "*.c";
      r.query.excludeMask = ";";
      Gathered to;
      EXPECT_EQ(BuildFileList(&r, tree.path().c_str(), to, listers),
                static_cast<int32_t>(c.listed.size()));
      for (std::string& path : to.paths) path = path.substr(tree.path().size());
      EXPECT_EQ(Sorted(to.paths), c.listed) << listers;
      EXPECT_EQ(r.skippedLinks, static_cast<int32_t>(c.skipped.size())) << listers;
    }
  }
}

// Two links to one directory the walk does not come to: it is walked once, through the first.
TEST(BuildFileList, ADirectoryReachedTwiceThroughLinksIsListedOnce) {
  TempDir tree;
  tree.write(".hid/h.c", "");
  ASSERT_EQ(::symlink(".hid", (tree.path() + "one").c_str()), 0);
  ASSERT_EQ(::symlink(".hid", (tree.path() + "two").c_str()), 0);
  const Listing got = List(tree, kRecurse, "", ";");
  ASSERT_EQ(got.paths.size(), 1u);
  EXPECT_TRUE(got.paths[0] == "one/h.c" || got.paths[0] == "two/h.c") << got.paths[0];
}

// Our temporaries are never searched.
TEST(BuildFileList, OurTemporariesAreNotListed) {
  TempDir tree;
  tree.write("a.c", "");
  tree.write("a.c.lyrtmpAbC123", "");
  tree.write("a.c.bak.lyrtmp", "");
  tree.write("a.c.bak", "");  // a backup is a file like any other to the search
  const Listing got = List(tree, 0, "", ";");
  EXPECT_EQ(Sorted(got.paths), (std::vector<std::string>{"a.c", "a.c.bak"}));
}

}  // namespace
}  // namespace lyr::search
