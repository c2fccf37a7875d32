// Selection: which directories are entered and which files are taken, links inside and outside
// the tree, directories reached twice, and whether the walk reaches a real path by itself.
#include "select/selection.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/dir_list.h"
#include "support/temp_dir.h"

namespace lyr::select {
namespace {

using lyr::testing::TempDir;

// Builds a small tree with hidden, backup, temporary and linked entries, and checks what Selection
// decides for each. Entry reads an item back from a real directory listing, and the result goes to
// a Selection's file or directory method, whose choice is compared as text through Name. A
// Selection remembers what it was shown, so table rows each get their own, and within a row the
// order of calls is part of the case. The last test asks about real paths directly, without
// entries.
const char* Name(FileChoice c) {
  switch (c) {
    case FileChoice::kTake:
      return "take";
    case FileChoice::kNotSelected:
      return "not selected";
    case FileChoice::kTemporary:
      return "temporary";
    case FileChoice::kBackup:
      return "backup";
    case FileChoice::kLinkToTaken:
      return "link to taken";
    case FileChoice::kLinkInside:
      return "link inside";
    case FileChoice::kLinkOut:
      return "link out";
    case FileChoice::kLinkLeaves:
      return "link leaves";
    case FileChoice::kReachedBefore:
      return "reached before";
  }
  // The switch has no default, so a value outside the enumerators listed ends up here.
  return "?";
}

// Chosen over the other Name by the enum's type, so both kinds of choice are compared as strings
// and a failure shows words instead of numbers.
const char* Name(DirectoryChoice c) {
  switch (c) {
    case DirectoryChoice::kEnter:
      return "enter";
    case DirectoryChoice::kPassOver:
      return "pass over";
    case DirectoryChoice::kLinkToWalked:
      return "link to walked";
    case DirectoryChoice::kLinkLeaves:
      return "link leaves";
  }
  return "?";
}

// A tree with one of each kind of entry, and a directory outside it.
struct SelectionTree : ::testing::Test {
  SelectionTree() {
    tree.write("main.c", "");
    tree.write("TOOL.EXE", "");
    tree.write("old.c.bak", "");
    tree.write("main.c.lyrtmpAbC123", "");
    // This write also creates sub, as the next one creates .hidden. Link makes no directories, so
    // the links placed in sub further down depend on it.
    tree.write("sub/s.c", "");
    tree.write(".hidden/h.c", "");
    outside.write("o.c", "");
    outside.write("deep/d.c", "");
    // A relative target is resolved from the directory that holds the link, not from the current
    // one: "sub/s.c" starts at the top of the tree, and ".." in sub/up leads back to that top.
    Link("sub/s.c", "in.c");
    Link(".hidden/h.c", "hid.c");
    Link(outside / "o.c", "out.c");
    Link("nowhere.c", "dangling.c");
    Link("sub", "in-dir");
    Link(".hidden", "hid-dir");
    Link(outside.path(), "out-dir");
    Link("..", "sub/up");
    Link(outside / "deep", "sub/out-deep");
  }
  // The target comes first and the link's name second, as in symlink. ASSERT_EQ needs a function
  // returning void, and a failure leaves only Link: the caller carries on.
  void Link(const std::string& to, const std::string& name) {
    ASSERT_EQ(::symlink(to.c_str(), tree.path(name).c_str()), 0) << name;
  }
  // The entry of the walk for `rel`, as the listing of its directory gives it.
  platform::WalkEntry Entry(const std::string& rel) {
    // The directory part keeps its slash: "sub/up" splits into the tree's path plus "sub/" and the
    // name "up", while "main.c" has the tree's path alone. For "hid-dir/h.c" the listing is read
    // through the link.
    const size_t slash = rel.rfind('/');
    dir_ = tree.path() + (slash == std::string::npos ? "" : rel.substr(0, slash + 1));
    name_ = slash == std::string::npos ? rel : rel.substr(slash + 1);
    platform::DirListing listing(dir_);
    platform::DirEntry e;
    while (listing.next(e)) {
      if (e.name != name_) continue;
      platform::WalkEntry entry{dir_, name_, e.isDirectory, e.isRegular};
      entry.isLink = e.isLink;
      return entry;
    }
    // The test fails here but goes on with an empty entry, so a wrong choice reported after this
    // message is only its consequence.
    ADD_FAILURE() << rel << " is not listed";
    return {};
  }

