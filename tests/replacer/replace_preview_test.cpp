// The replace window's preview state, driven through the headless adapter: "Preview" in the
// dialog, the files and the coloured diff, Apply (refusing files changed since), Close.
#include "replacer/replace_preview.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/child_kinds.h"
#include "app/program.h"
#include "app/window_batcher.h"
#include "platform/headless/headless_adapter.h"
#include "platform/headless/headless_controls.h"
#include "platform/headless/headless_windows.h"
#include "replace/preview.h"
#include "replace/run_journal.h"
#include "replace/support/replace_fixture.h"
#include "replacer/replace_dialog.h"
#include "replacer/replace_window.h"
#include "resources/registry.h"

namespace lyr::replace {
namespace {

using headless::HeadlessChild;
using headless::HeadlessListBox;
using headless::HeadlessPushButton;
using headless::HeadlessRichText;
using headless::HeadlessStaticText;
using headless::HeadlessTree;
using headless::TemplateDialog;
using testing::CurrentTempDir;
using testing::ReadFile;
using testing::WriteFile;

TEST(PreviewLayoutTest, FilesAndLogAtTheLeftDiffAtTheRightButtonsBelow) {
  const PreviewLayout l = LayoutPreview({610, 400}, 16);
  EXPECT_EQ(l.statusText, (ui::Rect{10, 10, 590, 16}));
  EXPECT_EQ(l.files.y, 36);
  EXPECT_EQ(l.files.width, 196);
  EXPECT_EQ(l.logList.y, l.files.y + l.files.height + 10);
  EXPECT_EQ(l.diffView.x, 10 + 196 + 10);
  EXPECT_EQ(l.diffView.x + l.diffView.width, 600);
  EXPECT_EQ(l.close.x + l.close.width, 600);
  EXPECT_EQ(l.close.y + l.close.height, 390);
  EXPECT_LT(l.apply.x + l.apply.width, l.close.x);
  EXPECT_EQ(l.diffView.y + l.diffView.height + 10, l.close.y);
  // A window too low keeps every control at least one line high, below the status text.
  const PreviewLayout low = LayoutPreview({300, 20}, 16);
  EXPECT_GE(low.files.height, 16);
  EXPECT_GE(low.logList.height, 16);
  EXPECT_GT(low.close.y, low.logList.y);
}

TEST(DiffRunsTest, RemovedAddedAndHunkLinesAreColoured) {
  const std::vector<ui::TextRun> runs = DiffRuns(DiffLines("a\nb\nc\n", "a\nB\nc\n", "f", "f"));
  ASSERT_EQ(runs.size(), 6u);
  EXPECT_EQ(runs[0].text, "--- f\n+++ f\n");
  EXPECT_TRUE(runs[0].bold);
  EXPECT_EQ(runs[1].text, "@@ -1,3 +1,3 @@\n");
  EXPECT_EQ(runs[1].color, kHunkColor);
  EXPECT_EQ(runs[2].text, " a\n");
  EXPECT_EQ(runs[2].color, 0u);
  EXPECT_EQ(runs[3].text, "-b\n");
  EXPECT_EQ(runs[3].color, kRemovedColor);
  EXPECT_EQ(runs[4].text, "+B\n");
  EXPECT_EQ(runs[4].color, kAddedColor);
  EXPECT_EQ(runs[5].text, " c\n");
}

// A program without its frame, the dialog's settings at their defaults, and a tree of three
// files in the current (temporary) directory.
struct PreviewWindowTest : ::testing::Test {
  PreviewWindowTest() : mdi(adapter) {
    app::LoadSettings(program.settings, (dir / "none.ini").c_str());
    app::AttachProgram(adapter, program);
    program.services.mdiClient = &mdi;
    program.services.textLineHeight = 16;
    program.journalRuns = state.path() + "runs/";
    adapter.registerClass({app::kReplaceClass, MdiReplProc, ""});
    testing::MakeDir(dir / "tree");
    WriteFile(dir / "tree/a.txt", "one foo\ntwo\nthree foo\n");
    WriteFile(dir / "tree/b.txt", "nothing\n");
    WriteFile(dir / "tree/c.txt", "x\r\nfoo");
  }
  ~PreviewWindowTest() override {
    for (ui::Window* child : mdi.children()) child->close();
  }

