// The editor's save is journaled like a replace run, so an undo puts the file back.
#include <gtest/gtest.h>

#include "app/child_kinds.h"
#include "app/program.h"
#include "editor/editor_kind.h"
#include "editor/editor_window.h"
#include "platform/headless/headless_adapter.h"
#include "platform/ui/templates.h"
#include "replace/replace_request.h"
#include "replace/run_journal.h"
#include "replace/undo.h"
#include "support/temp_dir.h"

namespace lyr::editor {
namespace {

using lyr::testing::ReadFile;
using lyr::testing::TempDir;

// Opens a file in an editor window under a hand-made frame, changes and saves it, then finds the
// journal entry of that save and undoes it. The file must come back byte for byte, CR included.
// The journal directory has to be set before the save, since the save writes its run there.
TEST(EditorJournal, ASaveIsJournaledAndCanBeUndone) {
  app::Program program;  // outlives the adapter
  headless::HeadlessAdapter adapter;
  adapter.registerClass({app::kEditorClass, MdiEditProc, "edit.ico"});
  ui::FrameSpec spec;
  spec.className = "Lyrshell";
  spec.rect = {0, 0, 816, 658};
  spec.proc = [](ui::Window*, uint32_t, uintptr_t, intptr_t) -> intptr_t { return 0; };
  ui::FrameWindow* frameWindow = adapter.createFrame(spec);
  ASSERT_NE(frameWindow, nullptr);
  app::AttachProgram(adapter, program);
  RegisterEditorKind(program);
  program.services.frame = frameWindow;
  program.services.mdiClient = frameWindow->mdiClient();
  // Two directories keep the journal's files apart from the edited file.
  TempDir dir, state;
  program.journalRuns = state.path() + "runs/";

  const std::string path = dir.write("f.c", "int a;\r\n");
  EditorWindow* e = OpenEditorWindow(program, path);
  ASSERT_NE(e, nullptr);
  e->richEdit->typeText("x");
  ASSERT_TRUE(SaveEditorWindow(e));
  const std::string saved = ReadFile(path);
  EXPECT_NE(saved, "int a;\r\n");

  replace::RunRecord run;
  // The run is looked up with an empty second argument; the save above has written the only run in
  // this journal.
  ASSERT_TRUE(replace::FindRun(program.journalRuns, {}, run));
  EXPECT_EQ(run.script, "save in the editor");
  // The path of a TempDir ends in a slash, which the recorded directory does not have.
  EXPECT_EQ(run.directory, dir.path().substr(0, dir.path().size() - 1));
  ASSERT_EQ(run.files.size(), 1u);
  EXPECT_EQ(run.files[0].path, path);
  const replace::ReplaceRequest none;
  replace::RunState undo(none);
  EXPECT_EQ(replace::UndoRun(undo, run).putBack.size(), 1u);
  EXPECT_EQ(ReadFile(path), "int a;\r\n");
  for (ui::Window* w : frameWindow->mdiClient()->children()) w->close();
}

}  // namespace
}  // namespace lyr::editor
