// The line of a line item: split and joined by the modify dialog, written by the update.
#include "results/item_text.h"

#include <gtest/gtest.h>

namespace lyr::results {
namespace {

TEST(LineItem, SplitAndJoinKeepTheLabel) {
  const LineItemParts parts = SplitLineItem("ligne   10: a: b");
  EXPECT_EQ(parts.label, "ligne   10");
  EXPECT_EQ(parts.line, "a: b");
  EXPECT_EQ(LineOfItem("ligne   10: a: b"), "a: b");

  EXPECT_EQ(JoinLineItem("ligne   10: a: b", "new: text"), "ligne   10: new: text");
  EXPECT_EQ(JoinLineItem("ligne    1: old", ""), "ligne    1: ");
  // Bytes that are not valid UTF-8 pass through untouched.
  EXPECT_EQ(JoinLineItem("ligne    1: x", "caf\xe9\xff"), "ligne    1: caf\xe9\xff");

  const std::string longLine(2000, 'z');
  const std::string joined = JoinLineItem("ligne    1: x", longLine);
  EXPECT_EQ(joined.size(), 1023u);
  EXPECT_EQ(joined.substr(0, 12), "ligne    1: ");
}

TEST(LineItem, EditableOnlyWhenTheItemHoldsTheWholeLine) {
  using namespace std::string_literals;
  const std::string fits(kModifyTextLimit - 12, 'x');  // 12: "ligne    1: "
  const struct {
    std::string item;
    std::string line;
    bool editable;
  } cases[] = {
      {"ligne    1: abc", "abc", true},
      {"ligne    1: ", "", true},
      {"ligne    1: " + fits, fits, true},
      {"ligne    1: " + fits + "x", fits + "x", false},     // more than the dialog holds
      {"ligne    1: " + fits.substr(0, 100), fits, false},  // the item is cut
      {"ligne    1: a^@b", "a\0b"s, false},                 // a zero byte the item cannot hold
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsLineEditable(c.item, c.line), c.editable) << c.item.substr(0, 40);
  EXPECT_EQ(LineNumberOfData(LineItemData(70000, true)), 70000);
  EXPECT_EQ(LineNumberOfData(LineItemData(70000, false)), 70000);
  EXPECT_TRUE(IsEditableData(LineItemData(3, true)));
  EXPECT_FALSE(IsEditableData(LineItemData(3, false)));
  EXPECT_FALSE(IsEditableData(0));  // an offset item
}

}  // namespace
}  // namespace lyr::results
