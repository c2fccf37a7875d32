// The results window on the headless adapter: its run, layout, Stop, closing, Delete, the modify
// dialog, Print to file against lyrgrep's output, and the file name for the editor.
#include "results/results_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "app/commands.h"
#include "app/services.h"
#include "app/window_batcher.h"
#include "results/modify_dialog.h"
#include "results/print_results.h"
#include "results/results_feed.h"
#include "results/results_tree.h"
#include "results/support/results_fixture.h"
#include "search/search_run.h"
#include "support/temp_dir.h"

namespace lyr::results {
namespace {

using headless::TemplateDialog;
using testing::ResultsTest;

// What PrintResults writes for a window.
std::string Printed(ui::Window* window) {
  char* data = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&data, &size);
  EXPECT_EQ(PrintResults(window, out), kPrinted);
  std::fclose(out);
  std::string text(data, size);
  std::free(data);
  return text;
}

TEST_F(ResultsTest, RunFillsTheWindowAndPrintsWhatLyrgrepPrints) {
  write("a.c", "int x;\nfoo one\nnothing\n\n\n\n\n\n\nfoo ten\n");
  write("sub/b, with comma.c", "foo\r\nbar\r\n");
  write("c.txt", "no match here\n");
  ui::Window* w = open(request("foo"));
  ASSERT_NE(w, nullptr);
  wait(w);
  EXPECT_EQ(w->caption().rfind("SEARCH \"foo\" FROM " + dir_.string() + "/", 0), 0u);
  EXPECT_EQ(statusOf(w), "End of search, 3 line(s) matching in 2 \\ 3 file(s).");
  headless::HeadlessTree* tree = treeOf(w);
  const ui::TreeItem a = fileItem(w, path("a.c"));
  ASSERT_NE(a, ui::kNoItem);
  EXPECT_EQ(tree->itemText(a), path("a.c") + ", 2 ligne(s).");
  EXPECT_EQ(tree->itemText(tree->firstChild(a)), "ligne    2: foo one");
  EXPECT_EQ(tree->itemText(tree->nextSibling(tree->firstChild(a))), "ligne   10: foo ten");
  EXPECT_EQ(tree->itemText(tree->firstChild(fileItem(w, path("sub/")))),
            "ligne    1: foo");  // CR LF read as a line end
  ui::ProgressBar* progress = ProgressOf(RecordOf(w));
  EXPECT_EQ(progress->rangeHigh(), 3);
  EXPECT_EQ(progress->position(), 3);

  // Collapsed file items print as one line each; expanded, the file equals lyrgrep's output.
  const std::string collapsed = Printed(w);
  EXPECT_EQ(std::count(collapsed.begin(), collapsed.end(), '\n'), 4);
  expandAll(w);
  EXPECT_EQ(Printed(w), lyrgrepText(request("foo")));
}

TEST_F(ResultsTest, OneThreadOrEightFillTheSameTree) {
  for (int f = 0; f < 40; ++f) {
    std::string text;
    for (int l = 0; l < f * 7; ++l) text += l % 3 ? "foo " + std::to_string(l) + "\n" : "bar\n";
    write("d" + std::to_string(f % 4) + "/f" + std::to_string(f) + ".c", text);
  }
  std::string printed[2];
  for (int threads : {1, 8}) {
    program_.settings.general.searchThreads = threads;
    ui::Window* w = open(request("foo"));
    ASSERT_NE(w, nullptr);
    wait(w);
    expandAll(w);
    printed[threads == 8] = Printed(w);
    EXPECT_EQ(ProgressOf(RecordOf(w))->position(), 40);
  }
  EXPECT_EQ(printed[1], printed[0]);
  EXPECT_EQ(printed[0], lyrgrepText(request("foo")));
}

TEST_F(ResultsTest, LineItemsMarkTheWordsFound) {
  write("a.c", "int needle; /* NEEDLE */\n");
  write("b.bin", std::string("x\0needle", 9));
  ui::Window* w = open(request("needle", search::kRecurse | search::kIgnoreCase));
  wait(w);
  headless::HeadlessTree* tree = treeOf(w);
  const ui::TreeItem file = fileItem(w, path("a.c"));
  const ui::TreeItem line = tree->firstChild(file);
  ASSERT_EQ(tree->itemText(line), "ligne    1: int needle; /* NEEDLE */");
  EXPECT_EQ(tree->marks(line), (std::vector<ui::TextSpan>{{16, 6}, {27, 6}}));
  EXPECT_TRUE(tree->marks(file).empty());  // a file item's path is not marked
  // A binary search marks nothing.
  ui::Window* binary = open(request("needle", search::kRecurse | search::kBinary));
  wait(binary);
  EXPECT_FALSE(treeOf(binary)->marker());
}

TEST_F(ResultsTest, LayoutFollowsTheClientArea) {
  struct Case {
    ui::Size client;
    int line;
    ui::Rect status, tree, progress;
  };
  const Case cases[] = {
      {{600, 400}, 16, {10, 10, 580, 16}, {10, 36, 580, 339}, {0, 385, 600, 15}},
      // Below 2H + 45 the tree keeps the height of one line.
      {{300, 70}, 16, {10, 10, 280, 16}, {10, 36, 280, 16}, {0, 55, 300, 15}},
  };
  for (const Case& c : cases) {
    const ResultsLayout l = LayoutFor(c.client, c.line);
    EXPECT_EQ(l.status, c.status);
    EXPECT_EQ(l.tree, c.tree);
    EXPECT_EQ(l.progress, c.progress);
  }
  headless::HeadlessChild* w = open(request("x"));
  wait(w);
  w->resize(300, 70);
  EXPECT_EQ(treeOf(w)->place(), LayoutFor({300, 70}, app::TextLineHeight(w)).tree);
}

TEST_F(ResultsTest, StopOnAFinishedSearchChangesNothing) {
  write("a.txt", "word\n");
  ui::Window* w = open(request("word"));
  wait(w);
  const std::string before = statusOf(w);
  EXPECT_EQ(StopSearch(w), 0);
  EXPECT_EQ(statusOf(w), before);
  EXPECT_EQ(treeOf(w)->count(), 2);
}

// The results window's procedure, asking its feed to hold the run before its item kItem.
template <ResultsFeed::ItemId kItem>
intptr_t HeldResultsProc(ui::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == app::kBatchHoldMessage) return static_cast<intptr_t>(kItem);
  return MdiChildProc(window, message, wParam, lParam);
}

