// How the frame and the results windows reach editor windows: the editor kind's operations and
// the showing of a result's file at one of its lines.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/controls.h"

namespace lyr::app {
struct Program;
}

namespace lyr::editor {

// Finds the editor window on `path` or opens one. For a line item (`lineItem`) the window is then
// activated and scrolled so that line `line` (counted from 1) stands at the top; 0 and lines
// before the first scroll to the first line, lines past the end as far as the view goes. The
// spans `marks` finds in that line are shown marked (the words the search found).
void ShowInEditor(app::Program& program, const std::string& path, bool lineItem, int64_t line,
                  const ui::SpanFinder& marks = {});

// The master-mode Edit command on a chosen file: opens an editor window on it unless one is open.
void OpenFileInEditor(app::Program& program, const std::string& path);

// Registers the "MdiEdit" kind (procedure, icon "edit.ico", Update saves the file, the
// master-mode opening and showing of files) into the registry of `program`.
void RegisterEditorKind(app::Program& program);

}  // namespace lyr::editor
