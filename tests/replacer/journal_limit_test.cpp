// The replace dialog's run and the journal limit: a run within the limit is journaled; one whose
// files take more says so before it starts and offers .bak copies instead.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/program.h"
#include "platform/headless/headless_adapter.h"
#include "platform/headless/headless_windows.h"
#include "replace/run_journal.h"
#include "replace/support/replace_fixture.h"
#include "replacer/replace_dialog.h"
#include "replacer/replace_window.h"
#include "resources/registry.h"

namespace lyr::replace {
namespace {

using headless::HeadlessChild;
using headless::HeadlessStaticText;
using headless::TemplateDialog;
using testing::Exists;
using testing::ReadFile;
using testing::WriteFile;

// Each test presses the dialog's start through Start, which may open a message box first, and then
// follows the run in the MDI child it opens. The tree's single file is slightly over 3 MiB, so a
// limit of 2 MiB is exceeded by it alone.
class JournalLimitTest : public ::testing::Test {
 protected:
  JournalLimitTest() : mdi(adapter) {
    app::LoadSettings(program.settings, (dir / "none.ini").c_str());
    app::AttachProgram(adapter, program);
    program.services.mdiClient = &mdi;
    // The journal lives in its own temporary directory, apart from the tree being searched.
    program.journalRuns = state.path() + "runs/";
    adapter.registerClass({app::kReplaceClass, MdiReplProc, ""});
    testing::MakeDir(dir / "tree");
    // 3 << 20 is 3,145,728 bytes; the word to replace comes after them, at the very end of the
    // file.
    WriteFile(dir / "tree/big.txt", std::string(3 << 20, 'x') + " foo\n");
  }
  // Runs before the members are destroyed, so the children close while the adapter and the program
  // still exist.
  ~JournalLimitTest() override {
    for (ui::Window* child : mdi.children()) child->close();
  }
  // The dialog filled for "foo>bar" over the tree and pressed.
  void Start() {
    auto* d = static_cast<TemplateDialog*>(
        adapter.createDialog(*res::FindDialog("dlgConfRepl"), dlgConfRepl, 0, nullptr));
    ASSERT_NE(d, nullptr);
    d->type(kDirCombo, dir / "tree");
    d->type(kMaskCombo, "*.txt");
    d->click(kReplaceWordsButton);
    d->scriptBox(kScriptBoxControl)->setText("foo>bar");
    d->pressEnter();
  }
  // Polls the child's status text until it begins with "End of replace". There is no time limit,
  // and exactly one child must be open.
  void WaitForTheRun() {
    ASSERT_EQ(mdi.children().size(), 1u);
    auto* child = static_cast<HeadlessChild*>(mdi.children()[0]);
    while (child->find<HeadlessStaticText>()->text().rfind("End of replace", 0) != 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  testing::CurrentTempDir dir;
  testing::TempDir state;
  // Members are destroyed in reverse order of declaration, so this must stay above the adapter.
  app::Program program;  // outlives the adapter
  headless::HeadlessAdapter adapter;
  headless::HeadlessMdi mdi;
};

TEST_F(JournalLimitTest, ARunWithinTheLimitIsJournaled) {
  Start();
  EXPECT_TRUE(adapter.messageBoxes().empty());
  WaitForTheRun();
  RunRecord run;
  ASSERT_TRUE(FindRun(program.journalRuns, {}, run));
  EXPECT_EQ(run.script, "replace: foo>bar");
  ASSERT_EQ(run.files.size(), 1u);
  EXPECT_FALSE(Exists(dir / "tree/big.txt.bak"));
}

TEST_F(JournalLimitTest, ARunOverTheLimitOffersBakCopiesInstead) {
  // Must be set before Start, since the limit is weighed when the dialog is pressed.
  program.settings.general.journalLimit = 2;  // MiB
  // The answer is given in advance because the box opens inside Start.
  adapter.answerMessageBox(ui::IDNO);
  Start();
  auto boxes = adapter.messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("(2 MiB)"), std::string::npos) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find(".bak"), std::string::npos) << boxes[0].text;
  EXPECT_TRUE(mdi.children().empty());  // No: nothing runs

  adapter.answerMessageBox(ui::IDYES);
  Start();
  WaitForTheRun();
  // The copy holds the bytes from before the run, while the file itself has the new word.
  EXPECT_EQ(ReadFile(dir / "tree/big.txt.bak"), std::string(3 << 20, 'x') + " foo\n");
  EXPECT_EQ(ReadFile(dir / "tree/big.txt"), std::string(3 << 20, 'x') + " bar\n");
  // Neither the refused run nor the one with .bak copies leaves a journal entry.
  EXPECT_TRUE(ListRuns(program.journalRuns).empty());
}

}  // namespace
}  // namespace lyr::replace