ResultsFeed* FeedOfWindow(ui::Window* window) { return RecordOf(window)->feed; }

TEST_F(ResultsTest, ClosingWhileRunningEndsTheWorkerWithoutEndText) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "a line that matches the needle word\n";
  for (const char* name : {"big/d0/f0", "big/d1/f1", "big/f2"}) write(name, text);
  write("small/a.txt", "needle\n");
  // Both runs wait at a known point: the other window's before its only line, this window's
  // before its third item (the second line of its first file), until the test lets them go on.
  adapter_.unregisterClass("MdiGrep");
  ASSERT_TRUE(adapter_.registerClass({"MdiGrep", HeldResultsProc<2>, ""}));
  search::SearchQuery small = request("needle");
  small.baseDir = (path("small") + "/");
  ui::Window* other = open(small);
  adapter_.unregisterClass("MdiGrep");
  ASSERT_TRUE(adapter_.registerClass({"MdiGrep", HeldResultsProc<3>, ""}));
  search::SearchQuery big = request("needle");
  big.baseDir = (path("big") + "/");
  ui::Window* w = open(big);
  ASSERT_NE(w, nullptr);
  FeedOfWindow(other)->waitUntilHeld();
  FeedOfWindow(w)->waitUntilHeld();
  while (treeOf(w)->count() < 2) std::this_thread::yield();  // what came before is shown
  adapter_.clearLog();
  w->close();
  // The window is gone, its worker ended before the request went, and it wrote no end text.
  ASSERT_EQ(mdi_->children().size(), 1u);
  EXPECT_EQ(mdi_->children()[0], other);
  EXPECT_TRUE(adapter_.messageBoxes().empty());
  for (const std::string& line : adapter_.log())
    EXPECT_EQ(line.find("End of search"), std::string::npos) << line;
  // The other window's search, still under way, is not affected.
  FeedOfWindow(other)->release();
  wait(other);
  EXPECT_EQ(statusOf(other), "End of search, 1 line(s) matching in 1 \\ 1 file(s).");
}

