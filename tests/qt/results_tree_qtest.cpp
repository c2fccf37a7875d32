// The Qt tree with children handed over in one call: under a collapsed item they wait as texts,
// yet every handle, text, order and count reads as if they were items.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/qt/qt_adapter.h"
#include "platform/ui/controls.h"

namespace lyr::qt {
namespace {

intptr_t QuietProc(ui::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

class ResultsTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(adapter_.registerClass({"Kid", QuietProc, ""}));
    ui::FrameSpec spec;
    spec.className = "Lyrshell";
    spec.rect = {10, 10, 620, 460};
    spec.proc = QuietProc;
    frame_ = adapter_.createFrame(spec);
    ASSERT_NE(frame_, nullptr);
    ui::Window* child = frame_->mdiClient()->createChild("Kid", 0);
    ASSERT_NE(child, nullptr);
    tree_ = child->createTree({10, 10, 400, 300});
    ASSERT_NE(tree_, nullptr);
  }
  void TearDown() override { frame_->destroy(); }

  QtAdapter adapter_;
  ui::FrameWindow* frame_ = nullptr;
  ui::Tree* tree_ = nullptr;
};

TEST_F(ResultsTreeTest, ChildrenOfACollapsedItemReadAsItems) {
  const ui::TreeItem file = tree_->insertSorted("/a.c, 3 ligne(s).");
  const std::vector<ui::TreeItem> lines =
      tree_->insertChildren(file, {"ligne    1: one", "ligne    2: caf\xe9", "ligne    3: three"});
  ASSERT_EQ(lines.size(), 3u);
  const ui::TreeItem other = tree_->insertSorted("/b.c, 1 ligne(s).");
  EXPECT_EQ(tree_->count(), 5);
  // Collapsed: the display order skips the lines.
  EXPECT_EQ(tree_->nextVisible(file), other);
  // Asked for, they are there in their order, bytes as given.
  EXPECT_EQ(tree_->itemText(lines[1]), "ligne    2: caf\xe9");
  EXPECT_EQ(tree_->parent(lines[1]), file);
  EXPECT_EQ(tree_->firstChild(file), lines[0]);
  EXPECT_EQ(tree_->nextSibling(lines[0]), lines[1]);
  EXPECT_EQ(tree_->nextSibling(lines[2]), ui::kNoItem);
  // A line added later comes after them.
  const ui::TreeItem fourth = tree_->insertLast(file, "ligne    4: four");
  EXPECT_EQ(tree_->nextSibling(lines[2]), fourth);
  EXPECT_EQ(tree_->count(), 6);
}

TEST_F(ResultsTreeTest, ExpandingShowsWaitingChildrenAndDeletingDropsThem) {
  const ui::TreeItem a = tree_->insertSorted("a");
  const std::vector<ui::TreeItem> lines = tree_->insertChildren(a, {"x", "y"});
  const ui::TreeItem b = tree_->insertSorted("b");
  const std::vector<ui::TreeItem> more = tree_->insertChildren(b, {"z"});
  tree_->setExpanded(a, true);
  EXPECT_EQ(tree_->nextVisible(a), lines[0]);
  EXPECT_EQ(tree_->nextVisible(lines[1]), b);
  // Children given to an expanded item become items at once.
  const std::vector<ui::TreeItem> late = tree_->insertChildren(a, {"w"});
  EXPECT_EQ(tree_->nextVisible(lines[1]), late[0]);
  // A deleted item takes its waiting children with it; their handles name nothing.
  tree_->deleteItem(b);
  EXPECT_EQ(tree_->count(), 4);
  EXPECT_EQ(tree_->itemText(more[0]), "");
  EXPECT_EQ(tree_->parent(more[0]), ui::kNoItem);
  EXPECT_TRUE(tree_->insertChildren(b, {"gone"}).empty());
  tree_->deleteAll();
  EXPECT_EQ(tree_->count(), 0);
  EXPECT_EQ(tree_->itemText(lines[0]), "");
}

}  // namespace
}  // namespace lyr::qt
