// The in-memory adapter: dialogs from templates, MDI order, the script of answers, and workers
// calling into a window that is busy or being closed.
#include "platform/headless/headless_adapter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "headless/tree_conformance.h"
#include "platform/headless/headless_windows.h"

namespace lyr::headless {
namespace {

using ui::ControlKind;

// Checks the in-memory adapter: dialogs built from templates, queued answers for message boxes and
// file choosers, the order of MDI children, and calls that worker threads make into a window. The
// procedures given to the adapter are small; some record what they see in globals, which the tests
// read after driving the windows. In the thread tests a worker is joined only after its window is
// marked abandoned or after the window procedure has returned, since a waiting call could
// otherwise hold up the join for good.
constexpr ui::ControlTemplate kControls[] = {
    {ControlKind::CheckBox, 100, "&keep", 0, 0, 10, 10},
    {ControlKind::RadioButton, 110, "a", 0, 0, 10, 10, ui::kGroup},
    {ControlKind::RadioButton, 111, "b", 0, 0, 10, 10},
    {ControlKind::RadioButton, 112, "c", 0, 0, 10, 10, ui::kGroup},
    {ControlKind::Edit, 113, nullptr, 0, 0, 10, 10},
    {ControlKind::PushButton, 1, "&Set", 0, 0, 10, 10},
    {ControlKind::PushButton, 7, "hidden", 0, 0, 10, 10, ui::kHidden},
    {ControlKind::ComboBox, 105, nullptr, 0, 0, 10, 10},
};
constexpr ui::DialogTemplate kTemplate{"dlgTest", "test", "Helv", 8, 0, 0, 100, 100, 0, kControls};

// The raw wParam of each WM_COMMAND, in order of arrival. It outlives a single test, so a test
// that reads positions from it clears it first.
std::vector<uintptr_t> gCommands;
// Command 1 ends the dialog with 42, a value no control number here could be mistaken for. Command
// 2 has no control in kTemplate; its value is the result expected of a modal dialog that no script
// has ended.
intptr_t RecordingProc(ui::Dialog* dialog, uint32_t message, uintptr_t wParam, intptr_t) {
  if (message == ui::WM_COMMAND) {
    gCommands.push_back(wParam);
    if (ui::CommandId(wParam) == 1) dialog->end(42);
    if (ui::CommandId(wParam) == 2) dialog->end(2);
  }
  return 1;
}

TEST(HeadlessDialog, ClicksToggleAutomaticControlsAndSendCommands) {
  HeadlessAdapter adapter;
  gCommands.clear();
  auto* d =
      static_cast<TemplateDialog*>(adapter.createDialog(kTemplate, RecordingProc, 5, nullptr));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->caption(), "test");
  EXPECT_TRUE(d->click(100));
  EXPECT_TRUE(d->isChecked(100));
  // kGroup on 110 opens a group that 111 joins, and kGroup on 112 opens the next. Clicking 111
  // therefore clears 110, while clicking 112 leaves 111 set.
  d->click(110);
  d->click(111);
  d->click(112);  // its own group
  EXPECT_FALSE(d->isChecked(110));
  EXPECT_TRUE(d->isChecked(111));
  EXPECT_TRUE(d->isChecked(112));
  EXPECT_FALSE(d->click(7));  // hidden
  d->type(113, "vim");
  EXPECT_EQ(d->text(113), "vim");
  d->addItem(105, "x");
  d->addItem(105, "y");
  d->chooseItem(105, 1);
  EXPECT_EQ(d->text(105), "y");
  EXPECT_EQ(gCommands.front(), ui::MakeCommand(100));
  // The clicks on 100, 110, 111 and 112 fill places 0 to 3 and the hidden button sends nothing, so
  // the first change of the edit field is at 4.
  EXPECT_EQ(gCommands[4], ui::MakeCommand(113, ui::EN_CHANGE));
  // Enter reaches button 1, whose command ends the dialog with 42. The object can still be asked
  // for its result afterwards.
  d->pressEnter();
  EXPECT_FALSE(adapter.isDialogOpen(d));
  EXPECT_EQ(d->result(), 42);
}

TEST(HeadlessDialog, ModalRunsItsScriptThenEscape) {
  HeadlessAdapter adapter;
  // The script is found although the template is named "dlgTest": case does not count in the name.
  adapter.onModal("DLGTEST", [](TemplateDialog& d) { d.click(1); });
  EXPECT_EQ(adapter.runModal(kTemplate, RecordingProc, 0, nullptr), 42);
  HeadlessAdapter plain;
  EXPECT_EQ(plain.runModal(kTemplate, RecordingProc, 0, nullptr), 2);
}

TEST(HeadlessScript, BoxesAndChoosersAnswerInOrderAndAreRecorded) {
  HeadlessAdapter adapter;
  adapter.answerMessageBox(ui::IDRETRY);
  EXPECT_EQ(adapter.messageBox(nullptr, "t", "c", ui::MB_ABORTRETRYIGNORE), ui::IDRETRY);
  // The one queued answer is used up, so this box falls back to its first button, Abort.
  EXPECT_EQ(adapter.messageBox(nullptr, "t2", "c2", ui::MB_ABORTRETRYIGNORE), ui::IDABORT);
  ui::FileNameRecord rec;
  rec.fileName = "old";
  rec.title = "Save";
  // With no answer queued the chooser counts as cancelled and must leave the record's file name
  // alone.
  EXPECT_FALSE(adapter.saveFileName(rec));
  EXPECT_EQ(rec.fileName, "old");
  adapter.answerFileDialog("/tmp/x");
  EXPECT_TRUE(adapter.openFileName(rec));
  EXPECT_EQ(rec.fileName, "/tmp/x");
  ASSERT_EQ(adapter.fileDialogs().size(), 2u);
  // The proposal is noted before the answer overwrites it: "old", although rec.fileName is
  // "/tmp/x" by now.
  EXPECT_EQ(adapter.fileDialogs()[1].proposed, "old");
  EXPECT_EQ(adapter.log(),
            (std::vector<std::string>{"box c: t", "box c2: t2", "save Save: (cancelled)",
                                      "open Save: /tmp/x"}));
}

std::vector<std::string> gChildEvents;
// The creation parameter becomes the caption, so createChild("Kid", 2) gives a window whose focus
// event reads "focus 2".
intptr_t ChildProc(ui::Window* w, uint32_t message, uintptr_t, intptr_t lParam) {
  if (message == ui::WM_CREATE) w->setCaption(std::to_string(lParam));
  if (message == ui::WM_SETFOCUS) gChildEvents.push_back("focus " + w->caption());
  return 0;
}
intptr_t FrameProc(ui::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

TEST(HeadlessMdi, NextAndPreviousFollowTheMdiOrder) {
  HeadlessAdapter adapter;
  ASSERT_TRUE(adapter.registerClass({"Kid", ChildProc, ""}));
  ui::FrameSpec spec;
  spec.className = "F";
  spec.proc = FrameProc;
  auto* frame = adapter.createFrame(spec);
  auto* mdi = frame->mdiClient();
  // Created in reverse, since a new child goes to the front: c, then b, then a gives the order a,
  // b, c.
  auto* c = mdi->createChild("Kid", 3);
  auto* b = mdi->createChild("Kid", 2);
  auto* a = mdi->createChild("Kid", 1);
  // An unregistered class gives null and leaves the order of the others as it was.
  EXPECT_EQ(mdi->createChild("Nobody", 0), nullptr);
  EXPECT_EQ(mdi->children(), (std::vector<ui::Window*>{a, b, c}));
  // Forward sends the active child to the back: a, b, c becomes b, c, a. Backward then fetches the
  // last one to the front, giving a, b, c again.
  mdi->next(false);
  EXPECT_EQ(mdi->activeChild(), b);
  EXPECT_EQ(mdi->children(), (std::vector<ui::Window*>{b, c, a}));
  mdi->next(true);
  EXPECT_EQ(mdi->activeChild(), a);
  a->close();  // unhandled WM_CLOSE destroys
  EXPECT_EQ(mdi->children(), (std::vector<ui::Window*>{b, c}));
  // Closing the active child hands the focus to the next in order, b, whose caption is "2".
  EXPECT_EQ(gChildEvents.back(), "focus 2");
}

intptr_t QuietProc(ui::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

TEST(HeadlessTree, BehavesAsEveryAdaptersTree) {
  HeadlessAdapter adapter;
  adapter.registerClass({"Kid", QuietProc, ""});
  ui::FrameSpec spec;
  spec.className = "F";
  spec.proc = FrameProc;
  ui::Window* child = adapter.createFrame(spec)->mdiClient()->createChild("Kid", 0);
  ui::Tree* tree = child->createTree({});
  ASSERT_NE(tree, nullptr);
  lyr::testing::CheckTreeConformance(*tree);
}

// A worker floods its window with calls while the GUI thread closes it: once abandoned, the
// worker's calls return at once, and the join cannot deadlock.
TEST(HeadlessThreads, CloseWhileAWorkerFloodsCalls) {
  HeadlessAdapter adapter;
  adapter.registerClass({"Kid", QuietProc, ""});
  ui::FrameSpec spec;
  spec.className = "F";
  spec.proc = FrameProc;
  auto* mdi = adapter.createFrame(spec)->mdiClient();
  ui::Window* child = mdi->createChild("Kid", 0);
  ui::StaticText* status = child->createStaticText({});
  std::atomic<int> calls{0};
  std::thread worker([&] {
    for (int i = 0; i < 20000; ++i) {
      status->setText("line " + std::to_string(i));
      calls++;
    }
  });
  while (calls < 100) std::this_thread::yield();
  child->markAbandoned();
  // Read after the mark, so a later write by the worker would show as a difference from it.
  const std::string seen = status->text();
  worker.join();
  // The counter rises after each setText returns, so the full 20000 shows that the calls after the
  // mark came back too.
  EXPECT_EQ(calls, 20000);
  EXPECT_EQ(status->text(), seen);  // nothing written after the mark
}

// A worker's calls wait while the GUI thread runs a window procedure, as on the platform: a call
// is carried out once the procedure has returned, and a window abandoned inside the procedure
// ends the wait with nothing done. The procedure goes on only once the worker's call waits.
ui::StaticText* gStatus = nullptr;
// Must be joined before WaitingProc assigns it again: assigning to a std::thread that is still
// joinable terminates the program.
std::thread gWorker;
std::string gSeenInProc;   // the text while the worker's call waits
std::string gSeenAtClose;  // the text once the worker, abandoned, has ended
intptr_t WaitingProc(ui::Window* w, uint32_t message, uintptr_t, intptr_t) {
  if (message == ui::WM_CREATE) gStatus = w->createStaticText({});
  if (message == ui::WM_COMMAND || message == ui::WM_CLOSE) {
    gWorker = std::thread([] { gStatus->setText("late"); });
    const auto& adapter = static_cast<HeadlessAdapter&>(w->adapter());
    while (adapter.waitingCalls() == 0) std::this_thread::yield();
    gSeenInProc = gStatus->text();
    if (message == ui::WM_CLOSE) {
      // The mark has to come before the join. Without it the worker would wait for this procedure
      // to return while the procedure waited for the worker.
      w->markAbandoned();
      gWorker.join();
      gSeenAtClose = gStatus->text();
    }
  }
  return 0;
}

TEST(HeadlessThreads, WorkerCallsWaitForTheGuiThreadsProcedure) {
  HeadlessAdapter adapter;
  adapter.registerClass({"Kid", WaitingProc, ""});
  ui::FrameSpec spec;
  spec.className = "F";
  spec.proc = FrameProc;
  ui::Window* child = adapter.createFrame(spec)->mdiClient()->createChild("Kid", 0);

  child->send(ui::WM_COMMAND, ui::MakeCommand(1));
  // The join is possible here because send has returned: the worker's call is no longer held up by
  // the procedure.
  gWorker.join();
  EXPECT_EQ(gSeenInProc, "");
  EXPECT_EQ(gStatus->text(), "late");  // carried out after the procedure

  // A text other than "late", so that a write by the second worker would be noticed.
  gStatus->setText("before");
  child->close();
  EXPECT_EQ(gSeenInProc, "before");
  EXPECT_EQ(gSeenAtClose, "before");  // given up, nothing written
  EXPECT_TRUE(adapter.frame()->mdiClient()->children().empty());
  // The abandoned call has left the count of waiting calls as well.
  EXPECT_EQ(adapter.waitingCalls(), 0);
}

}  // namespace
}  // namespace lyr::headless
