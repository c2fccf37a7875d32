// The context menu of a results tree and Ctrl+C: what each command copies or does.
#include "results/results_menu.h"

#include <gtest/gtest.h>

#include "results/print_results.h"
#include "results/results_window.h"
#include "results/support/results_fixture.h"

namespace lyr::results {
namespace {

using testing::ResultsTest;

class ResultsMenuTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    write("a.c", "one word\nno\nword two\n");
    write("b.c", "word\n");
    w_ = open(request("word"));
    wait(w_);
    tree_ = treeOf(w_);
    a_ = fileItem(w_, path("a.c"));
    b_ = fileItem(w_, path("b.c"));
    tree_->setExpanded(a_, true);
  }
  ui::TreeItem line(int k) const {
    ui::TreeItem at = tree_->firstChild(a_);
    while (k-- > 0) at = tree_->nextSibling(at);
    return at;
  }

  ui::Window* w_ = nullptr;
  headless::HeadlessTree* tree_ = nullptr;
  ui::TreeItem a_ = ui::kNoItem, b_ = ui::kNoItem;
};

TEST_F(ResultsMenuTest, CtrlCCopiesTheSelectionAsPrintToFileWritesIt) {
  tree_->select(line(1));
  tree_->selectAlso(b_);
  tree_->selectAlso(a_);
  tree_->pressCopy();
  // Display order, whatever the order of selecting; the lines exactly as printed.
  EXPECT_EQ(adapter_.clipboard(), path("a.c") + ", 2 ligne(s).\n   ligne    3: word two\n" +
                                      path("b.c") + ", 1 ligne(s).\n");
  // What Ctrl+C copies of all items is what Print to file writes after its two header lines.
  for (ui::TreeItem i = tree_->root(); i != ui::kNoItem; i = tree_->nextVisible(i))
    tree_->selectAlso(i);
  tree_->pressCopy();
  char* data = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&data, &size);
  PrintResults(w_, out);
  std::fclose(out);
  std::string printed(data, size);
  std::free(data);
  printed.erase(0, printed.find('\n', printed.find('\n') + 1) + 1);
  EXPECT_EQ(adapter_.clipboard(), printed);
}

TEST_F(ResultsMenuTest, EachCommandOfTheMenu) {
  struct Case {
    const char* name;
    ui::TreeItem item;
    int command;
    std::string clipboard;
  };
  const Case cases[] = {
      {"copy line", line(0), kMenuCopyLine, "one word"},
      {"copy path of a line item", line(1), kMenuCopyPath, path("a.c")},
      {"copy path of a file item", b_, kMenuCopyPath, path("b.c")},
      {"copy all selected", line(1), kMenuCopySelected, "   ligne    3: word two\n"},
      {"copy line is grayed on a file item", b_, kMenuCopyLine, ""},
      {"no choice", line(0), 0, ""},
  };
  for (const Case& c : cases) {
    adapter_.setClipboardText("");
    adapter_.answerPopupMenu(c.command);
    tree_->rightClick(c.item);
    EXPECT_EQ(tree_->selection(), c.item) << c.name;
    EXPECT_EQ(adapter_.clipboard(), c.clipboard) << c.name;
  }
  const std::vector<ui::MenuItem> shown = adapter_.popupMenus().back();
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_STREQ(shown[0].text, "&Open in editor\tCtrl+E");
  EXPECT_STREQ(shown[3].text, "&Copy all selected\tCtrl+C");
  EXPECT_EQ(shown[1].flags, 0u);  // a line item: Copy line offered
  EXPECT_EQ(adapter_.popupMenus()[4][1].flags, ui::MF_GRAYED);

  // Delete deletes every selected item, as the Delete key does.
  tree_->select(line(0));
  tree_->selectAlso(b_);
  adapter_.answerPopupMenu(kMenuDelete);
  tree_->rightClick(line(0));  // already selected: the selection stays
  EXPECT_EQ(tree_->dump(), path("a.c") + ", 1 ligne(s).\n  ligne    3: word two\n");
  EXPECT_EQ(statusOf(w_), "End of search, 3 line(s) matching in 2 \\ 2 file(s), results altered.");
}

}  // namespace
}  // namespace lyr::results
