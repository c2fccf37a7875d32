// What the Qt adapter hands to the window logic for what users of desktop tools expect: folders
// dropped on the frame arrive as their paths, and every move of the editor view's caret is told.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMainWindow>
#include <QMimeData>
#include <QTextEdit>
#include <QUrl>
#include <string>
#include <vector>

#include "platform/qt/qt_adapter.h"
#include "platform/qt/qt_windows.h"
#include "qt/support/child_fixture.h"

namespace lyr::qt {
namespace {

std::vector<std::vector<std::string>> gDrops;
int gCaretMoves = 0;

intptr_t RecordingFrame(ui::Window*, uint32_t message, uintptr_t, intptr_t lParam) {
  if (message == ui::WM_DROPFILES)
    gDrops.push_back(*reinterpret_cast<const std::vector<std::string>*>(lParam));
  return message == ui::WM_COMMAND ? 1 : 0;
}
intptr_t RecordingChild(ui::Window*, uint32_t message, uintptr_t, intptr_t lParam) {
  if (message == ui::WM_NOTIFY &&
      reinterpret_cast<const ui::Notification*>(lParam)->code == ui::EN_SELCHANGE)
    ++gCaretMoves;
  return 0;
}

TEST(QtDesktop, DroppedLocalPathsReachTheFrame) {
  QtAdapter adapter;
  ui::FrameSpec spec;
  spec.className = "Lyrshell";
  spec.rect = {10, 10, 620, 460};
  spec.proc = RecordingFrame;
  auto* frame = static_cast<QtFrame*>(adapter.createFrame(spec));
  ASSERT_NE(frame, nullptr);
  QMainWindow* w = frame->mainWindow();
  EXPECT_TRUE(w->acceptDrops());
  gDrops.clear();
  QMimeData data;
  const std::string odd = "/tmp/caf\xC3\xA9 dir";
  data.setUrls({QUrl::fromLocalFile("/usr/include"), QUrl::fromLocalFile(QString::fromUtf8(odd)),
                QUrl("https://example.org/x")});
  const QPoint at(100, 100);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &drop);
  ASSERT_EQ(gDrops.size(), 1u);
  EXPECT_EQ(gDrops[0], (std::vector<std::string>{"/usr/include", odd}));

  QMimeData text;  // no local file: refused
  text.setText("/usr");
  QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  refused.setAccepted(false);
  QApplication::sendEvent(w, &refused);
  EXPECT_FALSE(refused.isAccepted());
  frame->destroy();
}

class QtCaretTest : public testing::ChildFixture {};

TEST_F(QtCaretTest, EveryCaretMoveIsToldButNotANewContent) {
  ASSERT_TRUE(adapter_.registerClass({"Caret", RecordingChild, ""}));
  ui::Window* child = frame_->mdiClient()->createChild("Caret", 0);
  ASSERT_NE(child, nullptr);
  ui::RichText* view = child->createRichText({0, 0, 300, 200});
  gCaretMoves = 0;
  view->setContent({ui::TextRun{"ab\ncd\n", "", 0, 0, false}});
  EXPECT_EQ(gCaretMoves, 0);
  view->setCaretPosition(4);
  EXPECT_EQ(gCaretMoves, 1);
  view->typeText("x");
  EXPECT_EQ(gCaretMoves, 2);
}

}  // namespace
}  // namespace lyr::qt
