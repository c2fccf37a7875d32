// Replacing words gives the same bytes as GNU sed's s///g (literal, and with \b for whole words).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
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

// sed's output for `input` run through one s///g command per rule, in the C locale.
std::string RunSed(const TempDir& dir, const std::string& input, const std::vector<Rule>& rules,
                   bool wholeWord, bool ignoreCase) {
  std::string script;
  for (const auto& r : rules) {
    const std::string word = Escape(r.word, "\\.*[]^$/");
    script += "s/" + (wholeWord ? "\\b" + word + "\\b" : word) + "/" +
              Escape(r.replacement, "\\&/") + "/g" + (ignoreCase ? "I" : "") + "\n";
  }
  WriteFile(dir / "script.sed", script);
  WriteFile(dir / "in", input);
  const std::string command = "LC_ALL=C sed -f '" + (dir / "script.sed") + "' '" + (dir / "in") +
                              "' > '" + (dir / "out") + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return ReadFile(dir / "out");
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
    ReplaceInText(*request, input, got);
    ASSERT_EQ(got, want) << "seed " << seed << " round " << round << " options " << options
                         << " first rule " << script[0];
    WriteFile(dir / "f", input);
    ReplaceInFile(*request, dir.path().c_str(), "f");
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

}  // namespace
}  // namespace lyr::replace
