// The editor window in the program: master-mode Edit opens it on the chosen file, Ctrl+U saves
// it, Stop leaves it alone, and the frame's shutdown closes it.
#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/program.h"
#include "editor/editor_window.h"
#include "frame/startup.h"
#include "platform/headless/headless_adapter.h"
#include "platform/headless/headless_windows.h"
#include "support/temp_dir.h"

namespace lyr::editor {
namespace {

using lyr::testing::ReadFile;
using lyr::testing::TempDir;

// Each test starts the whole program on the headless adapter with start(), then drives it through
// the frame by key presses, WM_COMMAND messages or a close. Answers to file dialogs and message
// boxes are queued on the adapter before the step that opens them. Results are read from the
// active child, the files in the temporary directory and the adapter's record of boxes and
// dialogs. TearDown ends the program and expects the list of editor windows to be empty, whatever
// the test left open.
class EditorInFrameTest : public ::testing::Test {
 protected:
  headless::HeadlessFrame* start(const std::vector<std::string>& arguments) {
    // The option bits are added up into one number. The first test's bold keyword depends on
    // kSyntaxHighlight being among them.
    dir_.write("Lyrgrep.ini", "[general options]\ngow=" +
                                  std::to_string(app::kSyntaxHighlight | app::kStartNone) + "\n");
    // The settings, history and help paths all lie in the temporary directory, so a run does not
    // touch the user's own files.
    options_.places.settingsFile = dir_.path("Lyrgrep.ini");
    options_.places.historyFile = dir_.path("lyrgrep.his");
    options_.places.helpFile = dir_.path("lyrshell.hlp");
    options_.places.iconDirectory = dir_.path("");
    // Stands in for starting a real process and reports failure.
    options_.startProcess = [](const std::vector<std::string>&) { return false; };
    frame::RegisterWindowKinds(program_);
    return static_cast<headless::HeadlessFrame*>(
        frame::StartProgram(adapter_, program_, arguments, options_));
  }
  void TearDown() override {
    // A test may have ended the frame itself, as the Alt+X test does, so the command is sent only
    // while a frame is registered.
    if (ui::FrameWindow* frame = program_.services.frame) frame->send(ui::WM_COMMAND, 19);
    frame::EndProgram(adapter_);
    EXPECT_EQ(EditorListOf(program_), nullptr);
  }
  // The class name is compared before the cast, because userData() of another kind of child would
  // not point to an EditorWindow. No child, or one of another kind, gives null.
  EditorWindow* active() {
    ui::Window* child = program_.services.mdiClient->activeChild();
    return child && child->className() == "MdiEdit" ? static_cast<EditorWindow*>(child->userData())
                                                    : nullptr;
  }

  // Declared first and so destroyed last, after the program and the adapter that use paths in it.
  TempDir dir_;
  app::Program program_;  // outlives the adapter
  headless::HeadlessAdapter adapter_;
  frame::FrameOptions options_;
};

TEST_F(EditorInFrameTest, EditOpensTheChosenFileAndCtrlUSavesIt) {
  headless::HeadlessFrame* frame = start({"QofTen"});
  ASSERT_NE(frame, nullptr);
  const std::string path = dir_.write("main.c", "int main(void) { return 0; }\n");
  adapter_.answerFileDialog(path);
  ASSERT_TRUE(frame->pressKey(ui::FCONTROL, 'E'));
  EditorWindow* e = active();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->window->caption(), path);
  EXPECT_EQ(adapter_.fileDialogs().back().proposed, "");  // no results window: no proposal
  ASSERT_GE(static_cast<headless::HeadlessRichText*>(e->richEdit)->content().size(), 2u);
  EXPECT_TRUE(static_cast<headless::HeadlessRichText*>(e->richEdit)->content()[0].bold);

  EXPECT_TRUE(frame->isMenuItemEnabled(app::kCmdUpdate));
  // The caret is still at the start after loading, so the text lands before "int".
  e->richEdit->typeText("/* edited */ ");
  ASSERT_TRUE(frame->pressKey(ui::FCONTROL, 'U'));
  EXPECT_EQ(ReadFile(path), "/* edited */ int main(void) { return 0; }\n");
  EXPECT_EQ(e->statusBar->text(1), "File updated.");

  frame->send(ui::WM_COMMAND, 100);  // Stop does nothing on an editor window
  EXPECT_EQ(active(), e);

  adapter_.answerFileDialog(path);  // the same file again: no second window
  frame->pressKey(ui::FCONTROL, 'E');
  EXPECT_EQ(program_.services.mdiClient->children().size(), 1u);
}

TEST_F(EditorInFrameTest, CloseAllAsksOnlyForAWindowWithChanges) {
  headless::HeadlessFrame* frame = start({"QofTen"});
  ASSERT_NE(frame, nullptr);
  for (const char* name : {"a.c", "b.c"}) {
    adapter_.answerFileDialog(dir_.write(name, "x\n"));
    frame->pressKey(ui::FCONTROL, 'E');
  }
  ASSERT_EQ(program_.services.mdiClient->children().size(), 2u);
  // b.c was opened last and is the active window; a.c stays unchanged.
  active()->richEdit->typeText("unsaved ");
  adapter_.answerMessageBox(ui::IDNO);
  frame->send(ui::WM_COMMAND, 26);
  EXPECT_TRUE(program_.services.mdiClient->children().empty());
  EXPECT_EQ(EditorListOf(program_), nullptr);
  EXPECT_EQ(adapter_.messageBoxes().size(), 1u);  // for b.c alone
  EXPECT_FALSE(frame->isMenuItemEnabled(app::kCmdUpdate));
  EXPECT_EQ(ReadFile(dir_.path("b.c")), "x\n");
}

// Regression: Alt+X closed an editor window with changes without a question.
TEST_F(EditorInFrameTest, AltXWithChangesAsksAndCancelKeepsTheProgramRunning) {
  headless::HeadlessFrame* frame = start({"QofTen"});
  ASSERT_NE(frame, nullptr);
  const std::string path = dir_.write("a.c", "x\n");
  adapter_.answerFileDialog(path);
  frame->pressKey(ui::FCONTROL, 'E');
  active()->richEdit->typeText("kept ");
  // Taken before Alt+X, so that a cancelled exit can be shown to have written no settings.
  const std::string settings = ReadFile(dir_.path("Lyrgrep.ini"));
  adapter_.answerMessageBox(ui::IDCANCEL);
  ASSERT_TRUE(frame->pressKey(ui::FALT, 'X'));
  EXPECT_FALSE(adapter_.hasQuit());
  EXPECT_FALSE(frame->isDestroyed());
  ASSERT_NE(active(), nullptr);
  EXPECT_EQ(ReadFile(dir_.path("Lyrgrep.ini")), settings);  // nothing of the shutdown ran
  // The close box asks the same; Yes saves the file and the program ends.
  adapter_.answerMessageBox(ui::IDYES);
  frame->close();
  EXPECT_TRUE(adapter_.hasQuit());
  EXPECT_TRUE(frame->isDestroyed());
  EXPECT_EQ(ReadFile(path), "kept x\n");
  // One question for the cancelled Alt+X and one for the close box.
  EXPECT_EQ(adapter_.messageBoxes().size(), 2u);
}

}  // namespace
}  // namespace lyr::editor
