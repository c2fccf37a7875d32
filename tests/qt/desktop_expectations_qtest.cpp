// What the Qt adapter hands to the window logic for what users of desktop tools expect: folders
// dropped on the frame arrive as their paths, and every move of the editor view's caret is told.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMainWindow>
#include <QMimeData>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>
#include <string>
#include <vector>

#include "platform/qt/palette.h"
#include "platform/qt/qt_adapter.h"
#include "platform/qt/qt_windows.h"
#include "qt/support/child_fixture.h"

namespace lyr::qt {
namespace {

// Shared by the window procedures and the tests. The values outlast a test, so a test resets the
// one it uses before it acts. Each entry of gDrops is one WM_DROPFILES message with all its paths.
std::vector<std::vector<std::string>> gDrops;
int gCaretMoves = 0;

intptr_t RecordingFrame(ui::Window*, uint32_t message, uintptr_t, intptr_t lParam) {
  // For this message lParam points to the sender's vector, so the paths are copied and not kept by
  // pointer.
  if (message == ui::WM_DROPFILES)
    gDrops.push_back(*reinterpret_cast<const std::vector<std::string>*>(lParam));
  return message == ui::WM_COMMAND ? 1 : 0;
}
intptr_t RecordingChild(ui::Window*, uint32_t message, uintptr_t, intptr_t lParam) {
  // lParam points to a Notification only for WM_NOTIFY, so the message must be compared before the
  // cast is read.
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
  // The web address has no local path. It is left out of the list but does not spoil the drag,
  // since the other two are local.
  data.setUrls({QUrl::fromLocalFile("/usr/include"), QUrl::fromLocalFile(QString::fromUtf8(odd)),
                QUrl("https://example.org/x")});
  const QPoint at(100, 100);
  // The events are built and sent by hand, so no real drag or mouse is needed. As in a real drag,
  // the enter event comes before the drop.
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &drop);
  // The whole drop arrives as one message, not one per path.
  ASSERT_EQ(gDrops.size(), 1u);
  EXPECT_EQ(gDrops[0], (std::vector<std::string>{"/usr/include", odd}));

  QMimeData text;  // no local file: refused
  text.setText("/usr");
  QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  // Cleared first, so that the final state shows what the window decided and not how the event
  // began.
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
  // Reset once the view exists, so that nothing told while it was created is counted.
  gCaretMoves = 0;
  view->setContent({ui::TextRun{"ab\ncd\n", "", 0, 0, false}});
  EXPECT_EQ(gCaretMoves, 0);
  // Position 4 lies between "c" and "d" on the second line. Typing "x" there moves the caret to 5,
  // which must be told exactly once more.
  view->setCaretPosition(4);
  EXPECT_EQ(gCaretMoves, 1);
  view->typeText("x");
  EXPECT_EQ(gCaretMoves, 2);
}

// The keyword blue and any other text colour stay readable on a light and on a dark background.
TEST(QtPalette, TextColoursAreReadableOnLightAndDarkBackgrounds) {
  const QColor white(255, 255, 255), dark(35, 35, 35);
  // An empty result means that no colour of its own is set, so the text follows the palette on
  // either background.
  for (const QColor& background : {white, dark})
    EXPECT_FALSE(ReadableTextColor(0x000000, background)) << "black is the palette's text";
  EXPECT_EQ(ReadableTextColor(0x0000C8, white), QColor(0, 0, 200));
  // The dark background has lightness 35, so a colour needs at least 155. The blue 0x0000C8 has an
  // HSL lightness of 100, only 65 above it, and must be lightened.
  for (uint32_t rgb : {0x0000C8u, 0xC80000u, 0x00C800u, 0x202020u}) {
    const auto on = ReadableTextColor(rgb, dark);
    ASSERT_TRUE(on) << std::hex << rgb;
    EXPECT_GE(on->lightness() - dark.lightness(), 120) << std::hex << rgb;
    const QColor given = QColor::fromRgb(rgb);
    // The grey 0x202020 has no hue to compare. The others must keep theirs within 2 degrees, which
    // leaves room for rounding.
    if (given.hslSaturation() > 0) {
      EXPECT_NEAR(on->hslHue(), given.hslHue(), 2) << std::hex << rgb;
    }
  }
  ASSERT_TRUE(NamedPalette("dark"));
  EXPECT_TRUE(IsDark(NamedPalette("dark")->color(QPalette::Base)));
  EXPECT_FALSE(IsDark(NamedPalette("dark")->color(QPalette::Text)));
  ASSERT_TRUE(NamedPalette("light"));
  EXPECT_FALSE(IsDark(NamedPalette("light")->color(QPalette::Base)));
  EXPECT_FALSE(NamedPalette("solarized"));
  EXPECT_FALSE(NamedPalette(nullptr));
}

TEST_F(QtCaretTest, AKeywordInADarkViewIsShownLightAndPlainTextInThePalettesColour) {
  ui::RichText* view = child_->createRichText({0, 0, 300, 200});
  QTextEdit* edit = nullptr;
  // Keeps the last QTextEdit found under the child's window, to reach the Qt widget behind the
  // view.
  for (QTextEdit* e : static_cast<QtChild*>(child_)->subWindow()->findChildren<QTextEdit*>())
    edit = e;
  ASSERT_NE(edit, nullptr);
  edit->setPalette(*NamedPalette("dark"));
  view->setContent(
      {ui::TextRun{"int", "", 0, 0x0000C8, true}, ui::TextRun{" x;", "", 0, 0, false}});
  QTextCursor c(edit->document());
  // A cursor's charFormat() describes the character before it: position 1 gives the "i" of "int",
  // and position 5 below gives the "x" of " x;".
  c.setPosition(1);
  const QColor keyword = c.charFormat().foreground().color();
  // The given blue has a lightness of 100, so 170 shows that it was lightened, and the next check
  // that it is still blue.
  EXPECT_GE(keyword.lightness(), 170);
  EXPECT_GT(keyword.blue(), keyword.red());
  c.setPosition(5);
  EXPECT_EQ(c.charFormat().foreground().style(), Qt::NoBrush);  // the palette's text colour
}

}  // namespace
}  // namespace lyr::qt
