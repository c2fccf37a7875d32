// The Qt tree's extended selection as the results window reads it, Ctrl+C and the context menu
// key as notifications, and the clipboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTreeWidget>

#include "platform/qt/qt_controls.h"
#include "platform/ui/controls.h"
#include "qt/support/child_fixture.h"

namespace lyr::qt {
namespace {

// RecordingProc appends to this and the test reads it. Being global, it keeps earlier entries
// until it is cleared.
std::vector<ui::Notification> notes;

intptr_t RecordingProc(ui::Window*, uint32_t message, uintptr_t, intptr_t lParam) {
  // lParam carries a pointer, so the notification is stored by value and the checks need not rely
  // on the sender's object still existing.
  if (message == ui::WM_NOTIFY) notes.push_back(*reinterpret_cast<const ui::Notification*>(lParam));
  return message == ui::WM_NOTIFY ? 1 : 0;
}

class SelectionTest : public testing::ChildFixture {};

TEST_F(SelectionTest, SelectedItemsInDisplayOrderAndCtrlC) {
  // The class must be registered before createChild can name it; a window of its own class brings
  // the tree's notifications to RecordingProc.
  ASSERT_TRUE(adapter_.registerClass({"Recording", RecordingProc, ""}));
  ui::Window* kid = frame_->mdiClient()->createChild("Recording", 0);
  ASSERT_NE(kid, nullptr);
  ui::Tree* tree = kid->createTree({10, 10, 400, 200});
  ASSERT_NE(tree, nullptr);
  const ui::TreeItem a = tree->insertSorted("/a.c, 2 ligne(s).");
  const std::vector<ui::TreeItem> lines =
      tree->insertChildren(a, {"ligne    1: x", "ligne    2: y"});
  const ui::TreeItem b = tree->insertSorted("/b.c, 1 ligne(s).");
  tree->setExpanded(a, true);
  auto* widget = static_cast<QTreeWidget*>(static_cast<QtTree*>(tree)->widget());
  tree->select(b);
  // Ctrl with a click adds to the selection.
  widget->selectionModel()->select(widget->indexFromItem(widget->topLevelItem(0)->child(1)),
                                   QItemSelectionModel::Select);
  // b was selected first and the second line of a after it, yet lines[1] comes first because it
  // stands above b in the tree.
  EXPECT_EQ(tree->selectedItems(), (std::vector<ui::TreeItem>{lines[1], b}));
  tree->select(a);  // alone again
  EXPECT_EQ(tree->selectedItems(), std::vector<ui::TreeItem>{a});
  tree->select(ui::kNoItem);
  EXPECT_TRUE(tree->selectedItems().empty());

  // Drops whatever the selections above have recorded, so that the count below starts at zero.
  notes.clear();
  QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, "c");
  // sendEvent delivers before it returns, so the notification can be checked without running the
  // event loop.
  QApplication::sendEvent(widget, &copy);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].code, ui::TVN_KEYDOWN);
  EXPECT_EQ(notes[0].key, 'C');
  EXPECT_TRUE(notes[0].control);

  tree->select(lines[0]);
  QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(5, 5), widget->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(widget, &menu);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[1].code, ui::NM_RCLICK);
  EXPECT_EQ(tree->selection(), lines[0]);

  adapter_.setClipboardText("caf\xc3\xa9 copied");
  // The clipboard text is taken as UTF-8: the two bytes c3 a9 must arrive as one character.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("caf\xc3\xa9 copied"));
}

}  // namespace
}  // namespace lyr::qt
