// The Update of a results window is journaled like a replace run: one journal for the files it
// rewrote, which an undo puts back.
#include <gtest/gtest.h>

#include "replace/replace_request.h"
#include "replace/run_journal.h"
#include "replace/undo.h"
#include "results/modify_dialog.h"
#include "results/results_tree.h"
#include "results/results_window.h"
#include "results/support/results_fixture.h"
#include "results/update_results.h"
#include "support/temp_dir.h"

namespace lyr::results {
namespace {

using headless::TemplateDialog;

class UpdateJournalTest : public testing::ResultsTest {
 protected:
  void edit(ui::Window* w, ui::TreeItem item, const std::string& line) {
    adapter_.onModal("dlgModify", [line](TemplateDialog& d) {
      d.type(kModifyNewLine, line);
      d.pressEnter();
    });
    treeOf(w)->doubleClick(item);
  }
  lyr::testing::TempDir state;  // apart from the searched directory
};

TEST_F(UpdateJournalTest, AnUpdateIsJournaledAndCanBeUndone) {
  program_.journalRuns = state.path() + "runs/";
  write("a.txt", "one key\r\ntwo\r\n");
  write("b.txt", "key\nkey");
  ui::Window* w = open(request("key"));
  wait(w);
  expandAll(w);
  ui::Tree* tree = treeOf(w);
  edit(w, tree->firstChild(fileItem(w, path("a.txt") + ",")), "ONE");
  edit(w, tree->nextSibling(tree->firstChild(fileItem(w, path("b.txt") + ","))), "LAST");
  ASSERT_EQ(UpdateResults(w), 0);
  EXPECT_EQ(read("a.txt"), "ONE\r\ntwo\r\n");
  EXPECT_EQ(read("b.txt"), "key\nLAST\n");

  replace::RunRecord run;
  ASSERT_TRUE(replace::FindRun(program_.journalRuns, {}, run));
  EXPECT_EQ(run.script, "Update of the results window");
  EXPECT_EQ(run.files.size(), 2u);
  EXPECT_EQ(replace::ListRuns(program_.journalRuns).size(), 1u);  // one journal for the Update
  const replace::ReplaceRequest none;
  replace::RunState undo(none);
  EXPECT_EQ(replace::UndoRun(undo, run).putBack.size(), 2u);
  EXPECT_EQ(read("a.txt"), "one key\r\ntwo\r\n");
  EXPECT_EQ(read("b.txt"), "key\nkey");
}

}  // namespace
}  // namespace lyr::results
