// What users of a desktop program expect of its windows, as only the Qt adapter can show it: the
// history completion never replaces what was typed, the tab order reads the dialog, dialogs carry
// a close button only, a box is as wide as its caption, Cascade keeps children usable and a
// closed dialog gives the keyboard back to the window that opened it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>

#include "platform/qt/qt_adapter.h"
#include "platform/qt/qt_dialog.h"
#include "platform/qt/qt_windows.h"
#include "platform/ui/mdi.h"
#include "qt/support/frame_spec.h"
#include "resources/dialog_controls.h"
#include "resources/registry.h"

namespace lyr::qt {
namespace {

intptr_t QuietDialog(ui::Dialog* d, uint32_t message, uintptr_t wParam, intptr_t) {
  if (message == ui::WM_COMMAND && ui::CommandId(wParam) == 2) d->end(2);
  return 1;
}
intptr_t QuietFrame(ui::Window*, uint32_t message, uintptr_t, intptr_t) {
  return message == ui::WM_COMMAND ? 1 : 0;
}
intptr_t QuietChild(ui::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

void Pump() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

void Key(QWidget* target, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

// The control number of a widget or of the control it is part of (a combo box's line edit);
// 0 for none.
int ControlOf(const QWidget* w) {
  for (; w; w = w->parentWidget())
    if (w->property("lyrControl").isValid()) return w->property("lyrControl").toInt();
  return 0;
}

QWidget* ControlWidget(QWidget* dialog, int id) {
  for (QWidget* w : dialog->findChildren<QWidget*>())
    if (w->property("lyrControl").isValid() && w->property("lyrControl").toInt() == id) return w;
  return nullptr;
}

ui::FrameSpec Spec() { return testing::TestFrameSpec(QuietFrame); }

// The controls Tab visits from the first one, in order, each once.
std::vector<int> TabChain(QDialog* dialog) {
  std::vector<int> chain;
  QWidget* first = nullptr;
  for (QWidget* w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain()) {
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(dialog)) continue;
    if (w == first) break;
    if (!first) first = w;
    const int id = ControlOf(w);
    if (id != 0 && (chain.empty() || chain.back() != id)) chain.push_back(id);
  }
  return chain;
}

// Regression: a typed "/usr" became "/usr/include" on Tab or when the focus left the box.
TEST(QtManners, CompletionOffersTheHistoryAndKeepsWhatWasTyped) {
  QtAdapter adapter;
  auto* d = static_cast<QtDialog*>(
      adapter.createDialog(*res::FindDialog("dlgConfig"), QuietDialog, 1, nullptr));
  d->addItem(res::kCtlDir, "/usr/include");
  d->addItem(res::kCtlDir, "/usr/lib");
  d->widget()->show();
  auto* box = qobject_cast<QComboBox*>(ControlWidget(d->widget(), res::kCtlDir));
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->completer(), nullptr);
  EXPECT_EQ(box->completer()->completionMode(), QCompleter::PopupCompletion);
  box->lineEdit()->setFocus();
  box->lineEdit()->clear();
  Pump();
  for (QChar c : QString("/usr")) Key(box->lineEdit(), c.unicode(), QString(c));
  Pump();
  EXPECT_EQ(box->lineEdit()->text(), "/usr");
  EXPECT_FALSE(box->lineEdit()->hasSelectedText());
  Key(box->lineEdit(), Qt::Key_Tab);
  Pump();
  EXPECT_EQ(d->text(res::kCtlDir), "/usr");
  box->lineEdit()->clearFocus();
  Pump();
  EXPECT_EQ(d->text(res::kCtlDir), "/usr");
  d->end(2);
}

// Regression: the search dialog went through the options before Word 1, the replace dialog
// jumped between its parts.
TEST(QtManners, TabFollowsTheReadingOrderOfTheSearchAndReplaceDialogs) {
  QtAdapter adapter;
  struct Case {
    const char* templ;
    intptr_t param;
    std::vector<int> chain;
  };
  const Case cases[] = {
      // directory, Browse, mask, word 1, And Or Xor, word 2, the options, Search, Default
      {"dlgConfig", 1, {105, 200, 101, 111, 106, 107, 108, 112, 102, 103, 104, 114, 113, 115}},
      // script, load, save, replace, directory, mask, options, the four modes, Preview
      {"dlgConfRepl", 0, {100, 121, 122, 120, 105, 101, 102, 103, 104, 111, 110, 112, 113, 123}},
  };
  for (const Case& c : cases) {
    auto* d = static_cast<QtDialog*>(
        adapter.createDialog(*res::FindDialog(c.templ), QuietDialog, c.param, nullptr));
    d->widget()->show();
    Pump();
    std::vector<int> chain = TabChain(d->widget());
    // The search dialog's buttons depend on its mode: shown ones come last.
    if (std::string_view(c.templ) == "dlgConfig") chain.resize(std::min<size_t>(chain.size(), 14));
    EXPECT_EQ(chain, c.chain) << c.templ;
    d->end(2);
  }
}

TEST(QtManners, DialogsAndBoxesCarryACloseButtonOnly) {
  QtAdapter adapter;
  for (const char* name : {"dlgConfig", "dlgConfRepl", "dlgGenOpt", "dlgReplOpt"}) {
    auto* d = static_cast<QtDialog*>(
        adapter.createDialog(*res::FindDialog(name), QuietDialog, 1, nullptr));
    const Qt::WindowFlags f = d->widget()->windowFlags();
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint) << name;
    EXPECT_FALSE(f & Qt::WindowMinimizeButtonHint) << name;
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint) << name;
    d->end(2);
  }
  QMessageBox box(QMessageBox::Critical, "Replace ERROR", "x");
  KeepOnlyCloseButton(&box);
  EXPECT_FALSE(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

// Regression: captions were cut ("Ly… !!", "Replac… RROR") on boxes with a short text.
TEST(QtManners, AMessageBoxIsAsWideAsItsCaption) {
  for (const char* caption :
       {"Lyrgrep Error", "Replace ERROR", "Vous n'avez pas sauvegardé, il est trop tard"}) {
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(caption), "x");
    WidenForCaption(box);
    box.show();
    Pump();
    EXPECT_GE(box.width(), CaptionWidth(box.windowTitle())) << caption;
    box.hide();
  }
}

// Regression: Cascade shrank every child to a strip of its title bar.
TEST(QtManners, CascadeKeepsEveryChildAtItsDefaultSize) {
  QtAdapter adapter;
  adapter.registerClass({"Kid", QuietChild, ""});
  auto* frame = static_cast<QtFrame*>(adapter.createFrame(Spec()));
  frame->show();
  Pump();
  ui::MdiClient* mdi = frame->mdiClient();
  std::vector<ui::Window*> kids;
  for (int i = 0; i < 6; ++i) kids.push_back(mdi->createChild("Kid", 0));
  Pump();
  mdi->cascade();
  Pump();
  QMdiArea* area = frame->mdi()->area();
  const ui::Size want =
      ui::DefaultChildSize({area->viewport()->width(), area->viewport()->height()});
  int lastY = -1;
  for (auto it = kids.begin(); it != kids.end(); ++it) {
    QMdiSubWindow* sub = static_cast<QtChild*>(*it)->subWindow();
    EXPECT_EQ(sub->width(), want.width);
    EXPECT_EQ(sub->height(), want.height);
    EXPECT_LE(sub->geometry().bottom(), area->viewport()->height());
    lastY = sub->y();
  }
  (void)lastY;
  // The active child is on top and stays active.
  EXPECT_EQ(area->activeSubWindow(), static_cast<QtChild*>(mdi->activeChild())->subWindow());
  EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).back(),
            static_cast<QtChild*>(mdi->activeChild())->subWindow());
}

// Regression: without a window manager the keyboard did nothing after a dialog closed.
TEST(QtManners, AnEndedDialogGivesTheActivationBackToItsOwner) {
  QtAdapter adapter;
  auto* frame = static_cast<QtFrame*>(adapter.createFrame(Spec()));
  frame->show();
  Pump();
  auto* d = static_cast<QtDialog*>(
      adapter.createDialog(*res::FindDialog("dlgGenOpt"), QuietDialog, 2, frame));
  Pump();
  d->setControlFocus(0);
  Pump();
  ASSERT_EQ(QApplication::activeWindow(), d->widget());
  d->end(2);
  Pump();
  EXPECT_EQ(QApplication::activeWindow(), frame->mainWindow());
}

}  // namespace
}  // namespace lyr::qt