TEST_F(ResultsTest, StopDuringTheRunEndsItAtTheNextFile) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "needle\n";
  for (int f = 0; f < 3; ++f) write("f" + std::to_string(f), text);
  // The run waits before its fifth item (the fourth line of the first file) until the Stop.
  adapter_.unregisterClass("MdiGrep");
  ASSERT_TRUE(adapter_.registerClass({"MdiGrep", HeldResultsProc<5>, ""}));
  ui::Window* w = open(request("needle"));
  ASSERT_NE(w, nullptr);
  FeedOfWindow(w)->waitUntilHeld();
  EXPECT_EQ(StopSearch(w), 0);
  FeedOfWindow(w)->release();
  wait(w);
  EXPECT_EQ(statusOf(w), "Search halted by user, 400 line(s) matching in 1 \\ 3 file(s).");
  // The file being searched at the Stop was finished: the run stops between files only.
  ui::Tree* tree = treeOf(w);
  ASSERT_NE(tree->root(), ui::kNoItem);
  EXPECT_NE(tree->itemText(tree->root()).find(", 400 ligne(s)."), std::string::npos)
      << tree->itemText(tree->root());
  EXPECT_EQ(tree->nextSibling(tree->root()), ui::kNoItem);
}

// The window's feed replaced by one the test gives the run's events to, while it lives.
struct FeedByHand {
  explicit FeedByHand(ui::Window* w)
      : record(RecordOf(w)),
        own(record->feed),
        feed(w, TreeOf(record), StatusOf(record), ProgressOf(record)) {
    record->feed = &feed;
  }
  ~FeedByHand() { record->feed = own; }
  ResultsRecord* record;
  ResultsFeed* own;
  ResultsFeed feed;
};

TEST_F(ResultsTest, AFileItemDeletedDuringItsSearchTakesNoMoreItems) {
  ui::Window* w = open(request("nothing"));
  wait(w);
  // The run's events for one file, the file item deleted by the user between two batches.
  FeedByHand hand(w);
  ResultsFeed& feed = hand.feed;
  feed.fileFound(path("a.txt"));
  feed.lineMatched(1, "x");
  feed.finish();
  headless::HeadlessTree* tree = treeOf(w);
  ASSERT_EQ(tree->count(), 2);
  tree->select(tree->root());
  tree->pressKey(ui::VK_DELETE);
  feed.lineMatched(2, "x");
  feed.fileEnded(path("a.txt"), 2, search::MatchUnit::kLines);
  feed.fileFound(path("b.txt"));
  feed.lineMatched(1, "y");
  feed.finish();
  EXPECT_EQ(tree->dump(), path("b.txt") + "\n  ligne    1: y\n");
}

// Regression: a batch that held only line items of a long file, in several blocks, ended the
// program (the blocks' numbers were read as places in the batch's text).
TEST_F(ResultsTest, ABatchOfLineItemsAloneIsShown) {
  ui::Window* w = open(request("nothing"));
  wait(w);
  FeedByHand hand(w);
  ResultsFeed& feed = hand.feed;
  feed.fileFound(path("long.txt"));
  feed.lineMatched(1, "x");
  feed.finish();
  const int32_t lines = 3 * static_cast<int32_t>(ResultsFeed::kRunLines);
  for (int32_t n = 2; n <= lines; ++n) feed.lineMatched(n, "x");
  feed.finish();  // a batch of three blocks of lines, no text
  feed.fileEnded(path("long.txt"), lines, search::MatchUnit::kLines);
  feed.finish();
  headless::HeadlessTree* tree = treeOf(w);
  const ui::TreeItem file = tree->root();
  ASSERT_NE(file, ui::kNoItem);
  EXPECT_EQ(tree->itemText(file), path("long.txt") + ", " + std::to_string(lines) + " ligne(s).");
  int32_t count = 0;
  std::string last;
  for (ui::TreeItem line = tree->firstChild(file); line != ui::kNoItem;
       line = tree->nextSibling(line), ++count)
    last = tree->itemText(line);
  EXPECT_EQ(count, lines);
  EXPECT_EQ(last, "ligne " + std::to_string(lines) + ": x");
}

