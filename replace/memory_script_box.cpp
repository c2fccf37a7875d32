// A script box held in memory: the text and its lines split at LF, CR LF or CR CR LF.
#include "replace/memory_script_box.h"

namespace lyr::replace {

MemoryScriptBox::MemoryScriptBox(std::string_view text, size_t limit) : limit_(limit) {
  setText(text);
}

MemoryScriptBox MemoryScriptBox::FromLines(const std::vector<std::string>& lines, size_t limit) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines[i];
  }
  return MemoryScriptBox(text, limit);
}

std::string MemoryScriptBox::line(int index) const {
  if (index < 0 || index >= lineCount()) return {};
  return lines_[static_cast<size_t>(index)];
}

void MemoryScriptBox::setText(std::string_view text) {
  text_.assign(text.substr(0, limit_));
  lines_.clear();
  std::string_view rest = text_;
  for (;;) {
    const size_t lf = rest.find('\n');
    if (lf == std::string_view::npos) {
      lines_.emplace_back(rest);
      break;
    }
    std::string_view line = rest.substr(0, lf);
    for (int cr = 0; cr < 2 && !line.empty() && line.back() == '\r'; ++cr) line.remove_suffix(1);
    lines_.emplace_back(line);
    rest.remove_prefix(lf + 1);
  }
}

}  // namespace lyr::replace
