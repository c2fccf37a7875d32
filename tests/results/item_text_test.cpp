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

}  // namespace
}  // namespace lyr::results
