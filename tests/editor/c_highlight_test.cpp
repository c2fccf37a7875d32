// Tests of the keyword highlighting of one line and of the prologue.
#include "editor/c_highlight.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace lyr::editor {
namespace {

const std::string kKey = "\\plain\\f0\\fs20\\cf3\\b ";
const std::string kPlain = "\\plain\\f0\\fs20 ";
std::string Key(const std::string& word) { return kKey + word + kPlain; }

std::string Convert(std::string_view line) {
  std::string out;
  ConvertLine(line, out);
  return out;
}

TEST(ConvertLine, HighlightsKeywordsBetweenNonWordCharacters) {
  struct Case {
    std::string line;
    std::string rtf;
  };
  const Case cases[] = {
      {"int x;\n", Key("int") + " x;\n"},
      {"", ""},
      {"plain text\n", "plain text\n"},
      // The first occurrence of int lies inside print, so int is not considered again.
      {"print(x); int y;", "print(x); int y;"},
      // The underscore is no word character.
      {"my_int", "my_" + Key("int")},
      {"unsigned_long", Key("unsigned") + "_" + Key("long")},
      // Only the words of the table: then is one, do, goto and sizeof are not.
      {"if a then b", Key("if") + " a " + Key("then") + " b"},
      {"do goto sizeof", "do goto sizeof"},
      // Digits are word characters; bytes from 128 up are not.
      {"int2 2int", "int2 2int"},
      {"\xe9int\xe9", "\xe9" + Key("int") + "\xe9"},
      // Several keywords, earliest first, whatever their order in the table.
      {"while (x) return;", Key("while") + " (x) " + Key("return") + ";"},
      {"static const char*s", Key("static") + " " + Key("const") + " " + Key("char") + "*s"},
      // After a keyword the rest is searched anew.
      {"int)int", Key("int") + ")" + Key("int")},
      {"elseif intint", "elseif intint"},
      // Escapes, also between keywords; line ends, CR and NUL are copied.
      {"a\\b{c}", "a\\\\b\\{c\\}"},
      {"{int}\r\n", "\\{" + Key("int") + "\\}\r\n"},
      {std::string("x\0int", 5), std::string("x\0", 2) + Key("int")},
  };
  for (const Case& c : cases) EXPECT_EQ(Convert(c.line), c.rtf) << c.line;
}

TEST(ConvertLine, AppendsToWhatIsThere) {
  std::string out = "\\par ";
  ConvertLine("void", out);
  EXPECT_EQ(out, "\\par " + Key("void"));
}

// The conversion as plainly stated: every keyword searched anew in every rest of the line.
std::string ReferenceConvert(std::string_view rest) {
  auto word = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  };
  std::string out;
  for (;;) {
    size_t best = std::string_view::npos;
    std::string_view chosen;
    for (const Keyword& k : KeywordTable) {
      const size_t at = rest.find(k.word);
      if (at == std::string_view::npos || at >= best) continue;
      if (at > 0 && word(rest[at - 1])) continue;
      if (at + k.word.size() < rest.size() && word(rest[at + k.word.size()])) continue;
      best = at;
      chosen = k.word;
    }
    if (chosen.empty()) {
      AppendEscaped(rest, out);
      return out;
    }
    AppendEscaped(rest.substr(0, best), out);
    out += Key(std::string(chosen));
    rest.remove_prefix(best + chosen.size());
  }
}

TEST(ConvertLine, AgreesWithThePlainAlgorithmOnMixedLines) {
  const std::string_view pieces[] = {"int", "unsigned", "signed", "if", "then", "for", "x",
                                     "_",   " ",        "(",      "{",  "\\",   "7",   "\xe9"};
  std::mt19937 random(8);
  for (int n = 0; n < 3000; ++n) {
    std::string line;
    const int count = static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) line += pieces[random() % std::size(pieces)];
    EXPECT_EQ(Convert(line), ReferenceConvert(line)) << line;
  }
}

TEST(RtfPrologue, HasItsPartsInOrder) {
  ASSERT_EQ(RtfPrologue.size(), 274u);
  const std::string p(RtfPrologue);
  EXPECT_EQ(p.substr(0, 11), "{\\rtf1\\ansi");
  EXPECT_EQ(p.substr(11, 63), std::string(63, ' '));
  EXPECT_EQ(p.substr(74, 33), "{\\fonttbl{\\f0\\fnil Courier New;}}");
  EXPECT_EQ(p.substr(107, 41), std::string(41, ' '));
  EXPECT_EQ(p.substr(148, 92),
            "{\\colortbl\\red0\\green0\\blue0;\\red200\\green0\\blue;\\red0\\green200\\blue0;"
            "\\red0\\green0\\blue200;}");
  EXPECT_EQ(p.substr(240, 19), std::string(19, ' '));
  EXPECT_EQ(p.substr(259), kPlain);
}

}  // namespace
}  // namespace lyr::editor
