// WalkListedAhead: with helpers listing ahead, the visitor sees what the platform's walk shows it.
#include "search/tree_walk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dir_walk.h"
#include "support/temp_dir.h"

namespace lyr::search {
namespace {

using lyr::testing::TempDir;
using platform::WalkEntry;
using platform::WalkStep;

// Records every visit (with the entry's kind), entering and unlistable directory; skips directories
// whose name begins with `skip`, with `once` those whose identity was entered before, and quits at
// visit number `quitAt`.
class Recorder : public platform::WalkVisitor {
 public:
  WalkStep visit(const WalkEntry& e) override {
    log += std::string(e.directory) + std::string(e.name) + (e.isDirectory ? "/" : "") +
           (e.isRegular ? " regular" : "") + (e.isLink ? " link" : "") + "\n";
    if (++visits == quitAt) return WalkStep::Quit;
    if (e.isDirectory && !skip.empty() && e.name.substr(0, skip.size()) == skip)
      return WalkStep::Skip;
    return WalkStep::Continue;
  }
  WalkStep unlistable(std::string_view directory, std::error_code reason) override {
    log += "unlistable " + std::string(directory) + " " + std::to_string(reason.value()) + "\n";
    return WalkStep::Continue;
  }
  WalkStep entering(std::string_view directory, const platform::DirIdentity& identity) override {
    log += "entering " + std::string(directory) + "\n";
    if (once && std::find(entered.begin(), entered.end(), identity) != entered.end())
      return WalkStep::Skip;
    entered.push_back(identity);
    return WalkStep::Continue;
  }
  std::string log;
  std::string skip;
  bool once = false;
  std::vector<platform::DirIdentity> entered;
  int visits = 0;
  int quitAt = -1;
};

TEST(TreeWalk, SameVisitsAsThePlatformWalk) {
  TempDir tree;
  for (int d = 0; d < 6; ++d)
    for (int f = 0; f < 4; ++f)
      tree.write("d" + std::to_string(d) + "/e" + std::to_string(f % 2) + "/f" + std::to_string(f),
                 "x");
  tree.write("skipped/inner/f", "x");
  tree.write(".hidden/f", "x");
  tree.write("top.txt", "x");
  // A loop back to the top, a link to a directory elsewhere in the tree, a dangling link.
  ASSERT_EQ(::symlink(tree.path().c_str(), (tree.path() + "d1/e0/loop").c_str()), 0);
  ASSERT_EQ(::symlink((tree.path() + "d2").c_str(), (tree.path() + "d3/to-d2").c_str()), 0);
  ASSERT_EQ(::symlink("/nonexistent-lyr", (tree.path() + "d4/gone").c_str()), 0);
  const struct {
    const char* skip;
    int quitAt;
    bool guessAll;
    bool once;
  } cases[] = {{"", -1, true, false},   {"skip", -1, true, false}, {"", 25, true, false},
               {"d", -1, false, false}, {"e", 40, true, false},    {"", -1, true, true}};
  for (const auto& c : cases) {
    Recorder expected;
    expected.skip = c.skip;
    expected.quitAt = c.quitAt;
    expected.once = c.once;
    const WalkStep step = platform::WalkDirectory(tree.path(), expected);
    for (int listers : {0, 1, 4}) {
      SCOPED_TRACE(std::string("skip ") + c.skip + " quit " + std::to_string(c.quitAt) +
                   " listers " + std::to_string(listers));
      Recorder got;
      got.skip = c.skip;
      got.quitAt = c.quitAt;
      got.once = c.once;
      // A guess that is wrong for some directories only costs listings.
      const EnterGuess guess = [&](std::string_view, std::string_view name) {
        return c.guessAll || name[0] != 'e';
      };
      EXPECT_EQ(WalkListedAhead(tree.path(), got, guess, listers), step);
      EXPECT_EQ(got.log, expected.log);
    }
  }
  Recorder unlistable;
  EXPECT_EQ(WalkListedAhead(tree.path() + "none/", unlistable, {}, 2), WalkStep::Continue);
  EXPECT_EQ(unlistable.log, "unlistable " + tree.path() + "none/ 2\n");
  // Skipping the directories entered before leaves d2 to one of its two paths.
  Recorder once;
  once.once = true;
  WalkListedAhead(
      tree.path(), once, [](std::string_view, std::string_view) { return true; }, 2);
  const auto count = [&](const std::string& text) {
    size_t n = 0;
    for (size_t at = once.log.find(text); at != std::string::npos; at = once.log.find(text, at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(count("/e0/f0 regular\n"), 6u) << once.log;  // d0 .. d5, d2's once
}

}  // namespace
}  // namespace lyr::search
