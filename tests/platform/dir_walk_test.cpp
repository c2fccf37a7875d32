// DirWalker: the order of the entries, skip and quit, link loops, directories that can't be listed.
#include "platform/dir_walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/dir_list.h"
#include "support/temp_dir.h"

namespace lyr::platform {
namespace {

using lyr::testing::TempDir;

// Records every event as a line: "d REL" or "f REL" for an entry (REL: its path below the base
// directory), "unlistable REL/: MESSAGE" for a directory that can't be listed. `decide` answers
// each entry; by default every directory but "." and ".." is continued into (they are never
// walked anyway).
struct Recorder : WalkVisitor {
  explicit Recorder(std::string base) : base(std::move(base)) {}

  WalkStep visit(const WalkEntry& entry) override {
    EXPECT_EQ(entry.directory.back(), '/');
    EXPECT_EQ(entry.name.data()[entry.name.size()], '\0');
    const std::string rel = Relative(std::string(entry.directory) + std::string(entry.name));
    events.push_back((entry.isDirectory ? "d " : "f ") + rel);
    return decide ? decide(entry, rel) : WalkStep::Continue;
  }
  WalkStep unlistable(std::string_view directory, std::error_code reason) override {
    events.push_back("unlistable " + Relative(std::string(directory)) + ": " + reason.message());
    return onUnlistable;
  }
  std::string Relative(const std::string& path) const {
    return path.rfind(base, 0) == 0 ? path.substr(base.size()) : path;
  }

  std::string base;
  std::function<WalkStep(const WalkEntry&, const std::string&)> decide;
  WalkStep onUnlistable = WalkStep::Continue;
  std::vector<std::string> events;
};

// The events a walk must give: each directory's listing in the platform's order, a subdirectory's
// entries right after its own (".", ".." and the directories in `skipped` not entered).
void Expected(const std::string& base, const std::string& rel, std::vector<std::string>& out,
              const std::vector<std::string>& skipped = {}) {
  DirListing listing(base + rel);
  DirEntry entry;
  while (listing.next(entry)) {
    const std::string path = rel + entry.name;
    out.push_back((entry.isDirectory ? "d " : "f ") + path);
    if (!entry.isDirectory || entry.name == "." || entry.name == "..") continue;
    if (std::find(skipped.begin(), skipped.end(), path) == skipped.end())
      Expected(base, path + "/", out, skipped);
  }
}

struct DirWalkTree : ::testing::Test {
  DirWalkTree() {
    tree.write("a/1.c", "");
    tree.write("a/b/2.c", "");
    tree.write("a/b/3.c", "");
    tree.write("c.txt", "");
    tree.write("d/4.c", "");
  }
  TempDir tree;
};

TEST_F(DirWalkTree, VisitsInListingOrderDepthFirst) {
  Recorder r(tree.path());
  EXPECT_EQ(DirWalker().walk(tree.path(), r), WalkStep::Continue);
  std::vector<std::string> want;
  Expected(tree.path(), "", want);
  EXPECT_EQ(r.events, want);
  EXPECT_EQ(r.events.size(), 5u + 4u + 4u + 3u);  // every entry of the four, dots included
}

TEST_F(DirWalkTree, ABaseWithoutItsSeparatorGetsOne) {
  std::string base = tree.path();
  base.pop_back();
  Recorder r(tree.path());
  WalkDirectory(base, r);
  std::vector<std::string> want;
  Expected(tree.path(), "", want);
  EXPECT_EQ(r.events, want);
}

TEST_F(DirWalkTree, SkipLeavesADirectoryUnwalked) {
  Recorder r(tree.path());
  r.decide = [](const WalkEntry&, const std::string& rel) {
    return rel == "a/b" || rel == "d" ? WalkStep::Skip : WalkStep::Continue;
  };
  WalkDirectory(tree.path(), r);
  std::vector<std::string> want;
  Expected(tree.path(), "", want, {"a/b", "d"});
  EXPECT_EQ(r.events, want);
}

TEST_F(DirWalkTree, QuitEndsTheWholeWalkAtOnceEvenFromBelow) {
  Recorder r(tree.path());
  r.decide = [](const WalkEntry&, const std::string& rel) {
    return rel.rfind("a/b/", 0) == 0 ? WalkStep::Quit : WalkStep::Continue;
  };
  EXPECT_EQ(WalkDirectory(tree.path(), r), WalkStep::Quit);
  std::vector<std::string> all;
  Expected(tree.path(), "", all);
  // Everything up to the first entry of a/b, nothing after it.
  const auto firstInB = std::find_if(all.begin(), all.end(), [](const std::string& e) {
    return e.rfind("d a/b/", 0) == 0 || e.rfind("f a/b/", 0) == 0;
  });
  ASSERT_NE(firstInB, all.end());
  EXPECT_EQ(r.events, std::vector<std::string>(all.begin(), firstInB + 1));
}

TEST_F(DirWalkTree, EntriesMadeWhileADirectoryIsVisitedAreNotSeen) {
  Recorder r(tree.path());
  r.decide = [&](const WalkEntry& entry, const std::string&) {
    if (!entry.isDirectory) lyr::testing::WriteFile(std::string(entry.directory) + "new.bak", "");
    return WalkStep::Continue;
  };
  WalkDirectory(tree.path(), r);
  for (const auto& e : r.events) EXPECT_EQ(e.find("new.bak"), std::string::npos) << e;
}

TEST(DirWalker, ALinkLoopIsWalkedOnceAndASecondPathAgain) {
  TempDir tree;
  tree.write("a/1.c", "");
  tree.write("a/b/2.c", "");
  ASSERT_EQ(::symlink("..", (tree.path() + "a/b/up").c_str()), 0);  // a again: a loop
  ASSERT_EQ(::symlink("b", (tree.path() + "a/side").c_str()), 0);   // b by a second path
  Recorder r(tree.path());
  r.decide = [](const WalkEntry& entry, const std::string&) {
    return entry.name == "." || entry.name == ".." ? WalkStep::Skip : WalkStep::Continue;
  };
  EXPECT_EQ(WalkDirectory(tree.path(), r), WalkStep::Continue);
  std::vector<std::string> files;
  for (const auto& e : r.events)
    if (e.rfind("f ", 0) == 0) files.push_back(e.substr(2));
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"a/1.c", "a/b/2.c", "a/side/2.c"}));
  EXPECT_NE(std::find(r.events.begin(), r.events.end(), "d a/b/up"), r.events.end());
  for (const auto& e : r.events) EXPECT_EQ(e.find("up/"), std::string::npos) << e;
  for (const auto& e : r.events) EXPECT_EQ(e.find("unlistable"), std::string::npos) << e;
}

