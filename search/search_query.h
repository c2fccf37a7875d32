// SearchQuery: what the user asked for (directory, masks, words, options, link), its option bits
// and its header text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lyr::search {

// SearchFlags: the option bits of `SearchQuery::flags`.
enum SearchFlags : uint32_t {
  kIgnoreCase = 0x01,
  kRecurse = 0x02,
  kWholeWordStart = 0x04,
  kWholeWordEnd = 0x08,
  kWholeWord = kWholeWordStart | kWholeWordEnd,  // what the "Whole word" box sets
  kBinary = 0x10,
  kJoker = 0x20,
  kLastJokerSegment = 0x40,  // only inside line matching; never stored in a query
  kFollowLinks = 0x80,       // links out of the base directory are followed (not in the header)
};

// WordLink: how word 1 and word 2 combine. Any other value (0 included) acts as and.
enum WordLink : uint8_t {
  kLinkOr = 1,
  kLinkXor = 2,
  kLinkAnd = 3,
};

// The limits of what the user types (the search dialog and lyrgrep apply them): a base directory
// or a mask list of at most kPathSize - 1 characters, a word of at most kMaxWordLength.
constexpr size_t kPathSize = 1024;  // also the limit of a listed directory's path
constexpr size_t kWordSize = 51;    // at most 50 characters and a NUL
constexpr size_t kMaxWordLength = kWordSize - 1;
constexpr size_t kTextBufferSize = 1074;  // the header and the status texts of a run
constexpr size_t kLineSize = 1024;        // a ReadTextLine buffer for a short text: 1023 bytes

// What is searched, as plain data; a default query has every text empty, flags and link 0. The
// texts hold no NUL byte. The words are held as the run compares them (see PrepareWord), each of
// at most kMaxWordLength bytes: a run compares no more of a longer one.
struct SearchQuery {
  std::string baseDir;  // always ends with the separator '/'
  std::string fileMask;
  std::string excludeMask;
  std::string word1;
  std::string word2;
  uint32_t flags = 0;
  uint8_t link = 0;
};

// What the search dialog and lyrgrep take from the user, before it is checked and prepared.
struct QueryInput {
  std::string_view baseDir;  // ends with '/'
  std::string_view fileMask;
  std::string_view excludeMask;
  std::string_view word1;
  std::string_view word2;
  uint32_t flags = 0;
  uint8_t link = 0;
};

// Prepares a word as the run compares it: lower-cased with kIgnoreCase (ASCII letters only), its
// stars normalized with kJoker (see NormalizeJokerWord).
void PrepareWord(std::string& word, uint32_t flags);

// Builds `query` from `input`: the texts taken up to a first NUL byte (as a text typed into a
// field is), both words prepared with PrepareWord. False, with `query` unchanged, when a word has
// more than kMaxWordLength bytes; the front ends refuse such a word where it is typed.
[[nodiscard]] bool BuildSearchQuery(const QueryInput& input, SearchQuery& query);

// Writes the header text that names the search ("SEARCH ...") into `out` (`size` bytes, at
// least 1), cut to fit, and returns `out`. A binary search shows no whole-word bit.
const char* FormatSearchHeader(const SearchQuery& query, char* out, size_t size);

// Writes the end text of a run into `out` (`size` bytes, at least 1), cut to fit, and returns
// `out`: "End of search, M line(s) matching in F \ N file(s)NOTE." ("Search halted by user"
// first when `halted`), then " L link(s) out of the directory not followed." when the walk left
// `skippedLinks` links (L) unfollowed, and for a binary search of an empty word the note that it
// finds nothing.
const char* FormatEndText(const SearchQuery& query, bool halted, int32_t matchCount,
                          int32_t matchFileCount, int32_t fileCount, const char* note, char* out,
                          size_t size, int32_t skippedLinks = 0);

}  // namespace lyr::search