  // Opens the dialog, fills it for "foo>bar" over the tree and clicks Preview.
  HeadlessChild* Preview() {
    auto* d = static_cast<TemplateDialog*>(
        adapter.createDialog(*res::FindDialog("dlgConfRepl"), dlgConfRepl, 0, nullptr));
    d->type(kDirCombo, dir / "tree");
    d->type(kMaskCombo, "*.txt");
    d->click(kReplaceWordsButton);
    d->scriptBox(kScriptBoxControl)->setText("foo>bar");
    d->click(kPreviewButton);
    EXPECT_TRUE(d->ended());
    const auto children = mdi.children();
    EXPECT_EQ(children.size(), 1u);
    return children.empty() ? nullptr : static_cast<HeadlessChild*>(children[0]);
  }
  static HeadlessPushButton* Button(HeadlessChild* child, int id) {
    for (ui::Control* c : child->controls())
      if (auto* b = dynamic_cast<HeadlessPushButton*>(c); b && b->id() == id) return b;
    return nullptr;
  }
  static std::string Status(HeadlessChild* child) {
    return child->find<HeadlessStaticText>()->text();
  }
  // Waits (without a time limit that could fail a slow machine) until the preview has ended.
  static void WaitForPreview(HeadlessChild* child) {
    ReplaceWindow* record = ReplaceWindowOf(child);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->preview, nullptr);
    while (!record->preview->ready()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  static void WaitForRunEnd(HeadlessChild* child) {
    ReplaceWindow* record = ReplaceWindowOf(child);
    while (record->preview || Status(child).rfind("End of replace", 0) != 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (record->thread.joinable()) record->thread.join();
  }

  CurrentTempDir dir;
  testing::TempDir state;  // the run journals
  app::Program program;    // outlives the adapter
  headless::HeadlessAdapter adapter;
  headless::HeadlessMdi mdi;
};

TEST_F(PreviewWindowTest, ShowsTheFilesAndTheDiffWritesNothingAndApplyRunsIt) {
  HeadlessChild* child = Preview();
  ASSERT_NE(child, nullptr);
  WaitForPreview(child);
  const std::string a = dir / "tree/a.txt";
  const std::string c = dir / "tree/c.txt";
  EXPECT_EQ(child->caption(), "preview of replace in " + (dir / "tree/") + "*.txt");
  EXPECT_EQ(Status(child), "End of replace. 3 word(s) processed in 3 file(s).");
  auto* files = child->find<HeadlessTree>();
  ASSERT_NE(files, nullptr);
  // In the run's order, which is the directory's: compare as a set.
  const std::string dump = files->dump();
  EXPECT_NE(dump.find("a.txt   2 word(s) to replace\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("c.txt   1 word(s) to replace\n"), std::string::npos) << dump;
  EXPECT_EQ(files->count(), 2);
  EXPECT_TRUE(files->hasFocus());
  EXPECT_EQ(ReadFile(a), "one foo\ntwo\nthree foo\n");  // nothing written
  EXPECT_EQ(ReadFile(c), "x\r\nfoo");
  EXPECT_EQ(testing::ListDir(dir / "tree"), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  EXPECT_TRUE(ListRuns(program.journalRuns).empty());  // a preview keeps no journal

  // The diff of the selected file, coloured; another selection shows its own.
  auto* view = child->find<HeadlessRichText>();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isReadOnly());
  const ui::TreeItem aItem = files->itemText(files->root()).rfind("a.txt", 0) == 0
                                 ? files->root()
                                 : files->nextSibling(files->root());
  const ui::TreeItem cItem = aItem == files->root() ? files->nextSibling(aItem) : files->root();
  files->select(aItem);
  EXPECT_EQ(view->plainText(),
            UnifiedDiff("one foo\ntwo\nthree foo\n", "one bar\ntwo\nthree bar\n", a, a));
  bool removed = false, added = false;
  for (const ui::TextRun& r : view->content()) {
    removed |= r.color == kRemovedColor && r.text.find("-one foo") != std::string::npos;
    added |= r.color == kAddedColor && r.text.find("+one bar") != std::string::npos;
  }
  EXPECT_TRUE(removed && added);
  files->select(cItem);
  EXPECT_EQ(view->plainText(), UnifiedDiff("x\r\nfoo", "x\r\nbar", c, c));

  // Apply: the window becomes the run's window and the run writes what the preview showed.
  HeadlessPushButton* apply = Button(child, kApplyButton);
  ASSERT_NE(apply, nullptr);
  ASSERT_TRUE(apply->isEnabled());
  apply->click();
  WaitForRunEnd(child);
  EXPECT_EQ(ReadFile(a), "one bar\ntwo\nthree bar\n");
  EXPECT_EQ(ReadFile(c), "x\r\nbar");
  EXPECT_EQ(ReadFile(dir / "tree/b.txt"), "nothing\n");
  EXPECT_EQ(Status(child), "End of replace. 3 word(s) processed in 3 file(s).");
  EXPECT_EQ(child->caption(), "replace in " + (dir / "tree/") + "*.txt");
  EXPECT_EQ(child->find<HeadlessTree>(), nullptr);  // the preview's controls are gone
  EXPECT_EQ(Button(child, kApplyButton), nullptr);
  const std::vector<std::string> log = child->find<HeadlessListBox>()->lines();
  EXPECT_EQ(log.size(), 4u);
  // The applied run is journaled as a run from the dialog is, so it can be undone.
  RunRecord run;
  ASSERT_TRUE(FindRun(program.journalRuns, {}, run));
  EXPECT_EQ(run.script, "replace: foo>bar");
  EXPECT_EQ(run.files.size(), 2u);
}

TEST_F(PreviewWindowTest, ApplyLeavesAndNamesAFileChangedSinceThePreview) {
  HeadlessChild* child = Preview();
  ASSERT_NE(child, nullptr);
  WaitForPreview(child);
  const std::string a = dir / "tree/a.txt";
  WriteFile(a, "edited foo\n");
  WriteFile(dir / "tree/b.txt", "now foo\n");
  Button(child, kApplyButton)->click();
  WaitForRunEnd(child);
  EXPECT_EQ(ReadFile(a), "edited foo\n");
  EXPECT_EQ(ReadFile(dir / "tree/b.txt"), "now foo\n");
  EXPECT_EQ(ReadFile(dir / "tree/c.txt"), "x\r\nbar");
  const std::vector<std::string> log = child->find<HeadlessListBox>()->lines();
  const std::string reason = MakeError(PreviewError::ChangedSincePreview).message();
  for (const std::string& path : {a, dir / "tree/b.txt"})
    EXPECT_NE(std::find(log.begin(), log.end(), "   " + path + ": " + reason), log.end()) << path;
  EXPECT_EQ(Status(child),
            "End of replace. 1 word(s) processed in 3 file(s). 2 file(s) not processed.");
}

TEST_F(PreviewWindowTest, CloseWritesNothing) {
  struct stat before;
  ::stat((dir / "tree/a.txt").c_str(), &before);
  HeadlessChild* child = Preview();
  ASSERT_NE(child, nullptr);
  WaitForPreview(child);
  Button(child, kClosePreviewButton)->click();
  EXPECT_TRUE(mdi.children().empty());
  struct stat after;
  ::stat((dir / "tree/a.txt").c_str(), &after);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadFile(dir / "tree/a.txt"), "one foo\ntwo\nthree foo\n");
}

TEST_F(PreviewWindowTest, NothingToChangeOffersNoApply) {
  WriteFile(dir / "tree/a.txt", "none\n");
  WriteFile(dir / "tree/c.txt", "none\n");
  HeadlessChild* child = Preview();
  ASSERT_NE(child, nullptr);
  WaitForPreview(child);
  EXPECT_EQ(Status(child), "End of replace. 0 word(s) processed in 3 file(s).");
  EXPECT_EQ(child->find<HeadlessTree>()->count(), 0);
  EXPECT_FALSE(Button(child, kApplyButton)->isEnabled());
  Button(child, kApplyButton)->click();  // a disabled button takes no click
  EXPECT_NE(child->find<HeadlessTree>(), nullptr);
}

// The replace window's procedure, asking its sink to hold the run at its fourth report (the
// status text of the second file: the first one is previewed by then).
intptr_t HeldAtFourthReport(ui::Window* window, uint32_t message, uintptr_t wParam,
                            intptr_t lParam) {
  if (message == app::kBatchHoldMessage) return 4;
  return MdiReplProc(window, message, wParam, lParam);
}

TEST_F(PreviewWindowTest, AStoppedPreviewOffersNoApply) {
  WriteFile(dir / "tree/b.txt", "foo\n");
  adapter.unregisterClass(app::kReplaceClass);
  adapter.registerClass({app::kReplaceClass, HeldAtFourthReport, ""});
  HeadlessChild* child = Preview();
  ASSERT_NE(child, nullptr);
  ReplaceWindow* record = ReplaceWindowOf(child);
  record->sink.waitUntilHeld();
  StopReplaceWindow(child);
  record->sink.release();
  WaitForPreview(child);
  EXPECT_EQ(Status(child).rfind("End of replace, user stop.", 0), 0u) << Status(child);
  EXPECT_GE(child->find<HeadlessTree>()->count(), 1);  // what it saw is shown
  EXPECT_FALSE(Button(child, kApplyButton)->isEnabled());
  EXPECT_TRUE(Button(child, kClosePreviewButton)->isEnabled());
}

}  // namespace
}  // namespace lyr::replace
