// The Update command of a results window on real files: content, line ends, ".bak" copies,
// files changed or gone since the search, and binary searches.
#include "results/update_results.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "app/commands.h"
#include "app/settings.h"
#include "platform/file_output.h"
#include "results/modify_dialog.h"
#include "results/results_feed.h"
#include "results/results_tree.h"
#include "results/results_window.h"
#include "results/support/results_fixture.h"

namespace lyr::results {
namespace {

using headless::TemplateDialog;

class UpdateTest : public testing::ResultsTest {
 protected:
  // A finished results window for `word` with every file item expanded.
  ui::Window* search(const char* word, uint32_t flags = search::kRecurse) {
    ui::Window* w = open(request(word, flags));
    wait(w);
    expandAll(w);
    return w;
  }
  // The line item `n` (from 0) of the file item of `file`.
  ui::TreeItem lineItem(ui::Window* w, const std::string& file, int n) {
    ui::Tree* tree = treeOf(w);
    ui::TreeItem item = tree->firstChild(fileItem(w, path(file) + ","));
    while (n-- > 0 && item != ui::kNoItem) item = tree->nextSibling(item);
    return item;
  }
  // The user edits a line item in the modify dialog.
  void edit(ui::Window* w, ui::TreeItem item, const std::string& line) {
    adapter_.onModal("dlgModify", [line](TemplateDialog& d) {
      d.type(kModifyNewLine, line);
      d.pressEnter();
    });
    treeOf(w)->doubleClick(item);
  }
  uint16_t modified(ui::Window* w) { return RecordOf(w)->modifiedCount; }
  bool bak(const std::string& file) { return std::filesystem::exists(path(file) + ".bak"); }
};

TEST_F(UpdateTest, WritesEditsOfTwoFilesAndKeepsTheirLineEnds) {
  program_.settings.generalOptions.store(app::kKeepBackup);
  write("a, b.txt", "one key\r\ntwo\r\nthree key\r\n");
  write("c.txt", "key \xff\xfe\nlast key");
  ui::Window* w = search("key");
  edit(w, lineItem(w, "a, b.txt", 0), "ONE");
  edit(w, lineItem(w, "a, b.txt", 1), "THREE");
  edit(w, lineItem(w, "c.txt", 1), "LAST \xe9");
  EXPECT_EQ(modified(w), 3);
  EXPECT_TRUE(frame_->isButtonEnabled(app::kCmdUpdate));

  EXPECT_EQ(UpdateResults(w), 0);
  EXPECT_EQ(read("a, b.txt"), "ONE\r\ntwo\r\nTHREE\r\n");
  EXPECT_EQ(read("c.txt"), "key \xff\xfe\nLAST \xe9\n");  // the replaced last line gets a line end
  EXPECT_EQ(read("a, b.txt.bak"), "one key\r\ntwo\r\nthree key\r\n");
  EXPECT_EQ(read("c.txt.bak"), "key \xff\xfe\nlast key");
  EXPECT_EQ(modified(w), 0);
  EXPECT_FALSE(frame_->isButtonEnabled(app::kCmdUpdate));
  EXPECT_FALSE(frame_->isMenuItemEnabled(app::kCmdUpdate));
  ui::Tree* tree = treeOf(w);
  for (ui::TreeItem i = tree->root(); i != ui::kNoItem; i = tree->nextVisible(i))
    EXPECT_FALSE(tree->isBold(i)) << tree->itemText(i);
}

TEST_F(UpdateTest, WithoutKeepingNoBakRemains) {
  write("a.txt", "key\n");
  write("a.txt.bak", "an older copy\n");
  ui::Window* w = search("key");
  edit(w, lineItem(w, "a.txt", 0), "new");
  EXPECT_EQ(UpdateResults(w), 0);
  EXPECT_EQ(read("a.txt"), "new\n");
  EXPECT_FALSE(bak("a.txt"));
}

TEST_F(UpdateTest, TheLineNumberDecidesWhenTheFileChangedOnDisk) {
  write("a.txt", "x\nkey\ny\n");
  ui::Window* w = search("key");
  edit(w, lineItem(w, "a.txt", 0), "edited");
  write("a.txt", "inserted\nx\nkey\ny\n");
  EXPECT_EQ(UpdateResults(w), 0);
  EXPECT_EQ(read("a.txt"), "inserted\nedited\nkey\ny\n");
}

TEST_F(UpdateTest, LongLinesAndZeroBytesAroundAnEditAreKept) {
  using namespace std::string_literals;
  program_.settings.generalOptions.store(app::kKeepBackup);
  const std::string before = "key " + std::string(3000000, 'x') + "\r\nkey\0z\r\n"s +
                             std::string(70000, 'y') + "\r\nthe key\r\nend";
  write("a.txt", before);
  ui::Window* w = search("key");
  edit(w, lineItem(w, "a.txt", 0), "cut");      // refused: the item is cut
  edit(w, lineItem(w, "a.txt", 1), "no zero");  // refused: a zero byte
  const ui::TreeItem last = lineItem(w, "a.txt", 2);
  EXPECT_EQ(GetItemLineNumber(RecordOf(w), last), 4);
  edit(w, last, "THE KEY");
  EXPECT_EQ(modified(w), 1);
  EXPECT_EQ(UpdateResults(w), 0);
  const std::string after = "key " + std::string(3000000, 'x') + "\r\nkey\0z\r\n"s +
                            std::string(70000, 'y') + "\r\nTHE KEY\r\nend";
  EXPECT_TRUE(read("a.txt") == after);
  EXPECT_TRUE(read("a.txt.bak") == before);
  EXPECT_EQ(modified(w), 0);
}

TEST_F(UpdateTest, LinePastTheEndStaysMarkedAndTheFileIsSkippedLater) {
  write("a.txt", "a\nb\nkey\n");
  ui::Window* w = search("key");
  const ui::TreeItem line = lineItem(w, "a.txt", 0);
  edit(w, line, "edited");
  write("a.txt", "a\n");
  EXPECT_EQ(UpdateResults(w), 0);
  EXPECT_EQ(read("a.txt"), "a\n");
  EXPECT_TRUE(treeOf(w)->isBold(line));
  EXPECT_FALSE(treeOf(w)->isBold(fileItem(w, path("a.txt"))));
  EXPECT_EQ(modified(w), 1);
  EXPECT_TRUE(frame_->isButtonEnabled(app::kCmdUpdate));  // still something to write
  write("a.txt", "a\nb\nc\n");
  EXPECT_EQ(UpdateResults(w), 0);
  EXPECT_EQ(read("a.txt"), "a\nb\nc\n");  // the file item is no longer marked
}

TEST_F(UpdateTest, DeletedEditsLeaveTheFileAsItWasAndTheCountAsItIs) {
  program_.settings.generalOptions.store(app::kKeepBackup);
  write("a.txt", "key 1\nkey 2\n");
  ui::Window* w = search("key");
  const ui::TreeItem line = lineItem(w, "a.txt", 1);
  edit(w, line, "edited");
  treeOf(w)->select(line);
  treeOf(w)->pressKey(ui::VK_DELETE);
  EXPECT_EQ(UpdateResults(w), 0);
  EXPECT_EQ(read("a.txt"), "key 1\nkey 2\n");
  EXPECT_EQ(modified(w), 1);
}

TEST_F(UpdateTest, AFileThatCannotBeRewrittenKeepsItsMarksForALaterUpdate) {
  write("a.txt", "key\n");
  ui::Window* w = search("key");
  const ui::TreeItem line = lineItem(w, "a.txt", 0);
  edit(w, line, "edited");
  std::filesystem::remove(path("a.txt"));
  EXPECT_EQ(UpdateResults(w), 0);
  EXPECT_FALSE(std::filesystem::exists(path("a.txt")));
  EXPECT_FALSE(bak("a.txt"));
  EXPECT_TRUE(treeOf(w)->isBold(line));
  EXPECT_TRUE(treeOf(w)->isBold(fileItem(w, path("a.txt"))));
  EXPECT_EQ(modified(w), 1);
  write("a.txt", "key\n");  // back again: the next Update writes the edit
  EXPECT_EQ(UpdateResults(w), 0);
  EXPECT_EQ(read("a.txt"), "edited\n");
  EXPECT_EQ(modified(w), 0);
}

TEST_F(UpdateTest, ABinarySearchNeverRewritesAFile) {
  write("b.bin", "key\nkey\n");
  ui::Window* w = search("key", search::kRecurse | search::kBinary);
  // Even marks put on by other means do not make it write.
  ui::Tree* tree = treeOf(w);
  const ui::TreeItem file = fileItem(w, path("b.bin"));
  tree->setBold(file, true);
  tree->setBold(tree->firstChild(file), true);
  RecordOf(w)->modifiedCount = 1;
  EXPECT_EQ(UpdateResults(w), 0);
  EXPECT_EQ(read("b.bin"), "key\nkey\n");
  EXPECT_FALSE(bak("b.bin"));
}

// The file and the line come from the items' data, never from their texts: a file whose name
// reads like a final count is not taken as searched (nor cut) while its search goes on, and a
// line keeps its number whatever digits its text holds.
TEST_F(UpdateTest, AFileWhoseNameLooksFinishedWaitsForTheEndOfItsSearch) {
  const std::string name = "n, 3 ligne(s).";
  write(name, "1\n2\n3 key\n");
  ui::Window* w = search("nothing");
  ResultsRecord* r = RecordOf(w);
  ResultsFeed* own = r->feed;
  ResultsFeed feed(w, TreeOf(r), StatusOf(r), ProgressOf(r));
  r->feed = &feed;
  feed.fileFound(path(name));
  feed.lineMatched(3, "3 key");
  feed.finish();
  ui::Tree* tree = treeOf(w);
  const ui::TreeItem file = tree->root();
  ASSERT_EQ(tree->itemText(file), path(name));
  EXPECT_EQ(GetItemFileName(r, file), path(name));
  EXPECT_FALSE(IsFileSearched(r, file));
  const ui::TreeItem line = tree->firstChild(file);
  EXPECT_EQ(GetItemLineNumber(r, line), 3);
  EXPECT_EQ(GetItemLineNumber(r, file), 0);
  edit(w, line, "9 edited 7");
  EXPECT_EQ(UpdateResults(w), 0);
  EXPECT_EQ(read(name), "1\n2\n3 key\n");  // still being searched: left alone
  EXPECT_EQ(modified(w), 1);
  feed.fileEnded(path(name), 1, search::MatchUnit::kLines);
  feed.finish();
  EXPECT_TRUE(IsFileSearched(r, file));
  EXPECT_EQ(UpdateResults(w), 0);
  EXPECT_EQ(read(name), "1\n2\n9 edited 7\n");
  EXPECT_EQ(modified(w), 0);
  r->feed = own;
}

TEST_F(UpdateTest, AWindowWithoutASearchReportsIt) {
  ui::Window* w = mdi_->createChild("MdiGrep", 0);
  EXPECT_EQ(UpdateResults(w), 1);
}

}  // namespace
}  // namespace lyr::results

