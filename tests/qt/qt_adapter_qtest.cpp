// What only the Qt adapter can show: templates become the right widgets, the accelerator table
// takes keys before a focused modeless dialog, and a window closed while its worker floods it
// with calls neither deadlocks nor takes a late call.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <atomic>
#include <thread>

#include "app/commands.h"
#include "headless/tree_conformance.h"
#include "platform/qt/qt_adapter.h"
#include "platform/qt/qt_dialog.h"
#include "platform/qt/qt_images.h"
#include "platform/qt/qt_windows.h"
#include "qt/support/frame_spec.h"
#include "resources/dialog_controls.h"
#include "resources/registry.h"

namespace lyr::qt {
namespace {

std::vector<uintptr_t> gCommands;

intptr_t RecordingDialog(ui::Dialog* d, uint32_t message, uintptr_t wParam, intptr_t) {
  if (message == ui::WM_COMMAND) {
    gCommands.push_back(wParam);
    if (ui::CommandId(wParam) == 2) d->end(2);
  }
  return 1;
}

std::vector<uintptr_t> gFrameCommands;
intptr_t RecordingFrame(ui::Window*, uint32_t message, uintptr_t wParam, intptr_t) {
  if (message == ui::WM_COMMAND) gFrameCommands.push_back(wParam);
  return message == ui::WM_COMMAND ? 1 : 0;
}

QWidget* ControlWidget(QWidget* dialog, int id) {
  for (QWidget* w : dialog->findChildren<QWidget*>())
    if (w->property("lyrControl").isValid() && w->property("lyrControl").toInt() == id) return w;
  return nullptr;
}

void Pump() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

void PressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(target, &press);
}

ui::FrameSpec Spec() { return testing::TestFrameSpec(RecordingFrame); }

TEST(QtDialogs, ATemplateBecomesItsWidgetsWithNumbersTextsAndPlaces) {
  QtAdapter adapter;
  const ui::DialogTemplate* templ = res::FindDialog("dlgGenOpt");
  ASSERT_NE(templ, nullptr);
  gCommands.clear();
  auto* d = static_cast<QtDialog*>(adapter.createDialog(*templ, RecordingDialog, 2, nullptr));
  QWidget* w = d->widget();
  EXPECT_EQ(w->windowTitle(), "set general options");
  auto* keep = qobject_cast<QCheckBox*>(ControlWidget(w, res::kGenOptKeepBackup));
  ASSERT_NE(keep, nullptr);
  EXPECT_EQ(keep->text(), "&keep .bak file");
  ASSERT_NE(qobject_cast<QRadioButton*>(ControlWidget(w, res::kGenOptBeginNone)), nullptr);
  ASSERT_NE(qobject_cast<QLineEdit*>(ControlWidget(w, res::kGenOptExMask)), nullptr);
  auto* font = qobject_cast<QPushButton*>(ControlWidget(w, res::kGenOptResultsFont));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->text(), "Results font");
  auto* label = qobject_cast<QLabel*>(ControlWidget(w, res::kGenOptExMaskLabel));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "mask d'exclusion");
  // Places and sizes follow the dialog units of the template's font.
  const DialogUnits u = UnitsOf(w->font());
  EXPECT_EQ(ControlWidget(w, res::kGenOptExMask)->geometry(),
            QRect(u.x(15), u.y(142), u.x(354), u.y(14)));
  EXPECT_EQ(w->size(), QSize(u.x(391), u.y(184)));

  // Radio buttons of one group exclude each other, and the program may uncheck them all.
  d->setChecked(res::kGenOptBeginGrep, true);
  d->setChecked(res::kGenOptBeginReplace, true);
  EXPECT_FALSE(d->isChecked(res::kGenOptBeginGrep));
  d->setChecked(res::kGenOptBeginReplace, false);
  EXPECT_FALSE(d->isChecked(res::kGenOptBeginReplace));
  // A click on a check box toggles it, then its command arrives; Enter gives 1, Escape 2.
  keep->click();
  EXPECT_TRUE(d->isChecked(res::kGenOptKeepBackup));
  PressKey(ControlWidget(w, res::kGenOptEditor), Qt::Key_Return);
  EXPECT_EQ(gCommands, (std::vector<uintptr_t>{ui::MakeCommand(res::kGenOptKeepBackup),
                                               ui::MakeCommand(ui::IDOK)}));
  // Bytes that are no UTF-8 come back unchanged from an edit.
  d->setText(res::kGenOptEditor,
             "/opt/\xe9"
             "dit");
  EXPECT_EQ(d->text(res::kGenOptEditor),
            "/opt/\xe9"
            "dit");
  EXPECT_EQ(qobject_cast<QLineEdit*>(ControlWidget(w, res::kGenOptEditor))->text(),
            QString::fromUtf8("/opt/\xc3\xa9"
                              "dit"));
  PressKey(ControlWidget(w, res::kGenOptEditor), Qt::Key_Escape);
  EXPECT_FALSE(adapter.isDialogOpen(d));
}

