// How a results window shows a result in an editor window in master mode: the editor sets the
// hook at start-up; without it, activation in master mode does nothing.
#pragma once

#include <cstdint>
#include <string>

namespace lyr::results {

// Finds the editor window open on `path` or opens one. For a line item (`lineItem`) it also
// activates that window and scrolls it so that line `line` (counted from 1; 0: the first line)
// stands at the top. Called on the GUI thread.
using ShowInEditorFn = void (*)(const std::string& path, bool lineItem, int64_t line);

void SetShowInEditor(ShowInEditorFn fn);
ShowInEditorFn GetShowInEditor();

}  // namespace lyr::results
