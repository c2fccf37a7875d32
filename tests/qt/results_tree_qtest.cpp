// The Qt tree with children handed over in one call: under a collapsed item they wait as texts,
// yet every handle, text, order and count reads as if they were items.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QProgressBar>
#include <QTreeWidget>

#include "platform/qt/qt_adapter.h"
#include "platform/qt/qt_controls.h"
#include "platform/ui/controls.h"
#include "qt/support/child_fixture.h"

namespace lyr::qt {
namespace {

class ResultsTreeTest : public testing::ChildFixture {
 protected:
  void SetUp() override {
    ChildFixture::SetUp();
    if (HasFatalFailure()) return;
    tree_ = child_->createTree({10, 10, 400, 300});
    ASSERT_NE(tree_, nullptr);
  }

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

// The line numbers a results window gives its line items leave the lines under a collapsed file
// waiting as texts; they read back once the lines are made, and go with a deleted file.
TEST_F(ResultsTreeTest, DataOfWaitingChildrenKeepsThemWaiting) {
  auto* view = qobject_cast<QTreeWidget*>(dynamic_cast<QtTree*>(tree_)->widget());
  ASSERT_NE(view, nullptr);
  const ui::TreeItem file = tree_->insertSorted("/a.c, 2 ligne(s).");
  tree_->setItemData(file, 1);
  const std::vector<ui::TreeItem> lines =
      tree_->insertChildren(file, {"ligne    4: a", "ligne    9: b"});
  tree_->setItemData(lines[0], 4);
  tree_->setItemData(lines[1], 9);
  EXPECT_EQ(tree_->itemData(lines[1]), 9);
  EXPECT_EQ(view->topLevelItem(0)->childCount(), 0);  // still waiting
  tree_->setExpanded(file, true);
  EXPECT_EQ(view->topLevelItem(0)->childCount(), 2);
  EXPECT_EQ(tree_->itemData(lines[0]), 4);
  EXPECT_EQ(tree_->itemData(file), 1);
  tree_->deleteItem(file);
  EXPECT_EQ(tree_->itemData(file), 0);
  EXPECT_EQ(tree_->itemData(lines[1]), 0);
}

// The column is measured item by item as the tree grows; at every step it must be as wide as
// Qt's own fitting to the items shown would make it.
TEST_F(ResultsTreeTest, ColumnFitsTheWidestItemShown) {
  auto* view = qobject_cast<QTreeWidget*>(dynamic_cast<QtTree*>(tree_)->widget());
  ASSERT_NE(view, nullptr);
  auto expectFitted = [&](const char* step) {
    const int width = view->header()->sectionSize(0);
    view->resizeColumnToContents(0);
    EXPECT_EQ(width, view->header()->sectionSize(0)) << step;
  };
  const ui::TreeItem a = tree_->insertSorted("/short.c, 1 line(s).");
  expectFitted("one item");
  const int narrow = view->header()->sectionSize(0);
  const ui::TreeItem b = tree_->insertSorted("/a/much/longer/path/to/a/file.c, 2 line(s).");
  expectFitted("a wider item");
  const int wide = view->header()->sectionSize(0);
  EXPECT_GT(wide, narrow);
  tree_->insertSorted("/b.c, 1 line(s).");
  expectFitted("a narrower item");
  // Few characters, but tabs stretch it past the others.
  const ui::TreeItem tabs = tree_->insertSorted("\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tx");
  expectFitted("an item of tabs");
  tree_->deleteItem(tabs);
  expectFitted("the item of tabs deleted");
  tree_->insertChildren(a, {std::string(200, 'x')});
  expectFitted("a wide line under a collapsed file");
  EXPECT_EQ(view->header()->sectionSize(0), wide);
  tree_->setExpanded(a, true);
  expectFitted("the file expanded");
  EXPECT_GT(view->header()->sectionSize(0), wide);
  tree_->setExpanded(a, false);
  expectFitted("the file collapsed");
  tree_->setBold(b, true);
  expectFitted("bold");
  tree_->setItemText(b, "/a/much/longer/path/to/a/file.c, 2 line(s). (updated)");
  expectFitted("a longer text");
  tree_->deleteItem(b);
  expectFitted("the widest item deleted");
  EXPECT_EQ(view->header()->sectionSize(0), narrow);
}

// A file of many lines expanded at once is not laid out line by line past the first thousand,
// yet a wide line far down still widens the column.
TEST_F(ResultsTreeTest, ExpandingManyLinesStillFitsAWideOneFarDown) {
  auto* view = qobject_cast<QTreeWidget*>(dynamic_cast<QtTree*>(tree_)->widget());
  ASSERT_NE(view, nullptr);
  const ui::TreeItem file = tree_->insertSorted("/a.c, 3000 ligne(s).");
  std::vector<std::string> lines(2999, "ligne    1: int x;");
  lines.push_back("ligne 3000: " + std::string(300, 'w') + "\tend");
  std::vector<std::string_view> texts(lines.begin(), lines.end());
  tree_->insertChildren(file, texts);
  tree_->setExpanded(file, true);
  const QFontMetrics metrics(view->font());
  EXPECT_GE(
      view->header()->sectionSize(0),
      metrics.horizontalAdvance(QString::fromStdString(lines.back())) + 2 * view->indentation());
}

// The bar shows the last range and position once the event loop turns; they read back at once.
TEST_F(ResultsTreeTest, ProgressBarShowsTheLastPositionSet) {
  ui::Window* child = frame_->mdiClient()->createChild("Kid", 0);
  ui::ProgressBar* progress = child->createProgressBar({10, 320, 400, 20});
  ASSERT_NE(progress, nullptr);
  progress->setRange(0, 1000);
  for (int k = 1; k <= 600; ++k) progress->setPosition(k);
  progress->setPosition(5000);  // beyond the range: stops at its end
  EXPECT_EQ(progress->position(), 1000);
  progress->setRange(0, 500);
  EXPECT_EQ(progress->position(), 500);
  EXPECT_EQ(progress->rangeHigh(), 500);
  QApplication::processEvents();
  auto* bar = qobject_cast<QProgressBar*>(dynamic_cast<QtProgressBar*>(progress)->widget());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->maximum(), 500);
  EXPECT_EQ(bar->value(), 500);
  // A search that lists no file sets an empty range: the bar stays empty, never "busy".
  progress->setRange(0, 0);
  QApplication::processEvents();
  EXPECT_EQ(progress->rangeHigh(), 0);
  EXPECT_LT(bar->minimum(), bar->maximum());
  EXPECT_EQ(bar->value(), 0);
}

}  // namespace
}  // namespace lyr::qt
