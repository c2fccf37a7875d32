// The argument vector of the external editor: the "editor arguments" setting with its %f and %l
// placeholders, and the settings offered for common editors.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lyr::frame {

// A setting offered in the General Options dialog and the editors known to take it.
struct EditorArgumentsPreset {
  std::string_view arguments;
  std::string_view editors;
};
inline constexpr std::array<EditorArgumentsPreset, 4> kEditorArgumentsPresets = {{
    {"+%l %f", "vi, vim, nano, emacs, gedit"},
    {"--goto %f:%l", "VS Code"},
    {"--line %l %f", "kate"},
    {"%f:%l", "Sublime Text"},
}};

// The vector that starts `editor` (a program path) on `file` at `line` (from 1; 0: none).
// An empty `setting` (only blanks) gives {editor, file}, as without the setting; with no file the
// editor alone. Otherwise the setting is split at blanks into arguments; a double-quoted part
// keeps its blanks and loses its quotes. In each argument "%f" becomes the file, "%l" the line
// (1 when there is none) and "%%" one "%"; any other "%" stays. The file and line never split or
// add an argument, whatever they hold; with no file the editor starts alone.
std::vector<std::string> EditorArguments(std::string_view editor, std::string_view setting,
                                         std::string_view file, int64_t line);

}  // namespace lyr::frame