// Corrects the first line item of a file's item through the modify dialog.
void CorrectFirstLine(headless::HeadlessAdapter& adapter, headless::HeadlessTree* tree,
                      ui::TreeItem file, const std::string& line) {
  adapter.onModal("dlgModify", [line](TemplateDialog& d) {
    d.type(kModifyNewLine, line);
    d.pressEnter();
  });
  tree->doubleClick(tree->firstChild(file));
}

// Regression: closing with corrected lines not written showed a box with OK alone, and the
// corrections were gone.
TEST_F(ResultsTest, ClosingWithCorrectionsAsksWriteDiscardOrCancel) {
  struct Case {
    const char* name;
    int answer;
    bool removeFile;  // the file goes before the question: it cannot be written
    bool staysOpen;
    const char* file;  // a.txt afterwards
    size_t boxes;
  };
  const Case cases[] = {
      {"yes writes, then closes", ui::IDYES, false, false, "new word\nword two\n", 1},
      {"no closes without writing", ui::IDNO, false, false, "word one\nword two\n", 1},
      {"cancel keeps the window and its corrections", ui::IDCANCEL, false, true,
       "word one\nword two\n", 1},
      {"yes with a file that cannot be written says so and stays", ui::IDYES, true, true, "", 2},
  };
  for (const Case& c : cases) {
    write("a.txt", "word one\nword two\n");
    ui::Window* w = open(request("word"));
    wait(w);
    headless::HeadlessTree* tree = treeOf(w);
    const ui::TreeItem file = fileItem(w, path("a.txt"));
    CorrectFirstLine(adapter_, tree, file, "new word");
    ASSERT_EQ(RecordOf(w)->modifiedCount, 1) << c.name;
    if (c.removeFile) std::filesystem::remove(path("a.txt"));
    const size_t before = adapter_.messageBoxes().size();
    adapter_.answerMessageBox(c.answer);
    w->close();
    ASSERT_EQ(adapter_.messageBoxes().size(), before + c.boxes) << c.name;
    const headless::MessageBoxRecord box = adapter_.messageBoxes()[before];
    EXPECT_EQ(box.text,
              "1 corrected line(s) not written into their files yet.\n\nWrite them now, before "
              "the window closes?")
        << c.name;
    EXPECT_EQ(box.caption, kUnsavedCaption) << c.name;
    EXPECT_EQ(box.flags, ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION) << c.name;
    if (c.boxes > 1) {
      EXPECT_EQ(adapter_.messageBoxes().back().text, kNotWrittenText) << c.name;
    }
    EXPECT_EQ(read("a.txt"), c.file) << c.name;
    ASSERT_EQ(mdi_->children().size(), c.staysOpen ? 1u : 0u) << c.name;
    if (!c.staysOpen) continue;
    // What stays open keeps its correction; closing again without writing lets it go.
    EXPECT_EQ(RecordOf(w)->modifiedCount, 1) << c.name;
    EXPECT_TRUE(tree->isBold(tree->firstChild(file))) << c.name;
    EXPECT_TRUE(frame_->isButtonEnabled(app::kCmdUpdate)) << c.name;
    adapter_.answerMessageBox(ui::IDNO);
    w->close();
    EXPECT_TRUE(mdi_->children().empty()) << c.name;
  }
  // Without corrections the window closes without a question.
  ui::Window* w = open(request("word"));
  wait(w);
  const size_t before = adapter_.messageBoxes().size();
  w->close();
  EXPECT_EQ(adapter_.messageBoxes().size(), before);
  EXPECT_TRUE(mdi_->children().empty());
}

// Yes while the run still searches the corrected file: the run ends, then the file is written.
TEST_F(ResultsTest, YesWhileTheFileIsStillSearchedWritesItOnceTheRunEnded) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "needle " + std::to_string(i) + "\n";
  write("f", text);
  adapter_.unregisterClass("MdiGrep");
  ASSERT_TRUE(adapter_.registerClass({"MdiGrep", HeldResultsProc<5>, ""}));
  ui::Window* w = open(request("needle"));
  ASSERT_NE(w, nullptr);
  FeedOfWindow(w)->waitUntilHeld();
  headless::HeadlessTree* tree = treeOf(w);
  while (tree->count() < 2) std::this_thread::yield();  // the file item and its first line
  const ui::TreeItem file = tree->root();
  ASSERT_FALSE(IsFileSearched(RecordOf(w), file));
  CorrectFirstLine(adapter_, tree, file, "written");
  adapter_.answerMessageBox(ui::IDYES);
  w->close();
  EXPECT_TRUE(mdi_->children().empty());
  EXPECT_EQ(read("f").substr(0, 16), "written\nneedle 1");
}