// Each entry says what it is, links included; entering() hears every directory about to be
// walked, the first one too, and its Skip leaves the directory unwalked.
TEST(DirWalker, EntriesTellTheirKindAndEnteringMaySkipADirectory) {
  TempDir tree;
  tree.write("a/1.c", "");
  tree.write("plain.txt", "");
  ASSERT_EQ(::symlink("a", (tree.path() + "to-a").c_str()), 0);
  ASSERT_EQ(::symlink("plain.txt", (tree.path() + "to-plain").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (tree.path() + "dangling").c_str()), 0);
  struct Kinds : Recorder {
    using Recorder::Recorder;
    WalkStep visit(const WalkEntry& entry) override {
      if (entry.name != "." && entry.name != "..")
        kinds[std::string(entry.name)] = std::string(entry.isDirectory ? "d" : "-") +
                                         (entry.isRegular ? "r" : "-") + (entry.isLink ? "l" : "-");
      return Recorder::visit(entry);
    }
    WalkStep entering(std::string_view directory, const DirIdentity& identity) override {
      events.push_back("entering " + Relative(std::string(directory)));
      if (std::find(seen.begin(), seen.end(), identity) != seen.end())
        return WalkStep::Skip;  // "a" a second time
      seen.push_back(identity);
      return WalkStep::Continue;
    }
    std::map<std::string, std::string> kinds;
    std::vector<DirIdentity> seen;
  };
  Kinds r(tree.path());
  r.decide = [](const WalkEntry& entry, const std::string&) {
    return entry.name == "." || entry.name == ".." ? WalkStep::Skip : WalkStep::Continue;
  };
  EXPECT_EQ(WalkDirectory(tree.path(), r), WalkStep::Continue);
  EXPECT_EQ(r.kinds, (std::map<std::string, std::string>{{"1.c", "-r-"},
                                                         {"a", "d--"},
                                                         {"dangling", "--l"},
                                                         {"plain.txt", "-r-"},
                                                         {"to-a", "d-l"},
                                                         {"to-plain", "--l"}}));
  EXPECT_EQ(r.events.front(), "entering ");
  // "a" and "to-a" are one directory: the one walked first is entered, the other skipped.
  const int entered =
      static_cast<int>(std::count(r.events.begin(), r.events.end(), "entering a/")) +
      static_cast<int>(std::count(r.events.begin(), r.events.end(), "entering to-a/"));
  EXPECT_EQ(entered, 2);
  EXPECT_EQ(std::count(r.events.begin(), r.events.end(), "f a/1.c") +
                std::count(r.events.begin(), r.events.end(), "f to-a/1.c"),
            1);
}

TEST(DirWalker, ADirectoryThatCantBeListedIsReportedWithItsReason) {
  TempDir tree;
  tree.write("file.txt", "");
  tree.write("gone/x.c", "");
  tree.write("later/y.c", "");
  {
    Recorder r(tree.path());
    EXPECT_EQ(WalkDirectory(tree.path() + "missing", r), WalkStep::Continue);
    EXPECT_EQ(r.events, std::vector<std::string>{"unlistable missing/: No such file or directory"});
  }
  {
    Recorder r(tree.path());
    WalkDirectory(tree.path() + "file.txt/", r);
    EXPECT_EQ(r.events, std::vector<std::string>{"unlistable file.txt/: Not a directory"});
  }
  // A directory that goes away between its listing and its walk: reported; Continue goes on
  // with the next entry, Quit ends the walk there.
  for (const WalkStep answer : {WalkStep::Continue, WalkStep::Quit}) {
    tree.write("gone/x.c", "");
    Recorder r(tree.path());
    r.onUnlistable = answer;
    r.decide = [&](const WalkEntry&, const std::string& rel) {
      if (rel == "gone") std::filesystem::remove_all(tree.path() + "gone");
      return WalkStep::Continue;
    };
    EXPECT_EQ(WalkDirectory(tree.path(), r), answer);
    const auto at =
        std::find(r.events.begin(), r.events.end(), "unlistable gone/: No such file or directory");
    ASSERT_NE(at, r.events.end());
    EXPECT_EQ(at[-1], "d gone");
    if (answer == WalkStep::Quit) {
      EXPECT_EQ(at + 1, r.events.end());
    } else {
      EXPECT_EQ(std::count(r.events.begin(), r.events.end(), "f later/y.c"), 1);
    }
  }
}

}  // namespace
}  // namespace lyr::platform
