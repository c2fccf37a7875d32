// Control > "Undo last run" on the headless adapter: the journaled run of a replace window, the
// confirmation naming its directory and file count, and the undo's outcome in a replace window.
#include "frame/undo_last_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/child_kinds.h"
#include "frame/frame.h"
#include "platform/headless/headless_adapter.h"
#include "platform/headless/headless_windows.h"
#include "replace/replace_run.h"
#include "replace/run_journal.h"
#include "replace/script.h"
#include "replace/undo.h"
#include "replacer/replace_window.h"
#include "support/temp_dir.h"

namespace lyr::frame {
namespace {

using headless::HeadlessChild;
using headless::HeadlessListBox;
using headless::HeadlessStaticText;
using lyr::testing::ReadFile;
using lyr::testing::TempDir;
using lyr::testing::WriteFile;

// Runs a real replace in a headless window, journals it, and then undoes it through the frame's
// command. ReplaceInWindow() leaves a finished window and a journal behind; the undo reads that
// journal, asks for confirmation and shows its progress in a second replace window. The tests
// queue the answer to the confirmation beforehand, wait on the window's status text and then
// compare the files on disk. The files and the journals live in separate temporary directories, so
// the recursive replace does not walk over its own journals.
class UndoLastRunTest : public ::testing::Test {
 protected:
  // The window class must be registered with the adapter before a child can be created from it,
  // and the services must name the MDI client because the undo opens its window there.
  UndoLastRunTest() : mdi(adapter) {
    app::AttachProgram(adapter, program);
    replace::RegisterReplaceWindow(program.kinds);
    program.services.mdiClient = &mdi;
    program.services.textLineHeight = 16;
    program.journalRuns = state.path() + "runs/";
    adapter.registerClass({app::kReplaceClass, replace::MdiReplProc, ""});
  }
  // Closes the windows while the adapter, the program and both directories still exist, as members
  // are destroyed after this body has run.
  ~UndoLastRunTest() override {
    for (ui::Window* child : mdi.children()) child->close();
  }

  // A journaled run of "foo>bar" over the tree in a replace window, to its end.
  void ReplaceInWindow() {
    // One rule with '>' between the two sides: the word "foo" becomes "bar".
    const std::vector<std::string> lines = {"foo>bar"};
    replace::ReplaceRequest request;
    request.options = replace::kReplaceRecurse;
    request.mode = replace::ReplaceWords;
    request.rules = replace::ReadReplaceScript(lines, replace::ReplaceWords, '>').value();
    request.baseDir = tree.path();
    request.excludeMask = "*.exe";
    replace::RunSetup setup;
    // The journal goes to the directory named in program.journalRuns, the place where the undo
    // command looks for the last run.
    setup.journal = replace::DefaultJournalPlace(
        app::JournalLimitBytes(program.settings.general.journalLimit), program.journalRuns);
    auto run = std::make_unique<replace::ReplaceRun>(std::move(request), std::move(setup));
    // The window gets the run as its creation parameter, an integer that holds the pointer. After
    // release() the test no longer owns the run.
    auto* child = static_cast<HeadlessChild*>(
        mdi.createChild(app::kReplaceClass, reinterpret_cast<intptr_t>(run.release())));
    // A failed ASSERT here leaves this helper but not the calling test, which goes on with its
    // next line.
    ASSERT_NE(child, nullptr);
    WaitFor(child, "End of replace");
  }
  static std::string Status(HeadlessChild* child) {
    return child->find<HeadlessStaticText>()->text();
  }
  // Compares just the beginning of the status, since the rest carries counts. The loop ends in no
  // other way, so `start` has to be a text the window will reach.
  static void WaitFor(HeadlessChild* child, const std::string& start) {
    while (Status(child).rfind(start, 0) != 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // `tree` holds the files to replace in, `state` the journals. Declared first, they are removed
  // last, after the windows and the adapter.
  TempDir tree, state;
  app::Program program;  // outlives the adapter
  headless::HeadlessAdapter adapter;
  // Built from the adapter, so it has to be declared after it.
  headless::HeadlessMdi mdi;
};

TEST_F(UndoLastRunTest, WithoutAJournaledRunAMessageSaysSo) {
  // True although nothing is undone: the command counts as handled once the message has been
  // shown.
  EXPECT_TRUE(FrameCommandValue(program, kCmdUndoLastRun));
  const auto boxes = adapter.messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kNoRunToUndoText);
  EXPECT_EQ(boxes[0].caption, kUndoCaption);
  EXPECT_TRUE(mdi.children().empty());
}

TEST_F(UndoLastRunTest, PutsBackTheWindowsRunAfterAConfirmationAndShowsTheOutcome) {
  WriteFile(tree / "a.txt", "foo\r\nfoo");
  WriteFile(tree / "b.txt", "one foo\n");
  // Has no match, so the run changes two files out of three.
  WriteFile(tree / "c.txt", "nothing\n");
  ReplaceInWindow();
  EXPECT_EQ(ReadFile(tree / "a.txt"), "bar\r\nbar");
  // The content now differs from what the run wrote, so the undo has to keep this edit instead of
  // restoring the old text.
  WriteFile(tree / "b.txt", "edited after the run\n");

  adapter.answerMessageBox(ui::IDOK);
  ASSERT_TRUE(FrameCommandValue(program, kCmdUndoLastRun));
  const auto boxes = adapter.messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, kUndoCaption);
  // The count is of files the run changed, so it includes b.txt even though that one will be left
  // alone.
  EXPECT_NE(boxes[0].text.find("It changed 2 file(s) in\n" + tree.path() + "\n"), std::string::npos)
      << boxes[0].text;

