// C keyword highlighting of text lines as RTF.
#include "editor/c_highlight.h"

#include <cstddef>

namespace lyr::editor {

namespace {

constexpr std::string_view kPrologue =
    "{\\rtf1\\ansi"
    "                                                               "  // 63 blanks
    "{\\fonttbl{\\f0\\fnil Courier New;}}"
    "                                         "  // 41 blanks
    "{\\colortbl\\red0\\green0\\blue0;\\red200\\green0\\blue;\\red0\\green200\\blue0;"
    "\\red0\\green0\\blue200;}"
    "                   "  // 19 blanks
    "\\plain\\f0\\fs20 ";
static_assert(kPrologue.size() == 274);

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

const std::string_view RtfPrologue = kPrologue;

void AppendEscaped(std::string_view text, std::string& out) {
  for (char c : text) {
    if (c == '\\' || c == '{' || c == '}') out += '\\';
    out += c;
  }
}

void ConvertLine(std::string_view line, std::string& out) {
  std::string_view rest = line;
  for (;;) {
    size_t best = std::string_view::npos;
    const Keyword* chosen = nullptr;
    for (const Keyword& k : KeywordTable) {
      const size_t at = rest.find(k.word);
      if (at == std::string_view::npos || at >= best) continue;
      const size_t end = at + k.word.size();
      if (at > 0 && IsWordChar(rest[at - 1])) continue;
      if (end < rest.size() && IsWordChar(rest[end])) continue;
      best = at;
      chosen = &k;
    }
    if (!chosen) {
      AppendEscaped(rest, out);
      return;
    }
    AppendEscaped(rest.substr(0, best), out);
    out += StyleTable[static_cast<size_t>(chosen->style)];
    out += chosen->word;
    out += StyleTable[0];
    rest.remove_prefix(best + chosen->word.size());
  }
}

}  // namespace lyr::editor
