// The search's rule for links, through the whole run on one thread and on several: links inside
// the tree searched once, links out of it told and counted in the end text unless followed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "search/search_query.h"
#include "search/search_run.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace lyr::search {
namespace {

using lyr::testing::TempDir;
using testing::RecordingSink;

TEST(LinkRule, LinksOutAreToldAndCountedUnlessFollowed) {
  TempDir tree, outside;
  tree.write("a.txt", "cat\n");
  tree.write("sub/b.txt", "cat\n");
  outside.write("o/c.txt", "cat\n");
  ASSERT_EQ(::symlink("sub", (tree.path() + "again").c_str()), 0);
  ASSERT_EQ(::symlink((outside / "o").c_str(), (tree.path() + "away").c_str()), 0);
  for (const int threads : {1, 4}) {
    for (const bool follow : {false, true}) {
      SCOPED_TRACE(std::to_string(threads) + " thread(s), follow " + std::to_string(follow));
      SearchQuery q;
      q.baseDir = tree.path();
      q.excludeMask = ";";
      q.word1 = "cat";
      q.flags = kRecurse | (follow ? kFollowLinks : 0u);
      RecordingSink sink;
      StopToken stop;
      const SearchCounts counts = RunSearch(q, sink, stop, threads);
      // sub once, under its own path; the directory outside only when followed.
      const std::string items = sink.items();
      EXPECT_NE(items.find(tree / "sub/b.txt"), std::string::npos) << items;
      EXPECT_EQ(items.find(tree / "again/"), std::string::npos) << items;
      EXPECT_EQ(items.find(tree / "away/c.txt") != std::string::npos, follow) << items;
      EXPECT_EQ(counts.fileCount, follow ? 3 : 2);
      EXPECT_EQ(counts.skippedLinks, follow ? 0 : 1);
      const std::string told = "link skipped " + tree / "away";
      EXPECT_EQ(sink.text().find(told) != std::string::npos, !follow) << sink.text();
      EXPECT_EQ(sink.status, follow ? "End of search, 3 line(s) matching in 3 \\ 3 file(s)."
                                    : "End of search, 2 line(s) matching in 2 \\ 2 file(s). 1 "
                                      "link(s) out of the directory not followed.");
    }
  }
}

}  // namespace
}  // namespace lyr::search