// A window destroyed without its WM_CLOSE (the frame going at the end of a session) ends its run
// and releases its record.
TEST_F(ResultsTest, AWindowDestroyedWithoutClosingEndsItsRun) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "needle\n";
  write("f", text);
  adapter_.unregisterClass("MdiGrep");
  ASSERT_TRUE(adapter_.registerClass({"MdiGrep", HeldResultsProc<3>, ""}));
  ui::Window* w = open(request("needle"));
  ASSERT_NE(w, nullptr);
  FeedOfWindow(w)->waitUntilHeld();
  RecordOf(w)->modifiedCount = 1;
  const size_t before = adapter_.messageBoxes().size();
  mdi_->destroyChild(w);
  EXPECT_TRUE(mdi_->children().empty());
  EXPECT_EQ(adapter_.messageBoxes().size(), before);
}

// A link out of the directory is not followed: the end text counts it, also once a Delete has
// marked the results altered, and the printed results are lyrgrep's.
TEST_F(ResultsTest, ALinkOutOfTheDirectoryIsCountedInTheEndText) {
  write("a.txt", "word\nword\n");
  lyr::testing::TempDir outside;
  outside.write("b.txt", "word\n");
  ASSERT_EQ(::symlink(outside.path().c_str(), path("away").c_str()), 0);
  ui::Window* w = open(request("word"));
  wait(w);
  const std::string links = " 1 link(s) out of the directory not followed.";
  EXPECT_EQ(statusOf(w), "End of search, 2 line(s) matching in 1 \\ 1 file(s)." + links);
  expandAll(w);
  EXPECT_EQ(Printed(w), lyrgrepText(request("word")));
  headless::HeadlessTree* tree = treeOf(w);
  tree->select(tree->firstChild(fileItem(w, path("a.txt"))));
  tree->pressKey(ui::VK_DELETE);
  EXPECT_EQ(statusOf(w),
            "End of search, 2 line(s) matching in 1 \\ 1 file(s), results altered." + links);
}

// Regression: the note came after the end text's period ("file(s)., results altered.") and a
// line item's deletion left its file item's count as it was.
TEST_F(ResultsTest, DeleteMarksTheResultsAlteredOnceAndCountsWhatIsLeft) {
  write("a.txt", "word\nword\n");
  write("b.txt", "word\n");
  ui::Window* w = open(request("word"));
  wait(w);
  headless::HeadlessTree* tree = treeOf(w);
  EXPECT_EQ(statusOf(w), "End of search, 3 line(s) matching in 2 \\ 2 file(s).");
  RecordOf(w)->modifiedCount = 1;
  const ui::TreeItem a = fileItem(w, path("a.txt"));
  tree->select(tree->firstChild(a));
  tree->pressKey(ui::VK_DELETE);
  const std::string altered =
      "End of search, 3 line(s) matching in 2 \\ 2 file(s), results altered.";
  EXPECT_EQ(statusOf(w), altered);
  EXPECT_STREQ(RecordOf(w)->alteredNote.load(), ", results altered");
  EXPECT_EQ(tree->itemText(a), path("a.txt") + ", 1 ligne(s).");
  EXPECT_EQ(GetItemFileName(RecordOf(w), a), path("a.txt"));
  tree->select(tree->firstChild(a));
  tree->pressKey(ui::VK_DELETE);
  EXPECT_EQ(tree->itemText(a), path("a.txt") + ", 0 ligne(s).");
  // A file item goes with its line items; the status text changes no more.
  tree->select(fileItem(w, path("b.txt")));
  tree->pressKey(ui::VK_DELETE);
  EXPECT_EQ(statusOf(w), altered);
  EXPECT_EQ(tree->count(), 1);
  EXPECT_EQ(RecordOf(w)->modifiedCount, 1);
  // Nothing selected: nothing happens.
  tree->select(ui::kNoItem);
  tree->pressKey(ui::VK_DELETE);
  EXPECT_EQ(tree->count(), 1);
}

