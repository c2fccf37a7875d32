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
  // The rest R of the line starts at `start`. A keyword's first occurrence at or after `start`
  // stays its first occurrence in every later R that still begins before it, so it is searched
  // anew only once R has moved past it. R always begins at the line's start or after a keyword
  // that a non-word character follows, so the character before a candidate can be read from the
  // line itself.
  constexpr size_t npos = std::string_view::npos;
  std::array<size_t, KeywordTable.size()> first;
  first.fill(0);
  std::array<bool, KeywordTable.size()> searched{};
  size_t start = 0;
  for (;;) {
    size_t best = npos;
    const Keyword* chosen = nullptr;
    for (size_t k = 0; k < KeywordTable.size(); ++k) {
      const std::string_view word = KeywordTable[k].word;
      if (!searched[k] || (first[k] != npos && first[k] < start)) {
        first[k] = line.find(word, start);
        searched[k] = true;
      }
      const size_t at = first[k];
      if (at == npos || (best != npos && at >= best)) continue;
      const size_t end = at + word.size();
      if (at > start && IsWordChar(line[at - 1])) continue;
      if (end < line.size() && IsWordChar(line[end])) continue;
      best = at;
      chosen = &KeywordTable[k];
    }
    if (!chosen) {
      AppendEscaped(line.substr(start), out);
      return;
    }
    AppendEscaped(line.substr(start, best - start), out);
    out += StyleTable[static_cast<size_t>(chosen->style)];
    out += chosen->word;
    out += StyleTable[0];
    start = best + chosen->word.size();
  }
}

}  // namespace lyr::editor
