// How the frame and the results windows reach editor windows.
#include "editor/editor_kind.h"

#include <algorithm>
#include <limits>

#include "editor/editor_window.h"
#include "app/child_kinds.h"
#include "app/services.h"
#include "results/editor_hook.h"

namespace lyr::editor {

namespace {

app::UpdateOutcome UpdateOp(ui::Window* child) {
  SaveEditorWindow(static_cast<EditorWindow*>(child->userData()));
  return app::kUpdated;
}

const app::ChildKindRegistrar kRegister{{
    .className = app::kEditorClass,
    .proc = MdiEditProc,
    .iconFile = "edit.ico",
    .update = UpdateOp,
    .openFile = OpenFileInEditor,
}};

const bool kHook = (results::SetShowInEditor(ShowInEditor), true);

}  // namespace

void ShowInEditor(const std::string& path, bool lineItem, int64_t line) {
  EditorWindow* e = FindEditorWindow(path);
  if (!e) e = OpenEditorWindow(path);
  if (!e || !lineItem || !e->window) return;
  if (ui::MdiClient* mdi = app::MdiClient()) mdi->activate(e->window);
  if (!e->richEdit) return;
  const int64_t first = e->richEdit->firstVisibleLine();
  const int64_t d = std::clamp<int64_t>(line - first - 1, std::numeric_limits<int>::min(),
                                        std::numeric_limits<int>::max());
  if (d != 0) e->richEdit->scrollLines(static_cast<int>(d));
}

void OpenFileInEditor(const std::string& path) {
  if (!FindEditorWindow(path)) OpenEditorWindow(path);
}

}  // namespace lyr::editor