// A deletion while the run goes on: the "Processing" texts carry the note before their period and
// the counts so far after it; the file being searched gets the count of what is left at its end;
// the end text is the run's, with the note before its period.
TEST_F(ResultsTest, DeletionDuringTheRunAndTheLiveCount) {
  std::string text;
  for (int i = 0; i < 10; ++i) text += "needle\n";
  write("f1", text);
  write("f2", "needle\n");
  adapter_.unregisterClass("MdiGrep");
  ASSERT_TRUE(adapter_.registerClass({"MdiGrep", HeldResultsProc<4>, ""}));
  ui::Window* w = open(request("needle"));
  ASSERT_NE(w, nullptr);
  FeedOfWindow(w)->waitUntilHeld();
  headless::HeadlessTree* tree = treeOf(w);
  while (tree->count() < 3) std::this_thread::yield();  // f1 and two of its lines
  const std::string blanks(36, ' ');
  EXPECT_EQ(statusOf(w),
            "Processing: " + path("f1") + ". 2 line(s) matching in 1 file(s) so far" + blanks);
  const ui::TreeItem f1 = tree->root();
  tree->select(tree->firstChild(f1));
  tree->pressKey(ui::VK_DELETE);
  EXPECT_EQ(statusOf(w), "Processing: " + path("f1") +
                             ", results altered. 2 line(s) matching in 1 file(s) so far" + blanks);
  EXPECT_EQ(tree->itemText(f1), path("f1"));  // still searched: no count yet
  FeedOfWindow(w)->release();
  wait(w);
  EXPECT_EQ(tree->itemText(f1), path("f1") + ", 9 ligne(s).");
  EXPECT_EQ(statusOf(w), "End of search, 11 line(s) matching in 2 \\ 2 file(s), results altered.");
}

// Regression: Cancel in "Can't open file" ended with "End of search", as if the tree had been
// searched, and a tree of many unreadable files asked once a file.
TEST_F(ResultsTest, UnopenableFilesSkipSkipAllOrCancel) {
  // Links to nothing are listed as files and cannot be opened, whoever runs the test.
  for (const char* name : {"a1", "a2", "a3"})
    ASSERT_EQ(::symlink("/nonexistent-lyr-target", path(name).c_str()), 0);
  write("b.txt", "word\n");
  struct Case {
    const char* name;
    std::vector<int> answers;
    size_t boxes;
    const char* status;
    bool full;  // the progress bar at the end
  };
  const Case cases[] = {
      {"ok to each",
       {ui::IDOK, ui::IDOK, ui::IDOK},
       3,
       "End of search, 1 line(s) matching in 1 \\ 4 file(s).",
       true},
      {"skip all asks once",
       {ui::IDSKIPALL},
       1,
       "End of search, 1 line(s) matching in 1 \\ 4 file(s).",
       true},
      {"ok then skip all",
       {ui::IDOK, ui::IDSKIPALL},
       2,
       "End of search, 1 line(s) matching in 1 \\ 4 file(s).",
       true},
      {"cancel halts",
       {ui::IDCANCEL},
       1,
       "Search halted by user, 0 line(s) matching in 0 \\ 4 file(s).",
       false},
  };
  for (int threads : {1, 4}) {
    program_.settings.general.searchThreads = threads;
    for (const Case& c : cases) {
      for (int answer : c.answers) adapter_.answerMessageBox(answer);
      const size_t before = adapter_.messageBoxes().size();
      ui::Window* w = open(request("word"));
      wait(w);
      const std::vector<headless::MessageBoxRecord> boxes = adapter_.messageBoxes();
      ASSERT_EQ(boxes.size(), before + c.boxes) << c.name << threads;
      EXPECT_EQ(boxes[before].text,
                "Can't open file ''" + path("a1") + "'' !!!\n\n          SKIP ?");
      EXPECT_EQ(boxes[before].caption, "Lyrgrep Error");
      EXPECT_EQ(boxes[before].flags, ui::MB_OKSKIPALLCANCEL | ui::MB_ICONERROR);
      EXPECT_EQ(statusOf(w), c.status) << c.name << threads;
      ui::ProgressBar* progress = ProgressOf(RecordOf(w));
      EXPECT_EQ(progress->rangeHigh(), 4);
      EXPECT_EQ(progress->position() == 4, c.full) << c.name << threads;
      w->close();
    }
  }
}

