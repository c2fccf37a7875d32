// Every mode gives the same bytes as GNU sed: s///g (literal, and with \b for whole words), /WORD/d
// and /WORD/a, also on lines of up to 3,000,000 bytes, CR LF and CR-only files and zero bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "replace/replace_engine.h"
#include "replace/support/replace_fixture.h"

namespace lyr::replace {
namespace {

using testing::MakeRequest;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

struct Rule {
  std::string word, replacement;
};

// Random bytes from `alphabet`, between `low` and `high` of them.
std::string Pick(std::mt19937& rng, const std::string& alphabet, int low, int high) {
  std::string s(std::uniform_int_distribution<int>(low, high)(rng), ' ');
  for (char& c : s)
    c = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(rng)];
  return s;
}

// Short lines (far below the engine's 1023-byte reads) made of the words' bytes and others, so
// that occurrences overlap, touch, and stand next to word and non-word bytes.
std::string Fixture(std::mt19937& rng, const std::string& alphabet) {
  std::string text;
  const int lines = std::uniform_int_distribution<int>(0, 40)(rng);
  for (int i = 0; i < lines; ++i) text += Pick(rng, alphabet, 0, 90) + "\n";
  if (rng() % 3 == 0) text += Pick(rng, alphabet, 1, 30);  // a last line without a break
  return text;
}

std::string Escape(const std::string& s, const std::string& special) {
  std::string out;
  for (char c : s) {
    if (special.find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

// The bytes of the file `path`, read by large blocks (quick also without optimisation).
std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// sed's output for `input` run through `script`, in the C locale.
std::string RunSedScript(const TempDir& dir, const std::string& input, const std::string& script) {
  WriteFile(dir / "script.sed", script);
  WriteFile(dir / "in", input);
  const std::string command = "LC_ALL=C sed -f '" + (dir / "script.sed") + "' '" + (dir / "in") +
                              "' > '" + (dir / "out") + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return ReadWhole(dir / "out");
}

// The regular expression of sed that finds `word` as the engine does.
std::string SedWord(const std::string& word, bool wholeWord) {
  const std::string escaped = Escape(word, "\\.*[]^$/");
  return wholeWord ? "\\b" + escaped + "\\b" : escaped;
}

// sed's command for one rule in `mode`: s///g, /WORD/d, or /WORD/a with the text followed by
// `eol` (sed ends the text with LF itself, so CR LF is the text, a CR, then sed's LF).
std::string SedCommand(uint32_t mode, const Rule& r, bool wholeWord, bool ignoreCase,
                       const std::string& eol) {
  const std::string re = SedWord(r.word, wholeWord);
  const std::string flag = ignoreCase ? "I" : "";
  switch (mode) {
    case ReplaceWords:
      return "s/" + re + "/" + Escape(r.replacement, "\\&/") + "/g" + flag + "\n";
    case RemoveLine:
      return "/" + re + "/" + flag + "d\n";
    default:
      return "/" + re + "/" + flag + "a\\\n" + r.replacement + eol.substr(0, eol.size() - 1) + "\n";
  }
}

// sed's output for `input` run through one s///g command per rule, in the C locale.
std::string RunSed(const TempDir& dir, const std::string& input, const std::vector<Rule>& rules,
                   bool wholeWord, bool ignoreCase) {
  std::string script;
  for (const auto& r : rules) script += SedCommand(ReplaceWords, r, wholeWord, ignoreCase, "\n");
  return RunSedScript(dir, input, script);
}

void Compare(uint32_t seed, bool wholeWord, const std::string& wordBytes,
             const std::string& textBytes) {
  std::mt19937 rng(seed);
  TempDir dir;
  int changed = 0;  // rounds in which sed changed something: the comparison is not idle
  for (int round = 0; round < 60; ++round) {
    std::vector<Rule> rules;
    std::vector<std::string> script;
    const int count = std::uniform_int_distribution<int>(1, 3)(rng);
    for (int i = 0; i < count; ++i) {
      Rule r{Pick(rng, wordBytes, 1, 3), Pick(rng, "xyAb&\\/._", 0, 4)};
      rules.push_back(r);
      script.push_back(r.word + ">" + r.replacement);
    }
    const bool ignoreCase = rng() % 2 == 0;
    const uint32_t options = (wholeWord ? uint32_t{kReplaceWholeWord} : 0u) |
                             (ignoreCase ? uint32_t{kReplaceIgnoreCase} : 0u);
    const std::string input = Fixture(rng, textBytes);
    const std::string want = RunSed(dir, input, rules, wholeWord, ignoreCase);
    changed += want != input;

    auto request = MakeRequest(ReplaceWords, options, script);
    ASSERT_TRUE(request);
    std::string got;
    ASSERT_TRUE(ReplaceInText(*request, input, got));
    ASSERT_EQ(got, want) << "seed " << seed << " round " << round << " options " << options
                         << " first rule " << script[0];
    WriteFile(dir / "f", input);
    testing::ProcessFile(*request, dir.path(), "f");
    ASSERT_EQ(ReadFile(dir / "f"), want) << "seed " << seed << " round " << round;
  }
  EXPECT_GT(changed, 30) << "seed " << seed;
}

TEST(SedEquivalence, LiteralWordsGiveTheBytesOfSed) {
  const std::string text = std::string("aAb.* -_[]^$/\\&\r\t\x80\xe9") + '\0';
  for (uint32_t seed : {1u, 2u, 3u}) Compare(seed, false, "aAb.*-[^$/\\", text);
}

TEST(SedEquivalence, WholeWordsGiveTheBytesOfSedWithWordBoundaries) {
  const std::string text = std::string("aAb_1 .-\r\xe9") + '\0';
  for (uint32_t seed : {4u, 5u, 6u}) Compare(seed, true, "aAb_1", text);
}

// A file of lines of the given lengths (line ends not counted), of random bytes of `alphabet`
// (which holds no line feed and no carriage return), each ended by `eol`; the last one has no
// end when `openLast`.
struct Shape {
  const char* name;
  std::vector<size_t> lengths;
  std::string eol;
  bool openLast;
};

std::string Build(std::mt19937& rng, const Shape& shape, const std::string& alphabet) {
  std::string text;
  for (size_t i = 0; i < shape.lengths.size(); ++i) {
    const size_t at = text.size();
    text.resize(at + shape.lengths[i]);
    uint32_t x = static_cast<uint32_t>(rng()) | 1;  // a xorshift: quick even without optimisation
    for (size_t k = at; k < text.size(); ++k) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      text[k] = alphabet[x % alphabet.size()];
    }
    if (i + 1 < shape.lengths.size() || !shape.openLast) text += shape.eol;
  }
  return text;
}

// The line end the engine gives added lines: CR LF when the first line feed follows a CR.
std::string LineEnd(const std::string& text) {
  const size_t lf = text.find('\n');
  return lf != std::string::npos && lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
}

// Large lines and the line ends of other systems: each mode once per shape, with random rules
// and options, through a text and through a file.
TEST(SedEquivalence, LongLinesLineEndsAndZeroBytesInEveryMode) {
  const std::string alphabet = std::string("aAb_1 .-\xe9") + '\0' + '\0';
  // clang-format off
  const std::vector<Shape> shapes = {
      {"LF lines of 1 to 3,000,000 bytes",
       {1, 0, 1022, 1023, 1024, 1025, 2047, 65535, 65536, 70000, 3000000, 7}, "\n", true},
      {"CR LF lines", {0, 1, 1023, 1024, 200000, 1000000, 3}, "\r\n", false},
      {"CR-only lines (one line for both)", {10, 1023, 500000, 1500000, 4}, "\r", true},
      {"short lines rich in zero bytes",
       std::vector<size_t>{0, 3, 40, 1023, 1024, 3000, 2, 900, 1, 0, 70, 1500}, "\n", false},
  };
  // clang-format on
  std::mt19937 rng(77);
  TempDir dir;
  int compared = 0, changed = 0;
  for (const auto& shape : shapes) {
    const std::string input = Build(rng, shape, alphabet);
    const std::string eol = LineEnd(input);
    for (uint32_t mode : {ReplaceWords, ReplaceWords, RemoveLine, AddLineAfter}) {
      const bool wholeWord = rng() % 2 == 0;
      const bool ignoreCase = rng() % 2 == 0;
      const uint32_t options = (wholeWord ? uint32_t{kReplaceWholeWord} : 0u) |
                               (ignoreCase ? uint32_t{kReplaceIgnoreCase} : 0u);
      std::string sed;
      std::vector<std::string> script;
      const int count = std::uniform_int_distribution<int>(1, 3)(rng);
      for (int i = 0; i < count; ++i) {
        // Words of two bytes and more (one-byte words are in the tests above); remove takes
        // rarer ones, so that some lines stay.
        Rule r{Pick(rng, "aAb_1", mode == RemoveLine ? 3 : 2, mode == RemoveLine ? 4 : 3),
               mode == ReplaceWords ? Pick(rng, "xyAb&\\/._", 0, 4) : Pick(rng, "xyAb&._", 1, 6)};
        sed += SedCommand(mode, r, wholeWord, ignoreCase, eol);
        script.push_back(mode == RemoveLine ? r.word : r.word + ">" + r.replacement);
      }
      const std::string want = RunSedScript(dir, input, sed);
      ++compared;
      changed += want != input;

      auto request = MakeRequest(mode, options, script);
      ASSERT_TRUE(request);
      const std::string what = std::string(shape.name) + ", mode " + std::to_string(mode) +
                               ", options " + std::to_string(options) + ", first rule " + script[0];
      std::string got;
      ASSERT_TRUE(ReplaceInText(*request, input, got)) << what;
      ASSERT_EQ(got.size(), want.size()) << what;
      ASSERT_TRUE(got == want) << what << ": the bytes differ from offset "
                               << std::mismatch(got.begin(), got.end(), want.begin()).first -
                                      got.begin();
      WriteFile(dir / "f", input);
      testing::ProcessFile(*request, dir.path(), "f");
      ASSERT_TRUE(ReadWhole(dir / "f") == want) << what << " (file)";
    }
  }
  EXPECT_GE(changed, compared - 2);
}

}  // namespace
}  // namespace lyr::replace
