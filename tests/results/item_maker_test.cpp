// The items made of reported lines: the printer's texts and the data of each line, the same on
// one thread and on several, whatever the runs' sizes.
#include "results/item_maker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/item_text.h"

namespace lyr::results {
namespace {

// What a line item is, from the printer and the data rules directly.
std::pair<std::string, int64_t> Expected(int32_t number, std::string_view line) {
  search::ItemTexts texts;
  const std::string item(texts.line(number, line));
  return {item, LineItemData(number, IsLineEditable(item, line))};
}

std::vector<std::pair<std::string, int64_t>> Items(const ui::ChildTexts& items) {
  std::vector<std::pair<std::string, int64_t>> out;
  for (size_t k = 0; k < items.size(); ++k) out.emplace_back(items.at(k), items.data[k]);
  return out;
}

TEST(MakeLineItems, TextsAndDataOfLinesAndOffsets) {
  const std::string zero("a\0b", 3);
  const std::string longLine(5000, 'x');  // cut by the printer: not editable
  ReportedLines reported;
  reported.addLine(7, "int needle;");
  reported.addLine(12, zero);
  reported.addLine(13, "");
  reported.addLine(99999, longLine);
  ui::ChildTexts items;
  search::ItemTexts texts;
  MakeLineItems(reported, items, texts);
  const std::vector<std::pair<std::string, int64_t>> expected{
      Expected(7, "int needle;"), Expected(12, zero), Expected(13, ""), Expected(99999, longLine)};
  EXPECT_EQ(Items(items), expected);
  EXPECT_EQ(items.data[0], 7);
  EXPECT_LT(items.data[1], 0);  // a zero byte: not editable
  EXPECT_LT(items.data[3], 0);

  ReportedLines offsets;
  offsets.addOffset(0x1f);
  offsets.addOffset(0);
  ui::ChildTexts offsetItems;
  MakeLineItems(offsets, offsetItems, texts);
  EXPECT_EQ(Items(offsetItems), (std::vector<std::pair<std::string, int64_t>>{
                                    {"offset :    1Fh", 0}, {"offset :     0h", 0}}));
}

// Many runs of many sizes on four threads give what one thread gives, run by run; so does a
// second job on the same maker, and one after stop().
TEST(ItemMaker, SeveralThreadsMakeWhatOneMakes) {
  std::vector<ReportedLines> runs(40);
  int32_t number = 1;
  for (size_t r = 0; r < runs.size(); ++r)
    for (size_t k = 0; k < (r * 37) % 300 + (r == 5 ? 3000 : 0); ++k, ++number) {
      if (k % 50 == 49)
        runs[r].addOffset(static_cast<uint64_t>(number));
      else
        runs[r].addLine(number, std::string(k % 90, static_cast<char>('a' + r % 26)));
    }
  std::vector<ui::ChildTexts> alone(runs.size());
  search::ItemTexts texts;
  for (size_t r = 0; r < runs.size(); ++r) MakeLineItems(runs[r], alone[r], texts);

  ItemMaker maker(4);
  for (int job = 0; job < 3; ++job) {
    SCOPED_TRACE(job);
    std::vector<ui::ChildTexts> made;
    maker.make(runs, made);
    ASSERT_EQ(made.size(), runs.size());
    for (size_t r = 0; r < runs.size(); ++r) EXPECT_EQ(Items(made[r]), Items(alone[r])) << r;
    if (job == 1) maker.stop();
  }
  std::vector<ui::ChildTexts> none{ui::ChildTexts()};
  maker.make({}, none);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace lyr::results
