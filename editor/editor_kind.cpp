// How the frame and the results windows reach editor windows.
#include "editor/editor_kind.h"

#include <algorithm>
#include <limits>

#include "app/program.h"
#include "editor/editor_window.h"

namespace lyr::editor {

namespace {

app::UpdateOutcome UpdateOp(ui::Window* child) {
  SaveEditorWindow(static_cast<EditorWindow*>(child->userData()));
  return app::kUpdated;
}

}  // namespace

void RegisterEditorKind(app::Program& program) {
  program.kinds.add({
      .className = app::kEditorClass,
      .proc = MdiEditProc,
      .iconFile = "edit.ico",
      .update = UpdateOp,
      .openFile = OpenFileInEditor,
      .showFile = ShowInEditor,
  });
}

void ShowInEditor(app::Program& program, const std::string& path, bool lineItem, int64_t line,
                  const ui::SpanFinder& marks) {
  EditorWindow* e = FindEditorWindow(program, path);
  if (!e) e = OpenEditorWindow(program, path);
  if (!e || !lineItem || !e->window) return;
  if (ui::MdiClient* mdi = program.services.mdiClient) mdi->activate(e->window);
  if (!e->richEdit) return;
  // The caret goes to the start of the line, which the status bar then shows.
  if (line >= 1 && line <= std::numeric_limits<int>::max())
    if (const int start = e->richEdit->lineIndex(static_cast<int>(line - 1)); start >= 0)
      e->richEdit->setCaretPosition(start);
  const int64_t first = e->richEdit->firstVisibleLine();
  const int64_t d = std::clamp<int64_t>(line - first - 1, std::numeric_limits<int>::min(),
                                        std::numeric_limits<int>::max());
  if (d != 0) e->richEdit->scrollLines(static_cast<int>(d));
  // The words the search found in the line.
  e->richEdit->markLine(
      line >= 1 && line <= std::numeric_limits<int>::max() ? static_cast<int>(line - 1) : -1,
      marks);
}

void OpenFileInEditor(app::Program& program, const std::string& path) {
  if (!FindEditorWindow(program, path)) OpenEditorWindow(program, path);
}

}  // namespace lyr::editor
