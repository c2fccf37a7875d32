// The results window and the search dialog inside the program on the headless adapter: Ctrl+F,
// Enter, then the frame's Print to file, Edit, Update and Stop on the results window.
#include "results/results_kind.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/commands.h"
#include "app/program.h"
#include "frame/frame.h"
#include "frame/startup.h"
#include "results/modify_dialog.h"
#include "results/results_window.h"
#include "results/search_dialog.h"
#include "results/support/results_fixture.h"

namespace lyr::results {
namespace {

class ResultsKind : public testing::ResultsTest {
 protected:
  void SetUp() override {
    prepareDirectory();  // the program makes its own frame
    RegisterResultsKind(program_);
    options_.places.settingsFile = path("Lyrgrep.ini");
    options_.places.historyFile = path("lyrgrep.his");
    options_.places.iconDirectory = dir_.string();
    options_.startProcess = [this](const std::vector<std::string>& argv) {
      started_.push_back(argv);
      return true;
    };
    // Start-up action "none", the editor "sh" (found on the path), the default exclude list.
    write("Lyrgrep.ini",
          "[general options]\ngow=-2147483648\neditor=sh\nExMask=*.exe *.dll *.com *.tmp *.dat\n");
    desktop_ = static_cast<headless::HeadlessFrame*>(
        frame::StartProgram(adapter_, program_, {}, options_));
    ASSERT_NE(desktop_, nullptr);
  }
  void TearDown() override {
    mdi_ = adapter_.mdi();
    if (mdi_)
      for (ui::Window* child : mdi_->children()) child->close();
    mdi_ = nullptr;
    ResultsTest::TearDown();
  }
  // Ctrl+F, the directory, mask and word typed, Enter; returns the results window once its
  // search has ended.
  ui::Window* searchFromTheDesktop(const std::string& dir, const char* word) {
    EXPECT_TRUE(desktop_->pressKey(ui::FCONTROL, 'F'));
    headless::TemplateDialog* d = adapter_.findDialog("dlgConfig");
    if (!d) return nullptr;
    d->type(search::kCtlDir, dir);
    d->type(search::kCtlMask, "*.txt");
    d->type(search::kCtlWord1, word);
    d->pressEnter();
    ui::Window* w = adapter_.mdi()->activeChild();
    if (w) wait(w);
    return w;
  }

  frame::FrameOptions options_;
  headless::HeadlessFrame* desktop_ = nullptr;
  std::vector<std::vector<std::string>> started_;
};

TEST_F(ResultsKind, CtrlFThenPrintToFileGivesLyrgrepsText) {
  write("tree/a, b.txt", "one word\ntwo\nword three\n");
  write("tree/c.txt", "word\n");
  ui::Window* w = searchFromTheDesktop(path("tree"), "word");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->className(), "MdiGrep");
  expandAll(w);
  adapter_.answerFileDialog(path("saved.txt"));
  EXPECT_TRUE(desktop_->pressKey(ui::FCONTROL, 'S'));

  search::SearchQuery same = request("word", 0);
  same.baseDir = (path("tree") + "/");
  same.fileMask = "*.txt";
  same.excludeMask = "*.exe *.dll *.com *.tmp *.dat";
  EXPECT_EQ(read("saved.txt"), lyrgrepText(same));
  // The search was stored as the last search.
  EXPECT_STREQ(program_.settings.lastSearch.dir, (path("tree") + "/").c_str());
  EXPECT_STREQ(program_.settings.lastSearch.word1, "word");
}

TEST_F(ResultsKind, EditStartsTheEditorOnTheSelectedFileWithoutAShell) {
  write("tree/my file, 1.txt", "word\n");
  ui::Window* w = searchFromTheDesktop(path("tree"), "word");
  ASSERT_NE(w, nullptr);
  ui::Tree* tree = treeOf(w);
  EXPECT_TRUE(desktop_->pressKey(ui::FCONTROL, 'E'));  // nothing selected: the editor alone
  tree->select(tree->firstChild(tree->root()));
  EXPECT_TRUE(desktop_->pressKey(ui::FCONTROL, 'E'));
  ASSERT_EQ(started_.size(), 2u);
  EXPECT_EQ(started_[0].size(), 1u);
  ASSERT_EQ(started_[1].size(), 2u);
  EXPECT_EQ(std::filesystem::path(started_[1][0]).filename(), "sh");
  EXPECT_EQ(started_[1][1], path("tree/my file, 1.txt"));
}

TEST_F(ResultsKind, UpdateAndStopReachTheActiveResultsWindow) {
  write("tree/a.txt", "word\n");
  ui::Window* w = searchFromTheDesktop(path("tree"), "word");
  ASSERT_NE(w, nullptr);
  headless::HeadlessTree* tree = treeOf(w);
  const ui::TreeItem line = tree->firstChild(tree->root());
  adapter_.onModal("dlgModify", [](headless::TemplateDialog& d) {
    d.type(kModifyNewLine, "edited");
    d.pressEnter();
  });
  tree->doubleClick(line);
  EXPECT_TRUE(desktop_->isButtonEnabled(app::kCmdUpdate));
  EXPECT_TRUE(desktop_->clickButton(app::kCmdStop));  // Stop on a finished search: nothing changes
  EXPECT_TRUE(desktop_->pressKey(ui::FCONTROL, 'U'));
  EXPECT_EQ(read("tree/a.txt"), "edited\n");
  EXPECT_FALSE(desktop_->isButtonEnabled(app::kCmdUpdate));
  EXPECT_TRUE(adapter_.messageBoxes().empty());
}

}  // namespace
}  // namespace lyr::results
