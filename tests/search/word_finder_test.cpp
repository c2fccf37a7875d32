// The prefilter finds exactly the occurrences MatchBlock finds, and stays off where it must.
#include "search/word_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "search/binary_search.h"
#include "search/search_run.h"
#include "search/vector_width.h"

namespace lyr::search {
namespace {

// Checks WordFinder against slower references on random bytes. Request turns words, link and flags
// into a prepared SearchState, a finder is set up from that state with prepare or prepareBytes,
// and only then is find called on ranges of a buffer. One-word results are held against
// MatchBlock, two-word results against the nearer hit of two one-word finders, and a last table
// fixes which queries leave the finder disabled.
std::unique_ptr<SearchState> Request(const char* word1, const char* word2, uint8_t link,
                                     uint32_t flags) {
  auto r = std::make_unique<SearchState>();
  r->query.flags = flags;
  r->query.link = link;
  r->query.word1 = word1;
  r->query.word2 = word2;
  // Flags, link and both words must be in place before this call, since it works from the query as
  // it stands.
  PrepareMatching(r.get());
  return r;
}

TEST(WordFinder, SameOccurrencesAsMatchBlock) {
  // The last word is two literals because "\xffb" would be read as a single hex escape; joined,
  // they give the two bytes 0xFF and 'b'.
  const struct {
    const char* word;
    uint32_t flags;
  } words[] = {{"ab", 0},
               {"abc", kIgnoreCase},
               {"a?c", kJoker},
               {"a*c", kJoker},
               {"b", 0},
               {"zzzz", 0},
               {"??b", kJoker},
               {"aBa", 0},
               {"\n", 0},
               {"ab\nc", kIgnoreCase},
               {"c?", kJoker | kIgnoreCase},
               {"\xff", 0},
               {"a\xff?", kJoker},
               {"\xff"
                "b",
                kIgnoreCase}};
  // The NUL in the middle belongs to the alphabet and the one ending the literal does not: sizeof
  // is 13, so the indices run from 0 to 11. The data can also hold real '*' and '?' bytes, which
  // the joker words must treat as text.
  const char alphabet[] = "abcABC*?\n \0\xff";
  // A fixed seed gives the same bytes on each run, so the round and position in a failure message
  // are enough to reproduce it.
  std::mt19937 random(1);
  for (int round = 0; round < 200; ++round) {
    std::string data(random() % 300, ' ');
    for (char& c : data) c = alphabet[random() % (sizeof alphabet - 1)];
    for (const auto& w : words) {
      auto r = Request(w.word, "", 0, w.flags | kBinary);
      WordFinder finder;
      finder.prepareBytes(r.get());
      ASSERT_TRUE(finder.enabled()) << w.word;
      const size_t n = std::strlen(w.word);
      // Adding n on the left avoids the unsigned wrap that data.size() - n would give for data
      // shorter than the word. With 10 bytes and a 3-byte word, `from` goes no further than 7.
      for (size_t from = 0; from + n <= data.size(); from += 1 + random() % 40) {
        const int expected = MatchBlock(r.get(), data.data() + from, r->query.word1.c_str(),
                                        r->shift1, r->query.flags, data.size() - from);
        for (const bool wide : {true, false}) {
          AllowWideVectors(wide);
          const char* hit = finder.find(data.data() + from, data.data() + data.size());
          // MatchBlock's result counts from the start of the range, with -1 for no match, so the
          // pointer is converted the same way: from 10, a hit at index 14 compares as 4.
          ASSERT_EQ(hit ? static_cast<int>(hit - data.data() - from) : -1, expected)
              << "word " << w.word << " round " << round << " from " << from << " wide " << wide;
        }
        // The loop above ends with wide vectors off; they go back on so that the setting does not
        // carry over to later searches.
        AllowWideVectors(true);
      }
    }
  }
}

// With two words linked by or / xor, the first occurrence of either word, in one pass.
TEST(WordFinder, EitherWordFindsTheFirstOfBoth) {
  // Several pairs can overlap in the data: in "ab\nc" the first word starts at 0 and "\n" at 2, so
  // the answer must be 0 even though the shorter word is complete earlier.
  const struct {
    const char* word1;
    const char* word2;
    uint32_t flags;
  } pairs[] = {{"ab", "c", 0},       {"abc", "CA", kIgnoreCase}, {"a?c", "b*", kJoker},
               {"b", "bb", 0},       {"zzzz", "ab", 0},          {"aB", "\xff", kIgnoreCase},
               {"c?", "?a", kJoker}, {"ab\nc", "\n", 0}};
  const char alphabet[] = "abcABC*?\n \0\xff";
  std::mt19937 random(2);
  for (int round = 0; round < 200; ++round) {
    std::string data(random() % 300, ' ');
    for (char& c : data) c = alphabet[random() % (sizeof alphabet - 1)];
    for (const auto& w : pairs) {
      // Both links expect the same position. That xor wants just one of the words is not a matter
      // for find, which only reports where either occurs.
      for (uint8_t link : {kLinkOr, kLinkXor}) {
        auto both = Request(w.word1, w.word2, link, w.flags);
        auto one = Request(w.word1, "", 0, w.flags);
        auto two = Request(w.word2, "", 0, w.flags);
        WordFinder either, first, second;
        either.prepare(both.get());
        first.prepare(one.get());
        second.prepare(two.get());
        ASSERT_TRUE(either.enabled() && first.enabled() && second.enabled()) << w.word1;
        // Here `from` may equal the size, so empty ranges are searched too, including the one of
        // empty data.
        for (size_t from = 0; from <= data.size(); from += 1 + random() % 40) {
          const char* end = data.data() + data.size();
          const char* a = first.find(data.data() + from, end);
          const char* b = second.find(data.data() + from, end);
          // Null means no hit, so it must not reach std::min. Hits at 12 and 5 give 5, a null and
          // 5 give 5, and two nulls give null.
          const char* expected = !a ? b : !b ? a : std::min(a, b);
          ASSERT_EQ(either.find(data.data() + from, end), expected)
              << w.word1 << " " << w.word2 << " round " << round << " from " << from;
        }
      }
    }
  }
}

TEST(WordFinder, OffWhereALineMayMatchWithoutAFixedByte) {
  // With or / xor, one word made of jokers alone is enough to turn the finder off: "***" could
  // match a line that holds no byte of "cat", and skipping that line would lose a match.
  const struct {
    const char* word1;
    const char* word2;
    uint8_t link;
    uint32_t flags;
    bool enabled;
  } cases[] = {
      {"cat", "", 0, 0, true},
      {"cat", "dog", kLinkAnd, 0, true},
      {"cat", "dog", 0, 0, true},
      {"cat", "dog", kLinkOr, 0, true},  // looks for either word
      {"cat", "dog", kLinkXor, 0, true},
      {"cat", "***", kLinkOr, kJoker, false},
      {"?*", "dog", kLinkXor, kJoker, false},
      {"", "", 0, 0, false},
      {"***", "", 0, kJoker, false},
      {"???", "", 0, kJoker, false},
      {"c*t", "", 0, kJoker, true},  // looks for "c", the text before the first star
  };
  for (const auto& c : cases) {
    auto r = Request(c.word1, c.word2, c.link, c.flags);
    WordFinder finder;
    finder.prepare(r.get());
    // The link is cast because a uint8_t would be printed as a character.
    EXPECT_EQ(finder.enabled(), c.enabled) << c.word1 << " " << c.word2 << " " << int(c.link);
  }
  auto withFF = Request("a\xff", "", 0, kBinary);
  WordFinder finder;
  finder.prepareBytes(withFF.get());
  EXPECT_TRUE(finder.enabled());  // 255 is a byte like any other
}

}  // namespace
}  // namespace lyr::search