// A subdirectory whose path would reach 1024 characters is told in a box and not entered; the
// search goes on with the rest.
TEST_F(ResultsTest, ATooLongSubdirectoryIsToldInABoxAndSkipped) {
  std::string deep;
  while (dir_.string().size() + 1 + deep.size() + 200 < 1023) deep += std::string(199, 'd') + "/";
  write(deep + std::string(1023 - dir_.string().size() - 1 - deep.size(), 'x') + "/f", "word\n");
  write("b.txt", "word\n");
  for (int threads : {1, 4}) {
    program_.settings.general.searchThreads = threads;
    const size_t before = adapter_.messageBoxes().size();
    ui::Window* w = open(request("word"));
    wait(w);
    const std::vector<headless::MessageBoxRecord> boxes = adapter_.messageBoxes();
    ASSERT_EQ(boxes.size(), before + 1) << threads;
    EXPECT_EQ(boxes[before].text, "file name too long");
    EXPECT_EQ(boxes[before].caption, "Lyrgrep error");
    EXPECT_EQ(boxes[before].flags, ui::MB_OK | ui::MB_ICONERROR);
    EXPECT_EQ(statusOf(w), "End of search, 1 line(s) matching in 1 \\ 1 file(s).") << threads;
    w->close();
  }
}

// A file that could not be read to its end (or a long line of it again) is told in a box, after
// what was found before.
TEST_F(ResultsTest, AFileThatCannotBeReadToItsEndIsToldInABox) {
  ui::Window* w = open(request("nothing"));
  wait(w);
  FeedByHand hand(w);
  ResultsFeed& feed = hand.feed;
  feed.fileFound(path("a.txt"));
  feed.lineMatched(1, "x");
  const size_t before = adapter_.messageBoxes().size();
  feed.fileReadFailed(path("a.txt"), std::make_error_code(std::errc::io_error));
  const std::vector<headless::MessageBoxRecord> boxes = adapter_.messageBoxes();
  ASSERT_EQ(boxes.size(), before + 1);
  EXPECT_EQ(boxes[before].text,
            "Can't read file ''" + path("a.txt") + "'': " + std::strerror(EIO));
  EXPECT_EQ(boxes[before].caption, "Lyrgrep Error");
  EXPECT_EQ(boxes[before].flags, ui::MB_OK | ui::MB_ICONERROR);
  EXPECT_EQ(treeOf(w)->dump(), path("a.txt") + "\n  ligne    1: x\n");
}

TEST_F(ResultsTest, ModifyDialogEditsALineItemOnce) {
  write("a.txt", "old caf\xe9 line\nother\n");
  ui::Window* w = open(request("line"));
  wait(w);
  headless::HeadlessTree* tree = treeOf(w);
  const ui::TreeItem file = fileItem(w, path("a.txt"));
  tree->setExpanded(file, true);
  const ui::TreeItem line = tree->firstChild(file);
  std::string shown;
  adapter_.onModal("dlgModify", [&](TemplateDialog& d) {
    EXPECT_EQ(d.text(kModifyLabel), "ligne    1");
    shown = d.text(kModifyOldLine);
    EXPECT_EQ(d.text(kModifyNewLine), shown);
    d.type(kModifyNewLine, "new caf\xe9 line");
    d.pressEnter();
  });
  tree->doubleClick(line);
  EXPECT_EQ(shown, "old caf\xe9 line");
  // The byte that is not UTF-8 is still there, unchanged.
  EXPECT_EQ(tree->itemText(line), "ligne    1: new caf\xe9 line");
  EXPECT_TRUE(tree->isBold(line));
  EXPECT_TRUE(tree->isBold(file));
  EXPECT_EQ(RecordOf(w)->modifiedCount, 1);
  EXPECT_TRUE(frame_->isButtonEnabled(app::kCmdUpdate));
  // A second edit of the same item counts once; Cancel changes nothing.
  tree->pressReturn();
  EXPECT_EQ(RecordOf(w)->modifiedCount, 1);
  adapter_.onModal("dlgModify", [](TemplateDialog& d) {
    d.type(kModifyNewLine, "discarded");
    d.pressEscape();
  });
  tree->pressReturn();
  EXPECT_EQ(tree->itemText(line), "ligne    1: new caf\xe9 line");
  // A file item opens no dialog.
  adapter_.clearLog();
  tree->doubleClick(file);
  for (const std::string& l : adapter_.log()) EXPECT_NE(l, "dialog dlgModify");
}

