// C keyword highlighting of text lines as RTF: the style and keyword tables, the prologue and the
// conversion of one line.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace lyr::editor {

// The four character styles, indexed by style number. Only style 3 (blue, bold) is used by the
// keyword table; style 0 is the plain text that follows every keyword.
inline constexpr std::array<std::string_view, 4> StyleTable = {
    "\\plain\\f0\\fs20 ",
    "\\plain\\f0\\fs20\\cf1 ",
    "\\plain\\f0\\fs20\\cf2 ",
    "\\plain\\f0\\fs20\\cf3\\b ",
};

struct Keyword {
  std::string_view word;
  int style;
};

// The highlighted words, in the order that decides between candidates at the same place.
inline constexpr std::array<Keyword, 30> KeywordTable = {{
    {"break", 3},  {"case", 3},    {"char", 3},   {"class", 3},    {"const", 3},     {"double", 3},
    {"else", 3},   {"enum", 3},    {"extern", 3}, {"float", 3},    {"for", 3},       {"friend", 3},
    {"if", 3},     {"int", 3},     {"long", 3},   {"private", 3},  {"protected", 3}, {"public", 3},
    {"return", 3}, {"short", 3},   {"signed", 3}, {"static", 3},   {"struct", 3},    {"switch", 3},
    {"then", 3},   {"typedef", 3}, {"union", 3},  {"unsigned", 3}, {"void", 3},      {"while", 3},
}};

// The start of every highlighted document (274 characters): header, font table (Courier New),
// colour table (black, red, green, blue) and the plain style.
extern const std::string_view RtfPrologue;

// What ends every highlighted document.
inline constexpr std::string_view RtfEpilogue = " }";

// What goes before every line but the first.
inline constexpr std::string_view RtfLineSeparator = "\\par ";

// Appends `text` to `out` with each backslash, "{" and "}" preceded by a backslash; every other
// byte (line ends, NULs, bytes from 128 up) is copied as it is.
void AppendEscaped(std::string_view text, std::string& out);

// Appends the RTF of one line to `out`: the line escaped, each keyword of KeywordTable that stands
// between non-word characters (word characters: ASCII letters and digits) wrapped in the style
// text of its style and the plain style 0. For the rest R of the line, each keyword's first
// occurrence in R alone is considered; the earliest candidate wins, the table's order breaks a
// tie; R then continues after that keyword.
void ConvertLine(std::string_view line, std::string& out);

}  // namespace lyr::editor
