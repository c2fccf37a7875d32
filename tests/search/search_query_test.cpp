// SearchQuery: built from what the user typed, and its header text.
#include "search/search_query.h"

#include <gtest/gtest.h>

#include <string>

namespace lyr::search {
namespace {

TEST(FormatSearchHeader, ThreeFormats) {
  struct Case {
    uint32_t flags;
    uint8_t link;
    const char* word2;
    const char* expected;
  };
  // Without a second word the masks stand bare and the link is ignored; with one they get
  // parentheses and the link is spelled out, where 0 and the unknown value 7 both read "and".
  // Binary mode drops the second word even when it is set.
  const Case cases[] = {
      {kRecurse | kWholeWord, 2, "",
       "SEARCH \"w1\" FROM /b/ IN *.c NOT IN *.o WITH -r1 -i0 -w1 -j0"},
      {kIgnoreCase | kJoker, 0, "w2",
       "SEARCH \"w1\" and \"w2\" FROM /b/ IN (*.c) NOT IN (*.o) WITH -r0 -i1 -w0 -j1"},
      {0, kLinkOr, "w2",
       "SEARCH \"w1\" or \"w2\" FROM /b/ IN (*.c) NOT IN (*.o) WITH -r0 -i0 -w0 -j0"},
      {0, kLinkXor, "w2",
       "SEARCH \"w1\" xor \"w2\" FROM /b/ IN (*.c) NOT IN (*.o) WITH -r0 -i0 -w0 -j0"},
      {0, 7, "w2", "SEARCH \"w1\" and \"w2\" FROM /b/ IN (*.c) NOT IN (*.o) WITH -r0 -i0 -w0 -j0"},
      // A binary search shows no whole-word bit: it ignores them.
      {kBinary | kRecurse | kWholeWord, kLinkOr, "w2",
       "SEARCH (binary mode) \"w1\" FROM /b/ IN *.c NOT IN *.o with -r1 -i0 -w0 -j0"},
  };
  for (const Case& c : cases) {
    // The fields are set directly, not through BuildSearchQuery, so the header is tested on words
    // that had no preparation.
    SearchQuery r;
    r.baseDir = "/b/";
    r.fileMask = "*.c";
    r.excludeMask = "*.o";
    r.word1 = "w1";
    r.word2 = c.word2;
    r.flags = c.flags;
    r.link = c.link;
    char header[kTextBufferSize];
    EXPECT_STREQ(FormatSearchHeader(r, header, sizeof header), c.expected);
  }
}

TEST(FormatSearchHeader, LongMasksAreCutToTheBuffer) {
  SearchQuery r;
  const std::string masks(kPathSize - 1, 'm');
  r.fileMask = masks;
  r.excludeMask = masks;
  char buffer[kTextBufferSize];
  const std::string header = FormatSearchHeader(r, buffer, sizeof buffer);
  // The text fills the buffer but for its terminating zero.
  EXPECT_EQ(header.size(), kTextBufferSize - 1);
  // The first word and the directory are empty, which leaves "" and two blanks after FROM; the cut
  // falls later, within the masks.
  EXPECT_EQ(header.rfind("SEARCH \"\" FROM  IN mmm", 0), 0u);
}

TEST(BuildSearchQuery, PreparesTheWordsOnceAndRefusesLongOnes) {
  struct Case {
    uint32_t flags;
    const char* word1;
    const char* word2;
    const char* prepared1;
    const char* prepared2;
  };
  // Stars are touched only under kJoker: those at the ends go and inner runs shrink to one, so
  // "**ab***cd**" becomes "ab*cd". A word of nothing but stars stays as it is.
  const Case cases[] = {
      {0, "FoO", "**b", "FoO", "**b"},
      {kIgnoreCase, "FoO", "BaR", "foo", "bar"},
      {kJoker, "**ab***cd**", "***", "ab*cd", "***"},
      {kIgnoreCase | kJoker, "*A*b*", "", "a*b", ""},
      {kIgnoreCase, "\xc9t\xe9", "", "\xc9t\xe9", ""},  // ASCII letters only
  };
  for (const Case& c : cases) {
    SearchQuery q;
    ASSERT_TRUE(BuildSearchQuery({"/b/", "*.c", "*.o", c.word1, c.word2, c.flags, kLinkOr}, q));
    EXPECT_EQ(q.word1, c.prepared1) << c.word1;
    EXPECT_EQ(q.word2, c.prepared2) << c.word2;
    EXPECT_EQ(q.baseDir, "/b/");
    EXPECT_EQ(q.fileMask, "*.c");
    EXPECT_EQ(q.excludeMask, "*.o");
    EXPECT_EQ(q.flags, c.flags);
    EXPECT_EQ(q.link, kLinkOr);
  }
  SearchQuery kept;
  // The old word shows whether a refused build changes the query it was given.
  kept.word1 = "old";
  const std::string tooLong(kMaxWordLength + 1, 'w');
  // The first word fits and only the second is one byte too long, yet the whole build fails and
  // "w" is not stored.
  EXPECT_FALSE(BuildSearchQuery({"/b/", "", "", "w", tooLong, 0, 0}, kept));
  EXPECT_EQ(kept.word1, "old");
  // A word of exactly kMaxWordLength bytes is still accepted.
  EXPECT_TRUE(BuildSearchQuery({"/b/", "", "", std::string(kMaxWordLength, 'w'), "", 0, 0}, kept));
  ASSERT_TRUE(BuildSearchQuery({"/b/", "", "", "a", "b\xff", 0, 0}, kept));
  EXPECT_EQ(kept.word2, "b\xff");  // a byte like any other
}

}  // namespace
}  // namespace lyr::search
