// What every adapter's tree must do alike, run against the headless tree and the Qt tree: the
// order of sorted root items, children, the walk of visible items, bold state, texts as bytes,
// deletion with its children and stale handles.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls.h"

namespace lyr::testing {

// The texts of the root items in order.
inline std::vector<std::string> RootTexts(const ui::Tree& tree) {
  std::vector<std::string> out;
  for (ui::TreeItem i = tree.root(); i != ui::kNoItem; i = tree.nextSibling(i))
    out.push_back(tree.itemText(i));
  return out;
}

inline void CheckTreeConformance(ui::Tree& tree) {
  // Sorted at the root: bytes compared with ASCII case folded (so "," before "."), bytes from 128
  // up after letters.
  const ui::TreeItem b = tree.insertSorted("b.c, 1 ligne(s).");
  const ui::TreeItem upper = tree.insertSorted("A.c, 2 ligne(s).");
  tree.insertSorted("a.c, 1 ligne(s).");
  tree.insertSorted("a, 3 ligne(s).");
  tree.insertSorted("\xe9t\xe9.c, 1 ligne(s).");  // bytes from 128 up sort after letters
  EXPECT_EQ(RootTexts(tree),
            (std::vector<std::string>{"a, 3 ligne(s).", "a.c, 1 ligne(s).", "A.c, 2 ligne(s).",
                                      "b.c, 1 ligne(s).", "\xe9t\xe9.c, 1 ligne(s)."}));
  // Children last under their parent; the walk of visible items follows the expanded state.
  const ui::TreeItem l1 = tree.insertLast(upper, "ligne    1: one");
  const ui::TreeItem l2 = tree.insertLast(upper, "ligne    2: \xe9");
  const std::vector<ui::TreeItem> more = tree.insertChildren(b, {"ligne    7: x", "ligne    9: y"});
  ASSERT_EQ(more.size(), 2u);
  EXPECT_EQ(tree.parent(l2), upper);
  EXPECT_EQ(tree.parent(upper), ui::kNoItem);
  EXPECT_EQ(tree.firstChild(upper), l1);
  EXPECT_EQ(tree.nextSibling(l1), l2);
  EXPECT_EQ(tree.nextSibling(l2), ui::kNoItem);
  EXPECT_EQ(tree.itemText(l2), "ligne    2: \xe9");
  EXPECT_EQ(tree.nextSibling(more[0]), more[1]);
  EXPECT_FALSE(tree.isExpanded(upper));
  EXPECT_EQ(tree.nextVisible(upper), b);
  tree.setExpanded(upper, true);
  EXPECT_TRUE(tree.isExpanded(upper));
  EXPECT_EQ(tree.nextVisible(upper), l1);
  EXPECT_EQ(tree.nextVisible(l2), b);
  EXPECT_EQ(tree.count(), 9);
  // Bold state and texts.
  tree.setBold(l1, true);
  EXPECT_TRUE(tree.isBold(l1));
  EXPECT_FALSE(tree.isBold(l2));
  tree.setItemText(l1, "ligne    1: fixed");
  EXPECT_EQ(tree.itemText(l1), "ligne    1: fixed");
  EXPECT_TRUE(tree.isBold(l1));
  // Item data: 0 until set, kept across text changes and across the expanding of a parent whose
  // children came in one call, gone with a deleted item.
  EXPECT_EQ(tree.itemData(l2), 0);
  tree.setItemData(upper, 3);
  tree.setItemData(l1, 1);
  tree.setItemData(more[1], 9);
  tree.setItemText(upper, "A.c, 2 ligne(s). ");
  tree.setItemText(upper, "A.c, 2 ligne(s).");
  EXPECT_EQ(tree.itemData(upper), 3);
  EXPECT_EQ(tree.itemData(l1), 1);
  EXPECT_EQ(tree.itemData(more[0]), 0);
  tree.setExpanded(b, true);
  EXPECT_EQ(tree.itemData(more[1]), 9);
  tree.setExpanded(b, false);
  EXPECT_EQ(tree.itemData(ui::kNoItem), 0);
  // Selection; deleting a parent takes its children, and their handles go stale.
  tree.select(l2);
  EXPECT_EQ(tree.selection(), l2);
  tree.deleteItem(upper);
  EXPECT_EQ(tree.count(), 6);
  EXPECT_NE(tree.selection(), l2);
  EXPECT_EQ(tree.itemText(l2), "");
  EXPECT_EQ(tree.parent(l1), ui::kNoItem);
  EXPECT_FALSE(tree.isBold(l1));
  EXPECT_EQ(tree.itemData(l1), 0);
  EXPECT_EQ(tree.itemData(upper), 0);
  tree.setItemData(l1, 5);
  EXPECT_EQ(tree.itemData(l1), 0);
  EXPECT_EQ(tree.itemData(more[1]), 9);
  EXPECT_EQ(tree.insertLast(upper, "orphan"), ui::kNoItem);
  EXPECT_TRUE(tree.insertChildren(upper, {"orphan"}).empty());
  ui::ChildTexts orphans;
  orphans.add("orphan", 1);
  EXPECT_EQ(tree.appendChildren(upper, std::move(orphans)), 0u);
  EXPECT_EQ(tree.count(), 6);
  EXPECT_EQ(RootTexts(tree).front(), "a, 3 ligne(s).");
  // Children with their data in one call, after those already there; their texts and data
  // read back before and after the parent is expanded, and a second block follows the first.
  {
    const ui::TreeItem file = tree.insertSorted("c.c");
    tree.insertLast(file, "ligne    1: first");
    ui::ChildTexts block;
    block.add("ligne    2: x", 2);
    block.add("ligne    3: \xe9", -3);
    block.add("", 0);
    EXPECT_EQ(tree.appendChildren(file, std::move(block)), 3u);
    EXPECT_TRUE(block.empty());
    ui::ChildTexts more;
    more.add("ligne    9: y", 9);
    EXPECT_EQ(tree.appendChildren(file, std::move(more)), 1u);
    std::vector<std::pair<std::string, int64_t>> children;
    for (ui::TreeItem i = tree.firstChild(file); i != ui::kNoItem; i = tree.nextSibling(i))
      children.emplace_back(tree.itemText(i), tree.itemData(i));
    const std::vector<std::pair<std::string, int64_t>> expected{{"ligne    1: first", 0},
                                                                {"ligne    2: x", 2},
                                                                {"ligne    3: \xe9", -3},
                                                                {"", 0},
                                                                {"ligne    9: y", 9}};
    EXPECT_EQ(children, expected);
    EXPECT_EQ(tree.count(), 12);
    tree.setExpanded(file, true);
    const ui::TreeItem second = tree.nextSibling(tree.firstChild(file));
    EXPECT_EQ(tree.itemData(second), 2);
    tree.setItemData(second, 7);
    EXPECT_EQ(tree.itemData(second), 7);
    tree.deleteItem(file);
    EXPECT_EQ(tree.itemData(second), 0);
    EXPECT_EQ(tree.count(), 6);
  }
  tree.deleteAll();
  EXPECT_EQ(tree.root(), ui::kNoItem);
  EXPECT_EQ(tree.count(), 0);
  EXPECT_EQ(tree.selection(), ui::kNoItem);
}

}  // namespace lyr::testing