TEST(QtFrame, AcceleratorsReachTheFrameWhileAModelessDialogHasTheFocus) {
  QtAdapter adapter;
  gFrameCommands.clear();
  auto* frame = static_cast<QtFrame*>(adapter.createFrame(Spec()));
  frame->show();
  auto* d = static_cast<QtDialog*>(
      adapter.createDialog(*res::FindDialog("dlgGenOpt"), RecordingDialog, 2, frame));
  auto* edit = qobject_cast<QLineEdit*>(ControlWidget(d->widget(), res::kGenOptEditor));
  edit->setFocus();
  Pump();
  PressKey(edit, Qt::Key_F, Qt::ControlModifier);
  PressKey(edit, Qt::Key_E, Qt::ControlModifier);
  PressKey(edit, Qt::Key_U, Qt::ControlModifier);  // Update is grayed: taken, not sent
  PressKey(edit, Qt::Key_X, Qt::AltModifier);
  EXPECT_EQ(gFrameCommands, (std::vector<uintptr_t>{ui::AcceleratorCommand(app::kCmdNewSearch),
                                                    ui::AcceleratorCommand(app::kCmdEdit),
                                                    ui::AcceleratorCommand(app::kCmdExit)}));
  // Keys that are no accelerator stay the dialog's.
  PressKey(edit, Qt::Key_A, Qt::NoModifier, "a");
  EXPECT_EQ(edit->text(), "a");
  frame->enableMenuItem(app::kCmdUpdate, true);
  PressKey(edit, Qt::Key_U, Qt::ControlModifier);
  EXPECT_EQ(gFrameCommands.back(), ui::AcceleratorCommand(app::kCmdUpdate));
}