// Lines the modify dialog cannot hold whole open no dialog but say why; a line after them is
// numbered as grep -n numbers it and can be edited.
TEST_F(ResultsTest, CutLinesAndLinesWithZeroBytesCannotBeEdited) {
  using namespace std::string_literals;
  // The last line is longer than the search holds at once.
  write("a.txt", "key " + std::string(5000, 'x') + "\nkey\0zero\nkey "s + std::string(1050, 'y') +
                     "\nlast key\nkey " + std::string(3u << 20, 'z') + "\n");
  ui::Window* w = open(request("key"));
  wait(w);
  headless::HeadlessTree* tree = treeOf(w);
  const ui::TreeItem file = fileItem(w, path("a.txt"));
  tree->setExpanded(file, true);
  ui::TreeItem line = tree->firstChild(file);
  const std::string labels[] = {"ligne    1: key xxx", "ligne    2: key^@zero", "ligne    3: key y",
                                "ligne    4: last key", "ligne    5: key zzz"};
  for (int i = 0; i < 5; ++i, line = tree->nextSibling(line)) {
    ASSERT_NE(line, ui::kNoItem);
    EXPECT_EQ(tree->itemText(line).substr(0, labels[i].size()), labels[i]);
    EXPECT_EQ(GetItemLineNumber(RecordOf(w), line), i + 1);
    adapter_.clearLog();
    bool opened = false;
    adapter_.onModal("dlgModify", [&](TemplateDialog& d) {
      opened = true;
      d.pressEnter();
    });
    const std::size_t boxes = adapter_.messageBoxes().size();
    tree->doubleClick(line);
    EXPECT_EQ(opened, i == 3) << labels[i];
    if (i != 3) {
      ASSERT_EQ(adapter_.messageBoxes().size(), boxes + 1) << labels[i];
      EXPECT_EQ(adapter_.messageBoxes().back().text, kLineNotEditableText);
      EXPECT_FALSE(tree->isBold(line));
    }
  }
  EXPECT_EQ(RecordOf(w)->modifiedCount, 1);
}

TEST_F(ResultsTest, OffsetItemsOfABinarySearchCannotBeEdited) {
  write("b.bin", std::string("xx\0word\0", 8));
  ui::Window* w = open(request("word", search::kRecurse | search::kBinary));
  wait(w);
  headless::HeadlessTree* tree = treeOf(w);
  const ui::TreeItem file = fileItem(w, path("b.bin"));
  tree->setExpanded(file, true);
  const ui::TreeItem offset = tree->firstChild(file);
  ASSERT_EQ(tree->itemText(offset), "offset :     3h");
  adapter_.clearLog();
  tree->doubleClick(offset);
  for (const std::string& l : adapter_.log()) EXPECT_NE(l, "dialog dlgModify");
  EXPECT_EQ(RecordOf(w)->modifiedCount, 0);
}

TEST_F(ResultsTest, ResultFileNameKeepsACommaOfThePath) {
  write("x, y/a, b.txt", "word\n");
  ui::Window* w = open(request("word"));
  wait(w);
  std::string name = "unchanged";
  EXPECT_EQ(GetResultFileName(name, w), 0);
  EXPECT_EQ(name, "");  // nothing selected
  headless::HeadlessTree* tree = treeOf(w);
  const ui::TreeItem file = tree->root();
  tree->select(tree->firstChild(file));
  EXPECT_EQ(GetResultFileName(name, w), 0);
  EXPECT_EQ(name, path("x, y/a, b.txt"));
  tree->select(file);
  EXPECT_EQ(GetResultFileName(name, w), 0);
  EXPECT_EQ(name, path("x, y/a, b.txt"));
}

TEST_F(ResultsTest, WindowWithoutASearch) {
  ui::Window* w = mdi_->createChild("MdiGrep", 0);
  ASSERT_NE(w, nullptr);
  std::string name;
  EXPECT_EQ(GetResultFileName(name, w), 1);
  EXPECT_EQ(PrintResults(w, stdout), kPrintNoSearch);
}

}  // namespace
}  // namespace lyr::results
