// The in-memory results tree, the root-item order, and the results text written from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/item_order.h"
#include "search/results_model.h"

namespace lyr::search {
namespace {

// Roots are added unsorted and read back by index, so the expected list shows where add placed
// each one. The second "/d/b" stays an item of its own, and "/d/a" precedes "/d/a,c" because a
// prefix sorts first.
TEST(TreeOrder, CaseFoldedThenRawThenAfterEquals) {
  const std::vector<std::string> texts = {"/d/b",    "/d/B",  "/d/a.c", "/d/A", "/d/a",
                                          "/d/\xe9", "/d/_x", "/d/a,c", "/d/b"};
  ResultsModel model;
  for (const std::string& t : texts) model.add(kNoItem, t, true);
  std::vector<std::string> order;
  for (size_t i = 0; i < model.rootCount(); ++i) order.emplace_back(model.text(model.root(i)));
  // Letters compare folded ('_' is 95, before 'a' at 97); "A" and "a" tie, broken by raw bytes;
  // bytes above 127 come last.
  EXPECT_EQ(order, (std::vector<std::string>{"/d/_x", "/d/A", "/d/a", "/d/a,c", "/d/a.c", "/d/B",
                                             "/d/b", "/d/b", "/d/\xe9"}));
  // The folded comparison decides at the third letter, c before d. Raw bytes alone would say the
  // opposite, since 'a' (97) is above 'A' (65).
  EXPECT_LT(platform::CompareItemTexts("abc", "ABD"), 0);
  EXPECT_LT(platform::CompareItemTexts("ab", "abc"), 0);
  EXPECT_EQ(platform::CompareItemTexts("same", "same"), 0);
}

TEST(TreeOrder, EqualTextsKeepTheirArrivalOrder) {
  const std::vector<std::string> siblings = {"a", "b", "b", "c"};
  auto at = [&](size_t i) { return siblings[i]; };
  // A new text goes in after the last equal one: the two "b" stand at 1 and 2, so the index is 3.
  EXPECT_EQ(platform::SortedInsertIndex(siblings.size(), at, "b"), 3u);
  EXPECT_EQ(platform::SortedInsertIndex(siblings.size(), at, "B"), 1u);  // "B" sorts before "b"
  EXPECT_EQ(platform::SortedInsertIndex(0, at, "x"), 0u);
}

TEST(ResultsModel, ChildrenRemovalAndVisibleOrder) {
  ResultsModel m;
  const ItemId b = m.add(kNoItem, "/d/b", true);
  const ItemId b1 = m.add(b, "ligne    1: x", false);
  const ItemId b2 = m.add(b, "ligne    2: y", false);
  const ItemId a = m.add(kNoItem, "/d/a", true);
  m.add(a, "ligne    7: z", false);
  // No item has this id, so the add is refused with kNoItem.
  EXPECT_EQ(m.add(12345, "orphan", false), kNoItem);
  m.setText(b, "/d/b, 2 ligne(s).");
  EXPECT_EQ(m.parent(b2), b);
  EXPECT_EQ(m.firstChild(b), b1);
  EXPECT_EQ(m.nextSibling(b1), b2);
  // Only b is expanded, so the walk below passes over the child of a.
  m.setExpanded(b, true);
  std::vector<std::string> shown;
  for (ItemId i = m.firstVisible(); i != kNoItem; i = m.nextVisible(i))
    shown.emplace_back(m.text(i));
  EXPECT_EQ(shown, (std::vector<std::string>{"/d/a", "/d/b, 2 ligne(s).", "ligne    1: x",
                                             "ligne    2: y"}));
  m.remove(b1);
  m.remove(a);
  EXPECT_FALSE(m.contains(a));
  EXPECT_EQ(m.text(a), "");
  EXPECT_EQ(m.firstChild(b), b2);
  EXPECT_EQ(m.rootCount(), 1u);
  m.remove(a);  // twice: ignored
}

std::string Written(const std::string& caption, const std::string& status, ResultsWalk& walk) {
  char* data = nullptr;
  size_t size = 0;
  std::FILE* out = ::open_memstream(&data, &size);
  EXPECT_TRUE(WriteResultsText(out, caption, status, walk));
  // fclose flushes the stream and brings data and size up to date, so the string is built only
  // after it. The buffer is then the caller's to free.
  std::fclose(out);
  std::string text(data, size);
  std::free(data);
  return text;
}

TEST(WriteResultsText, ExpandedAndCollapsedItemsAndCuts) {
  ResultsModel m;
  ModelSink sink(m);  // file items come expanded
  sink.fileFound("/d/f");
  sink.lineMatched(3, "a, \"b\"");
  // Three blanks of indent, the 12 bytes of "ligne   10: " and 1008 x fill the 1023 bytes a
  // written line may have.
  sink.lineMatched(10, std::string(2000, 'x'));
  sink.fileEnded("/d/f", 2, MatchUnit::kLines);
  sink.fileFound("/d/g");
  // No fileEnded follows for this file, so its item is written as the bare path, without a count.
  sink.offsetMatched(10);
  ASSERT_EQ(m.rootCount(), 2u);
  // Index 1 is "/d/g", which sorts after "/d/f". Once collapsed, its match is left out of the
  // text.
  m.setExpanded(m.root(1), false);
  ModelWalk walk(m);
  const std::string longCaption(1500, 'c');
  EXPECT_EQ(Written(longCaption, "End of search", walk),
            std::string(1023, 'c') +
                "\nEnd of search\n/d/f, 2 ligne(s).\n   ligne    3: a, \"b\"\n" +
                "   ligne   10: " + std::string(1020 - 12, 'x') + "\n/d/g\n");
}

TEST(WriteResultsText, EmptyTreeGivesTheTwoHeaderLines) {
  ResultsModel m;
  ModelWalk walk(m);
  EXPECT_EQ(Written("SEARCH x", "Processing: /d/f.    ", walk),
            "SEARCH x\nProcessing: /d/f.    \n");
}

}  // namespace
}  // namespace lyr::search
