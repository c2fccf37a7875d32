// The results window in the whole program: Close all, Alt+X and the frame's close box ask about
// corrected lines not yet written, and Cancel ends them before anything of the shutdown ran.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/program.h"
#include "frame/startup.h"
#include "platform/headless/headless_adapter.h"
#include "platform/headless/headless_controls.h"
#include "platform/headless/headless_dialog.h"
#include "platform/headless/headless_windows.h"
#include "results/modify_dialog.h"
#include "results/results_window.h"
#include "search/search_query.h"
#include "support/temp_dir.h"

namespace lyr::results {
namespace {

using lyr::testing::ReadFile;
using lyr::testing::TempDir;

class ResultsInFrameTest : public ::testing::Test {
 protected:
  headless::HeadlessFrame* start() {
    // The settings file has to exist before StartProgram runs. It and the other places lie in the
    // temporary directory, so a test does not touch the user's own files.
    dir_.write("Lyrgrep.ini", "[general options]\ngow=" + std::to_string(app::kStartNone) + "\n");
    options_.places.settingsFile = dir_.path("Lyrgrep.ini");
    options_.places.historyFile = dir_.path("lyrgrep.his");
    options_.places.helpFile = dir_.path("lyrshell.hlp");
    options_.places.iconDirectory = dir_.path("");
    // Records the command line instead of launching anything, and reports success to the frame.
    options_.startProcess = [this](const std::vector<std::string>& argv) {
      started_.push_back(argv);
      return true;
    };
    frame::RegisterWindowKinds(program_);
    return static_cast<headless::HeadlessFrame*>(
        frame::StartProgram(adapter_, program_, {}, options_));
  }
  void TearDown() override {
    // Command 19 is the one Alt+X sends, and it asks about corrected lines still unwritten. The
    // answer No is set first so that the question has a reply and the file stays as it is.
    adapter_.answerMessageBox(ui::IDNO);
    if (ui::FrameWindow* frame = program_.services.frame) frame->send(ui::WM_COMMAND, 19);
    frame::EndProgram(adapter_);
  }
  // A finished results window on `word` over the temporary directory, its first line corrected.
  ui::Window* openCorrected(const char* word, const std::string& line) {
    // The query is a local passed by address, so it is only valid until this function returns.
    // Searching data/ rather than the whole directory keeps Lyrgrep.ini out of the results.
    search::SearchQuery q;
    q.baseDir = dir_.path("data/");
    q.fileMask = "*";
    q.excludeMask = "*.exe";
    q.word1 = word;
    q.flags = search::kRecurse;
    ui::Window* w =
        program_.services.mdiClient->createChild("MdiGrep", reinterpret_cast<intptr_t>(&q));
    if (!w) return nullptr;
    ResultsRecord* r = RecordOf(w);
    // The tree is read only after the search thread has ended.
    if (r->thread.joinable()) r->thread.join();
    auto* tree = static_cast<headless::HeadlessTree*>(TreeOf(r));
    // The handler has to be in place before the double click, which opens the modal dialog. It
    // holds its own copy of the line.
    adapter_.onModal("dlgModify", [line](headless::TemplateDialog& d) {
      d.type(kModifyNewLine, line);
      d.pressEnter();
    });
    tree->doubleClick(tree->firstChild(tree->root()));
    // A correction that was not taken gives null, so the caller's ASSERT_NE stops the test there.
    return r->modifiedCount == 1 ? w : nullptr;
  }

  // Members are destroyed in reverse order, so the directory, declared first, is removed last.
  TempDir dir_;
  app::Program program_;  // outlives the adapter
  headless::HeadlessAdapter adapter_;
  frame::FrameOptions options_;
  std::vector<std::vector<std::string>> started_;  // processes the frame started
};

TEST_F(ResultsInFrameTest, CancelEndsCloseAllAndTheShutdownYesWritesAndEnds) {
  headless::HeadlessFrame* frame = start();
  ASSERT_NE(frame, nullptr);
  const std::string file = dir_.write("data/a.c", "int word;\n");
  ASSERT_NE(openCorrected("word", "int corrected;"), nullptr);
  // Taken after the start and the search, so a later difference can only come from the attempts to
  // close.
  const std::string settings = ReadFile(dir_.path("Lyrgrep.ini"));

  adapter_.answerMessageBox(ui::IDCANCEL);
  frame->send(ui::WM_COMMAND, 26);  // Close all
  EXPECT_EQ(program_.services.mdiClient->children().size(), 1u);
  adapter_.answerMessageBox(ui::IDCANCEL);
  ASSERT_TRUE(frame->pressKey(ui::FALT, 'X'));
  EXPECT_FALSE(adapter_.hasQuit());
  EXPECT_EQ(program_.services.mdiClient->children().size(), 1u);
  EXPECT_EQ(ReadFile(dir_.path("Lyrgrep.ini")), settings);  // nothing of the shutdown ran
  EXPECT_EQ(ReadFile(file), "int word;\n");

  adapter_.answerMessageBox(ui::IDYES);
  frame->close();  // the frame's close box
  EXPECT_TRUE(adapter_.hasQuit());
  EXPECT_TRUE(frame->isDestroyed());
  EXPECT_EQ(ReadFile(file), "int corrected;\n");
  // One question for each attempt: Close all, Alt+X and the close box.
  ASSERT_EQ(adapter_.messageBoxes().size(), 3u);
  for (const auto& box : adapter_.messageBoxes()) EXPECT_EQ(box.caption, kUnsavedCaption);
}

// "Open in editor" of the context menu is the frame's Edit command on the selection.
TEST_F(ResultsInFrameTest, OpenInEditorOfTheMenuStartsTheEditorAtTheLine) {
  ASSERT_NE(start(), nullptr);
  const std::string file = dir_.write("data/a.c", "x\nint word;\n");
  std::snprintf(program_.settings.general.editor, sizeof program_.settings.general.editor, "%s",
                "/bin/sh");
  // The arguments go through "%s" because they contain percent signs themselves, which snprintf
  // would otherwise read as conversions.
  std::snprintf(program_.settings.general.editorArguments,
                sizeof program_.settings.general.editorArguments, "%s", "+%l %f");
  // The typed text equals the line found, yet it must still count as one modification for the
  // window to be returned.
  ui::Window* w = openCorrected("word", "int word;");
  ASSERT_NE(w, nullptr);
  auto* tree = static_cast<headless::HeadlessTree*>(TreeOf(RecordOf(w)));
  // Set before the right click, which opens the menu and needs the choice at once.
  adapter_.answerPopupMenu(1);
  tree->rightClick(tree->firstChild(tree->root()));
  ASSERT_EQ(started_.size(), 1u);
  // The word is on the second line of the file, so %l becomes 2 and %f the full path, each an
  // argument of its own.
  EXPECT_EQ(started_[0], (std::vector<std::string>{"/bin/sh", "+2", file}));
}

}  // namespace
}  // namespace lyr::results