namespace lyr::results {
namespace {

// A file system that refuses the final move (a full disk, say) while Update rewrites with
// "keep .bak": the file keeps its content under its own name, an older ".bak" stays as it was,
// and the file item keeps its mark so that a later Update tries again.
TEST_F(UpdateTest, AFaultAtTheMoveLosesNothingAndKeepsTheMark) {
  program_.settings.generalOptions.store(app::kKeepBackup);
  write("a.txt", "key\n");
  write("a.txt.bak", "an older copy\n");
  ui::Window* w = search("key");
  edit(w, lineItem(w, "a.txt", 0), "new");
  for (const platform::CommitStep step :
       {platform::CommitStep::Backup, platform::CommitStep::Move}) {
    const platform::CommitFault full{step, ENOSPC};
    program_.commitFault = &full;
    EXPECT_EQ(UpdateResults(w), 0);
    program_.commitFault = nullptr;
    EXPECT_EQ(read("a.txt"), "key\n");
    EXPECT_EQ(read("a.txt.bak"), "an older copy\n");
    EXPECT_EQ(modified(w), 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path("")), {}), 2);
  }
  EXPECT_EQ(UpdateResults(w), 0);  // the fault is gone: the later Update writes it
  EXPECT_EQ(read("a.txt"), "new\n");
  EXPECT_EQ(read("a.txt.bak"), "key\n");
  EXPECT_EQ(modified(w), 0);
}

}  // namespace
}  // namespace lyr::results
