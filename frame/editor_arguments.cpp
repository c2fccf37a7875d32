// The argument vector of the external editor from the "editor arguments" setting.
#include "frame/editor_arguments.h"

namespace lyr::frame {

namespace {

// Turns the argument setting into the vector that starts an editor. The setting is split into
// parts first, and only then are the placeholders in each part replaced, so a file name with
// blanks or quotes stays inside its one argument.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The setting's arguments, split at blanks outside double quotes, the quotes removed.
std::vector<std::string> Split(std::string_view setting) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < setting.size()) {
    while (i < setting.size() && IsBlank(setting[i])) ++i;
    if (i == setting.size()) break;
    std::string part;
    bool quoted = false;
    // A quote only toggles the state and may stand inside a part: a"b c"d gives ab cd, a bare ""
    // gives an empty argument, and an unclosed quote runs to the end of the setting.
    for (; i < setting.size() && (quoted || !IsBlank(setting[i])); ++i) {
      if (setting[i] == '"')
        quoted = !quoted;
      else
        part += setting[i];
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

std::string Substitute(std::string_view part, std::string_view file, const std::string& line) {
  std::string out;
  for (size_t i = 0; i < part.size(); ++i) {
    // A % at the very end has no next character and is copied as it is. Stepping over both
    // characters of a pair makes %%f come out as the text %f, not as the file.
    if (part[i] == '%' && i + 1 < part.size()) {
      const char next = part[i + 1];
      if (next == 'f' || next == 'l' || next == '%') {
        out += next == 'f' ? std::string(file) : next == 'l' ? line : std::string("%");
        ++i;
        continue;
      }
    }
    out += part[i];
  }
  return out;
}

}  // namespace

std::vector<std::string> EditorArguments(std::string_view editor, std::string_view setting,
                                         std::string_view file, int64_t line) {
  std::vector<std::string> arguments{std::string(editor)};
  if (file.empty()) return arguments;
  const std::vector<std::string> parts = Split(setting);
  if (parts.empty()) {
    arguments.emplace_back(file);
    return arguments;
  }
  const std::string lineText = std::to_string(line > 0 ? line : 1);
  for (const std::string& part : parts) arguments.push_back(Substitute(part, file, lineText));
  return arguments;
}

}  // namespace lyr::frame
