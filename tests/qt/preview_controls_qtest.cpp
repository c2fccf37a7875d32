// The Qt adapter's parts of the preview window: a push button reaches its window's procedure
// after the click (so the procedure may close the window), a tree tells its new selection, a
// rich text view can be read-only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTextEdit>
#include <vector>

#include "platform/qt/qt_adapter.h"
#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_windows.h"
#include "qt/support/frame_spec.h"

namespace lyr::qt {
namespace {

std::vector<uintptr_t> gCommands;
std::vector<int32_t> gNotices;
constexpr int kCloseButton = 7;

intptr_t Recording(ui::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == ui::WM_COMMAND) {
    gCommands.push_back(wParam);
    if (ui::CommandId(wParam) == kCloseButton) window->close();
    return 1;
  }
  if (message == ui::WM_NOTIFY)
    gNotices.push_back(reinterpret_cast<const ui::Notification*>(lParam)->code);
  return 0;
}

intptr_t QuietFrame(ui::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

QPushButton* WidgetOf(ui::PushButton* button) {
  return static_cast<QPushButton*>(static_cast<QtPushButton*>(button)->widget());
}

TEST(QtPreviewControls, AClickReachesTheProcedureWhichMayCloseTheWindow) {
  QtAdapter adapter;
  adapter.registerClass({"Kid", Recording, ""});
  auto* frame = adapter.createFrame(testing::TestFrameSpec(QuietFrame));
  frame->show();
  ui::Window* child = frame->mdiClient()->createChild("Kid", 0);
  ASSERT_NE(child, nullptr);
  ui::PushButton* apply = child->createPushButton({10, 10, 90, 28}, "&Apply", 5);
  ui::PushButton* close = child->createPushButton({110, 10, 90, 28}, "C&lose", kCloseButton);
  ASSERT_NE(apply, nullptr);
  EXPECT_EQ(apply->text(), "&Apply");
  EXPECT_EQ(WidgetOf(apply)->text(), "&Apply");
  gCommands.clear();

  WidgetOf(apply)->click();
  EXPECT_TRUE(gCommands.empty());  // not from inside the click
  QApplication::processEvents();
  EXPECT_EQ(gCommands, std::vector<uintptr_t>{ui::MakeCommand(5, ui::BN_CLICKED)});

  apply->setEnabled(false);
  EXPECT_FALSE(apply->isEnabled());
  WidgetOf(apply)->click();  // a disabled button takes no click
  QApplication::processEvents();
  EXPECT_EQ(gCommands.size(), 1u);

  WidgetOf(close)->click();
  QApplication::processEvents();
  EXPECT_EQ(gCommands.back(), ui::MakeCommand(kCloseButton, ui::BN_CLICKED));
  EXPECT_TRUE(frame->mdiClient()->children().empty());
  QApplication::processEvents();  // the button goes once its click is done
}

TEST(QtPreviewControls, ATreeTellsItsNewSelectionAndAViewCanBeReadOnly) {
  QtAdapter adapter;
  adapter.registerClass({"Kid", Recording, ""});
  auto* frame = adapter.createFrame(testing::TestFrameSpec(QuietFrame));
  ui::Window* child = frame->mdiClient()->createChild("Kid", 0);
  ui::Tree* tree = child->createTree({0, 0, 200, 100});
  const ui::TreeItem first = tree->insertLast(ui::kNoItem, "a.txt");
  const ui::TreeItem second = tree->insertLast(ui::kNoItem, "b.txt");
  gNotices.clear();
  tree->select(first);
  tree->select(second);
  EXPECT_EQ(gNotices, (std::vector<int32_t>{ui::TVN_SELCHANGED, ui::TVN_SELCHANGED}));

  ui::RichText* view = child->createRichText({0, 100, 200, 100});
  auto* edit = static_cast<QTextEdit*>(static_cast<QtRichText*>(view)->widget());
  EXPECT_FALSE(edit->isReadOnly());
  view->setReadOnly(true);
  EXPECT_TRUE(edit->isReadOnly());
  view->setContent({{"-old\n", "", 0, 0xB00000, false}, {"+new\n", "", 0, 0x007000, false}});
  EXPECT_EQ(view->plainText(), "-old\n+new\n");
  // A window that goes with a selected item tells nobody any more.
  child->close();
  QApplication::processEvents();
  EXPECT_TRUE(frame->mdiClient()->children().empty());
}

}  // namespace
}  // namespace lyr::qt