intptr_t QuietChild(ui::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

TEST(QtThreads, ClosingAWindowWhileItsWorkerFloodsItWithCalls) {
  QtAdapter adapter;
  ASSERT_TRUE(adapter.registerClass({"Kid", QuietChild, ""}));
  auto* frame = adapter.createFrame(Spec());
  frame->show();
  ui::Window* child = frame->mdiClient()->createChild("Kid", 0);
  ASSERT_NE(child, nullptr);
  ui::StaticText* status = child->createStaticText({0, 0, 100, 20});
  ui::Tree* tree = child->createTree({0, 20, 100, 100});
  std::atomic<int> calls{0};
  std::atomic<int> done{0};
  std::thread worker([&] {
    for (int i = 0; i < 100000 && !child->isAbandoned(); ++i) {
      status->setText("line " + std::to_string(i));
      tree->insertSorted("item");
      calls++;
    }
    // Calls after the abandonment return at once without effect.
    status->setText("late");
    done = 1;
  });
  while (calls < 200) QApplication::processEvents();
  child->markAbandoned();  // the worker may be waiting in a call right now
  worker.join();           // without the GUI thread running events: no deadlock
  EXPECT_EQ(done, 1);
  EXPECT_NE(status->text(), "late");
  QApplication::processEvents();  // calls still queued find the window abandoned
  const int items = tree->count();
  EXPECT_LE(items, calls.load() + 1);
  child->close();
  EXPECT_TRUE(frame->mdiClient()->children().empty());
}

// A worker asks a question; while the box is open the user closes the worker's window. The
// worker gets the box's last answer at once, the join does not deadlock, and the box, closed
// later, writes nowhere it should not.
TEST(QtThreads, ClosingAWindowWhileItsWorkersMessageBoxIsOpen) {
  QtAdapter adapter;
  adapter.registerClass({"Kid", QuietChild, ""});
  auto* frame = adapter.createFrame(Spec());
  frame->show();
  ui::Window* child = frame->mdiClient()->createChild("Kid", 0);
  std::atomic<int> answer{0};
  std::thread worker([&] {
    answer = adapter.messageBox(child, "going on?", "Lyrgrep Warning",
                                ui::MB_ABORTRETRYIGNORE | ui::MB_ICONWARNING);
  });
  bool joined = false;
  QTimer poll;
  // Direct: the timer fires on the GUI thread, inside the box's own loop.
  QObject::connect(
      &poll, &QTimer::timeout, &poll,
      [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || joined) return;
        child->markAbandoned();
        worker.join();
        joined = true;
        box->close();
      },
      Qt::DirectConnection);
  poll.start(10);
  for (int i = 0; i < 500 && !joined; ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(joined);
  EXPECT_EQ(answer, ui::IDIGNORE);
  QApplication::processEvents();
}

TEST(QtTree, BehavesAsEveryAdaptersTree) {
  QtAdapter adapter;
  adapter.registerClass({"Kid", QuietChild, ""});
  auto* frame = adapter.createFrame(Spec());
  ui::Window* child = frame->mdiClient()->createChild("Kid", 0);
  ui::Tree* tree = child->createTree({0, 0, 200, 200});
  ASSERT_NE(tree, nullptr);
  lyr::testing::CheckTreeConformance(*tree);
}

// The shipped icons load; a child of a class takes its class's icon, a missing file gives none.
TEST(QtIcons, ChildrenShowTheirClassIcon) {
  QtAdapter adapter;
  const std::string dir = std::string(LYR_SOURCE_DIR) + "/resources/";
  for (const char* name : {"shell.ico", "grep.ico", "repl.ico", "edit.ico"})
    EXPECT_FALSE(IconFile(dir + name).isNull()) << name;
  adapter.registerClass({"MdiReplace", QuietChild, dir + "repl.ico"});
  adapter.registerClass({"MdiNone", QuietChild, dir + "missing.ico"});
  auto* frame = adapter.createFrame(Spec());
  auto* repl = static_cast<QtChild*>(frame->mdiClient()->createChild("MdiReplace", 0));
  auto* none = static_cast<QtChild*>(frame->mdiClient()->createChild("MdiNone", 0));
  EXPECT_EQ(repl->subWindow()->windowIcon().availableSizes(), QList<QSize>{QSize(32, 32)});
  EXPECT_TRUE(IconFile(dir + "missing.ico").isNull());
  EXPECT_TRUE(none->subWindow()->windowIcon().availableSizes().isEmpty());
}

TEST(QtMdi, NextAndPreviousFollowTheMdiOrder) {
  QtAdapter adapter;
  adapter.registerClass({"Kid", QuietChild, ""});
  auto* frame = static_cast<QtFrame*>(adapter.createFrame(Spec()));
  frame->show();
  ui::MdiClient* mdi = frame->mdiClient();
  ui::Window* c = mdi->createChild("Kid", 0);
  ui::Window* b = mdi->createChild("Kid", 0);
  ui::Window* a = mdi->createChild("Kid", 0);
  Pump();
  ASSERT_EQ(mdi->children(), (std::vector<ui::Window*>{a, b, c}));
  mdi->next(false);
  EXPECT_EQ(mdi->activeChild(), b);
  EXPECT_EQ(frame->mdi()->area()->activeSubWindow(), static_cast<QtChild*>(b)->subWindow());
  mdi->next(true);
  EXPECT_EQ(mdi->activeChild(), a);
  mdi->next(true);
  EXPECT_EQ(mdi->activeChild(), c);
  // The MDI system keys, also from a modeless dialog: Ctrl+F6 next, Ctrl+Shift+F6 previous,
  // Ctrl+F4 closes the active child.
  auto* d = static_cast<QtDialog*>(
      adapter.createDialog(*res::FindDialog("dlgGenOpt"), RecordingDialog, 2, frame));
  QWidget* edit = ControlWidget(d->widget(), 113);
  PressKey(edit, Qt::Key_F6, Qt::ControlModifier);
  EXPECT_EQ(mdi->activeChild(), a);
  PressKey(edit, Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(mdi->activeChild(), c);
  PressKey(frame->mainWindow(), Qt::Key_F4, Qt::ControlModifier);
  EXPECT_EQ(mdi->children(), (std::vector<ui::Window*>{a, b}));
}

}  // namespace
}  // namespace lyr::qt