  TempDir tree, outside;
  // Members, not locals, so that an entry referring to them stays usable after Entry returns. The
  // next call overwrites both, so finish with one entry before asking for another.
  std::string dir_, name_;
};

// The values are positional: file mask, exclude mask, then the switches, of which only recurse is
// on. Tests copy this and change single fields, so a new default here shifts the meaning of many
// rows.
const SelectionRules kPlain{"*.c", "*.exe", true, false, false, false};

TEST_F(SelectionTree, FilesByNameAndLinksByWhereTheyLead) {
  SelectionRules out = kPlain;
  out.takeLinksOut = true;
  SelectionRules flat = kPlain;
  flat.recurse = false;
  SelectionRules backups = kPlain;
  backups.backups = true;
  SelectionRules caseless = kPlain;
  caseless.fileMask = "*.EXE";
  // Replaces "*.exe", which would otherwise exclude TOOL.EXE although the file mask now accepts
  // it.
  caseless.excludeMask = ";";
  const SelectionRules every{"*", ";", false, false, false, false};
  SelectionRules everyBackups = every;
  // The mask "*" accepts old.c.bak, so this flag alone turns its choice from kTake into kBackup.
  everyBackups.backups = true;
  // The two in.c rows differ only in recursion. With kPlain the walk enters sub and takes s.c
  // there, so the link is redundant; with `flat` it stays out of sub, and the link is the only way
  // to the file. The target is expected even for links that are not followed, such as out.c under
  // kPlain.
  const struct {
    const char* rel;
    const SelectionRules& rules;
    FileChoice expected;
    std::string target;  // the link's file, as a real path
  } cases[] = {
      {"main.c", kPlain, FileChoice::kTake, ""},
      {"TOOL.EXE", kPlain, FileChoice::kNotSelected, ""},
      {"TOOL.EXE", caseless, FileChoice::kTake, ""},  // masks ignore case
      {"old.c.bak", kPlain, FileChoice::kNotSelected, ""},
      {"old.c.bak", every, FileChoice::kTake, ""},
      {"old.c.bak", everyBackups, FileChoice::kBackup, ""},
      {"main.c", backups, FileChoice::kTake, ""},
      // Our temporaries are never inputs, whatever the masks say.
      {"main.c.lyrtmpAbC123", every, FileChoice::kTemporary, ""},
      // A link to a file the walk takes where it lies is left to the walk.
      {"in.c", kPlain, FileChoice::kLinkToTaken, tree / "sub/s.c"},
      {"in.c", flat, FileChoice::kLinkInside, tree / "sub/s.c"},
      {"hid.c", kPlain, FileChoice::kLinkInside, tree / ".hidden/h.c"},
      {"out.c", kPlain, FileChoice::kLinkLeaves, outside / "o.c"},
      {"out.c", out, FileChoice::kLinkOut, outside / "o.c"},
      {"dangling.c", kPlain, FileChoice::kTake, ""},  // reading it says why not
  };
  for (const auto& c : cases) {
    Selection s(tree.path(), c.rules);
    // Starts empty for each row, so the rows expecting "" also check that no target is reported
    // for plain files and the dangling link.
    std::string target;
    EXPECT_STREQ(Name(s.file(Entry(c.rel), target)), Name(c.expected)) << c.rel;
    EXPECT_EQ(target, c.target) << c.rel;
  }
}

TEST_F(SelectionTree, DirectoriesByNameAndLinksByWhereTheyLead) {
  SelectionRules flat = kPlain;
  flat.recurse = false;
  SelectionRules out = kPlain;
  out.enterLinksOut = true;
  SelectionRules firstComes = kPlain;  // the walk's identity check ends a loop
  firstComes.enterLinksToWalked = true;
  // The link switches are independent: enterLinksOut opens out-dir, while enterLinksToWalked opens
  // in-dir and sub/up but leaves out-dir closed. Without recursion out-dir is passed over before
  // the question of where it leads matters.
  const struct {
    const char* rel;
    const SelectionRules& rules;
    DirectoryChoice expected;
  } cases[] = {
      {"sub", kPlain, DirectoryChoice::kEnter},
      {"sub", flat, DirectoryChoice::kPassOver},
      {".hidden", kPlain, DirectoryChoice::kPassOver},
      {"hid-dir", kPlain, DirectoryChoice::kEnter},  // the walk does not come there itself
      // Links to directories the walk enters where they lie (the base, for sub/up).
      {"in-dir", kPlain, DirectoryChoice::kLinkToWalked},
      {"sub/up", kPlain, DirectoryChoice::kLinkToWalked},
      {"out-dir", kPlain, DirectoryChoice::kLinkLeaves},
      {"sub/out-deep", kPlain, DirectoryChoice::kLinkLeaves},
      {"out-dir", out, DirectoryChoice::kEnter},
      {"out-dir", flat, DirectoryChoice::kPassOver},
      {"in-dir", firstComes, DirectoryChoice::kEnter},
      {"sub/up", firstComes, DirectoryChoice::kEnter},
      {"out-dir", firstComes, DirectoryChoice::kLinkLeaves},
  };
  for (const auto& c : cases) {
    Selection s(tree.path(), c.rules);
    EXPECT_STREQ(Name(s.directory(Entry(c.rel))), Name(c.expected)) << c.rel;
  }
}

TEST_F(SelectionTree, ABaseGivenThroughALinkKeepsItsLinksInside) {
  TempDir other;
  // Without a trailing slash, since this names the link itself. The links in the tree resolve to
  // paths under tree.path(), which do not begin with this text, so comparing them with the base as
  // given would make in-dir look like a link that leaves.
  const std::string base = other / "base";
  ASSERT_EQ(::symlink(tree.path().c_str(), base.c_str()), 0);
  Selection s(base, kPlain);
  platform::WalkEntry in = Entry("in-dir");
  const std::string dir = base + "/";
  // Entry lists the tree under its real path; the directory is replaced to show the entry as a
  // walk started at `base` would.
  in.directory = dir;
  EXPECT_STREQ(Name(s.directory(in)), Name(DirectoryChoice::kLinkToWalked));
  platform::WalkEntry away = Entry("out-dir");
  away.directory = dir;
  EXPECT_STREQ(Name(s.directory(away)), Name(DirectoryChoice::kLinkLeaves));
}

TEST_F(SelectionTree, TakenOnceAFileComesOnceWhateverLinksLeadToIt) {
  Link(".hidden/h.c", "hid-too.c");
  Link(outside / "o.c", "out-too.c");
  SelectionRules once = kPlain;
  once.takeOnce = true;
  SelectionRules firstComes = once;
  firstComes.enterLinksToWalked = true;
  // The walk's order: link first, or the directory's link first.
  const struct {
    // Directories are visited but add nothing to `expected`, which has one choice per file: the
    // first row has four names and three choices.
    std::vector<const char*> rels;
    // The first and last rows visit the same names under different rules. With takeOnce, hid.c
    // claims .hidden/h.c and the two later ways to it are kReachedBefore; without it, each way is
    // judged as if it were the first. An outside file counts as reached even when its link is
    // refused, as out-too.c shows.
    const SelectionRules& rules;
    std::vector<FileChoice> expected;
  } cases[] = {
      {{"hid.c", "hid-dir", "hid-dir/h.c", "hid-too.c"},
       once,
       {FileChoice::kLinkInside, FileChoice::kReachedBefore, FileChoice::kReachedBefore}},
      {{"hid-dir", "hid-dir/h.c", "hid.c"}, once, {FileChoice::kTake, FileChoice::kReachedBefore}},
      {{"out.c", "out-too.c"}, once, {FileChoice::kLinkLeaves, FileChoice::kReachedBefore}},
      // A directory entered where it lies and through a link that came first: its files are
      // reached through links to them where they lie.
      {{"in-dir", "in-dir/s.c", "in.c"}, firstComes, {FileChoice::kTake, FileChoice::kLinkToTaken}},
      {{"hid.c", "hid-dir", "hid-dir/h.c", "hid-too.c"},
       kPlain,
       {FileChoice::kLinkInside, FileChoice::kTake, FileChoice::kLinkInside}},
  };
  for (const auto& c : cases) {
    // One Selection serves the whole row, because what it remembers from earlier names is what is
    // being tested.
    Selection s(tree.path(), c.rules);
    std::vector<FileChoice> got;
    std::string target;
    for (const char* rel : c.rels) {
      const platform::WalkEntry entry = Entry(rel);
      // A link to a directory must be listed as a directory too; otherwise it would go to file()
      // and upset the count below.
      if (entry.isDirectory)
        EXPECT_STREQ(Name(s.directory(entry)), Name(DirectoryChoice::kEnter)) << rel;
      else
        got.push_back(s.file(entry, target));
    }
    // Stops the test on a mismatch, since the loop below indexes `expected` by the size of `got`.
    ASSERT_EQ(got.size(), c.expected.size()) << c.rels[0];
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_STREQ(Name(got[i]), Name(c.expected[i])) << c.rels[0] << " #" << i;
  }
}

TEST(Selection, ADirectoryIsWalkedOnceByItsIdentity) {
  Selection s("/", kPlain);
  // Asking also records the identity, so the same question gets a different answer the second
  // time. The next two share one number with {1, 2} and are still new: both numbers must agree.
  EXPECT_TRUE(s.firstVisit({1, 2}));
  EXPECT_TRUE(s.firstVisit({1, 3}));
  EXPECT_TRUE(s.firstVisit({2, 2}));
  EXPECT_FALSE(s.firstVisit({1, 2}));
}

TEST_F(SelectionTree, TheWalkReachesARealPathWhereItsDirectoriesAreEnteredAndItsNameTaken) {
  SelectionRules flat = kPlain;
  flat.recurse = false;
  // "*" accepts old.c.bak by name, so its false below must come from the backup rule and not from
  // the masks.
  const SelectionRules backups{"*", ";", true, false, false, true};
  // Drops the slash that path() ends with. Only then does base + "x" name a sibling; with the
  // slash kept it would be a child of the tree.
  const std::string base = tree.path().substr(0, tree.path().size() - 1);
  const struct {
    // Given as a path only; the sibling's a.c, for one, is never created.
    std::string real;
    const SelectionRules& rules;
    bool reached;
  } cases[] = {
      {tree / "main.c", kPlain, true},
      {tree / "sub/s.c", kPlain, true},
      {tree / "sub/s.c", flat, false},
      {tree / "main.c", flat, true},
      {tree / ".hidden/h.c", kPlain, false},
      {tree / "TOOL.EXE", kPlain, false},
      {tree / "old.c.bak", backups, false},
      {tree / "main.c.lyrtmpAbC123", backups, false},
      {tree / "sub/s.c", backups, true},
      {outside / "o.c", kPlain, false},
      {base, kPlain, false},
      {base + "x/a.c", kPlain, false},  // a sibling whose name begins with the base's
  };
  for (const auto& c : cases) {
    Selection s(tree.path(), c.rules);
    EXPECT_EQ(s.reaches(c.real), c.reached) << c.real;
  }
  Selection s(tree.path(), kPlain);
  // The base is reached as a directory, although reaches() above refuses the same path as a file.
  EXPECT_TRUE(s.reachesDirectory(base));
  EXPECT_TRUE(s.reachesDirectory(tree / "sub"));
  EXPECT_FALSE(s.reachesDirectory(tree / ".hidden"));
  // A directory that is not entered closes off all below it, so the answer has to consider each
  // directory on the way and not just the last name.
  EXPECT_FALSE(s.reachesDirectory(tree / ".hidden/deeper"));
  EXPECT_FALSE(s.reachesDirectory(outside.path()));
  EXPECT_FALSE(Selection(tree.path(), flat).reachesDirectory(tree / "sub"));
  EXPECT_TRUE(s.inside(base));
  EXPECT_TRUE(s.inside(tree / "sub"));
  // Begins with the base's text but not with the base as a whole directory name, so a bare prefix
  // comparison would wrongly accept it.
  EXPECT_FALSE(s.inside(base + "x"));
  EXPECT_FALSE(s.inside(outside.path()));
  // The root already ends in its separator; looking for the base plus another '/' would put every
  // path outside it.
  EXPECT_TRUE(Selection("/", kPlain).inside(outside.path()));
}

}  // namespace
}  // namespace lyr::select