  ASSERT_EQ(mdi.children().size(), 2u);
  // Told apart by status: the finished replace window still says "End of replace", while the
  // undo's window says something else whether it is running or done.
  HeadlessChild* undo = nullptr;  // the new window
  for (ui::Window* child : mdi.children())
    if (Status(static_cast<HeadlessChild*>(child)).rfind("End of replace", 0) != 0)
      undo = static_cast<HeadlessChild*>(child);
  ASSERT_NE(undo, nullptr);
  WaitFor(undo, "End of undo");
  EXPECT_EQ(Status(undo), "End of undo. 1 file(s) put back, 1 file(s) left alone.");
  EXPECT_EQ(undo->caption(), "undo of the run in " + tree.path());
  // Each file, then what became of it; the files in the order opposite to the run's.
  const std::vector<std::string> log = undo->find<HeadlessListBox>()->lines();
  ASSERT_EQ(log.size(), 4u);
  const size_t b = log[0] == tree / "b.txt" ? 0 : 2;
  EXPECT_EQ(log[b], tree / "b.txt");
  EXPECT_EQ(log[b + 1], "   left alone: it changed after the run");
  EXPECT_EQ(log[2 - b], tree / "a.txt");
  EXPECT_EQ(log[3 - b], "   put back");
  EXPECT_EQ(ReadFile(tree / "a.txt"), "foo\r\nfoo");
  EXPECT_EQ(ReadFile(tree / "b.txt"), "edited after the run\n");
}

// The last run an undo that was stopped after its first file: "Undo last run" finishes it.
TEST_F(UndoLastRunTest, AnUndoCutShortIsFinishedNotUndone) {
  for (const char* name : {"a.txt", "b.txt"}) WriteFile(tree / name, "foo\n");
  ReplaceInWindow();
  struct StopAfterOne : replace::ReplaceSink {
    // Returning false stops the undo after the file just put back.
    bool filePutBack(std::string_view) override { return false; }
    void runEnded(const replace::RunOutcome&) override {}
  } stopping;
  replace::RunSetup setup;
  setup.journal = replace::DefaultJournalPlace(replace::kDefaultJournalLimit, program.journalRuns);
  // Runs to its stop within this call, without a window. Size 1 confirms that one of the two files
  // is still to be done; which one does not matter below.
  ASSERT_EQ(replace::ReplaceRun::Undo({}, setup)->run(stopping).putBack.size(), 1u);

  adapter.answerMessageBox(ui::IDOK);
  ASSERT_TRUE(UndoLastRun(program));
  const auto boxes = adapter.messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("Finish the undo of the run of ", 0), 0u) << boxes[0].text;
  // Still names the two files of the original run, not the one that remains.
  EXPECT_NE(boxes[0].text.find("The run changed 2 file(s) in\n" + tree.path() + "\n"),
            std::string::npos)
      << boxes[0].text;
  HeadlessChild* undo = nullptr;
  for (ui::Window* child : mdi.children())
    if (Status(static_cast<HeadlessChild*>(child)).rfind("End of replace", 0) != 0)
      undo = static_cast<HeadlessChild*>(child);
  ASSERT_NE(undo, nullptr);
  WaitFor(undo, "End of undo");
  // Counts this undo's own work: the file restored by the interrupted undo is not counted again or
  // reported as left alone.
  EXPECT_EQ(Status(undo), "End of undo. 1 file(s) put back, 0 file(s) left alone.");
  for (const char* name : {"a.txt", "b.txt"}) EXPECT_EQ(ReadFile(tree / name), "foo\n") << name;
}

TEST_F(UndoLastRunTest, CancelLeavesEveryFileAsItIs) {
  WriteFile(tree / "a.txt", "foo\n");
  ReplaceInWindow();
  adapter.answerMessageBox(ui::IDCANCEL);
  // False means that no undo was started, so the replace window remains the sole child and the
  // file keeps the replaced text.
  EXPECT_FALSE(UndoLastRun(program));
  EXPECT_EQ(mdi.children().size(), 1u);
  EXPECT_EQ(ReadFile(tree / "a.txt"), "bar\n");
}

}  // namespace
}  // namespace lyr::frame
