// Splitting a multi-line text into its lines, as the script boxes of both adapters and the
// replace script do.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lyr::platform {

// The lines of `text` split at LF, CR LF or CR CR LF, without the breaks. An empty text is one
// empty line; a text ending with a break ends with an empty line.
inline std::vector<std::string> SplitEditLines(std::string_view text) {
  std::vector<std::string> lines;
  for (;;) {
    const size_t lf = text.find('\n');
    if (lf == std::string_view::npos) {
      lines.emplace_back(text);
      return lines;
    }
    std::string_view line = text.substr(0, lf);
    for (int cr = 0; cr < 2 && !line.empty() && line.back() == '\r'; ++cr) line.remove_suffix(1);
    lines.emplace_back(line);
    text.remove_prefix(lf + 1);
  }
}

}  // namespace lyr::platform
