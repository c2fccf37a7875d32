// SearchQuery: building it from what the user typed, and its header text.
#include "search/search_query.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "search/line_match.h"

namespace lyr::search {

// Edits the word in place through its buffer. Lower-casing comes first, so the joker step works on
// the folded text.
void PrepareWord(std::string& word, uint32_t flags) {
  if (flags & kIgnoreCase) LowerCaseText(word.data());
  if (flags & kJoker) {
    NormalizeJokerWord(word.data());
    // The joker step writes through a raw pointer, which leaves the string's size as it was;
    // cutting at the terminator keeps size() and empty() true to the text.
    word.resize(std::strlen(word.c_str()));
  }
}

// Fills a local query and moves it out only at the end, so `query` is untouched when a word is too
// long. The limit applies to the words as typed, before PrepareWord; exactly kMaxWordLength
// passes.
bool BuildSearchQuery(const QueryInput& input, SearchQuery& query) {
  // Keeps the text before the first NUL: "ab\0cd" gives "ab". Without a NUL, find() returns npos
  // and the whole text is taken.
  auto typed = [](std::string_view text) { return std::string(text.substr(0, text.find('\0'))); };
  SearchQuery built;
  built.word1 = typed(input.word1);
  built.word2 = typed(input.word2);
  if (built.word1.size() > kMaxWordLength || built.word2.size() > kMaxWordLength) return false;
  built.baseDir = typed(input.baseDir);
  built.fileMask = typed(input.fileMask);
  built.excludeMask = typed(input.excludeMask);
  built.flags = input.flags;
  built.link = input.link;
  PrepareWord(built.word1, built.flags);
  PrepareWord(built.word2, built.flags);
  query = std::move(built);
  return true;
}

const char* FormatSearchHeader(const SearchQuery& query, char* out, size_t size) {
  const uint32_t f = query.flags;
  const unsigned r = (f & kRecurse) ? 1 : 0;
  const unsigned i = (f & kIgnoreCase) ? 1 : 0;
  // Binary mode shows -w0 even when the whole-word flag is set.
  const unsigned w = (f & kWholeWordStart) && !(f & kBinary) ? 1 : 0;
  const unsigned j = (f & kJoker) ? 1 : 0;
  const char* word1 = query.word1.c_str();
  const char* word2 = query.word2.c_str();
  const char* dir = query.baseDir.c_str();
  const char* mask = query.fileMask.c_str();
  const char* exclude = query.excludeMask.c_str();
  // Texts longer than the buffer are cut on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
  if (f & kBinary) {
    std::snprintf(out, size,
                  "SEARCH (binary mode) \"%s\" FROM %s IN %s NOT IN %s with -r%x -i%x -w%x -j%x",
                  word1, dir, mask, exclude, r, i, w, j);
  } else if (!query.word2.empty()) {
    // Any link other than kLinkOr and kLinkXor reads as "and".
    const char* link = query.link == kLinkOr ? "or" : query.link == kLinkXor ? "xor" : "and";
    std::snprintf(out, size,
                  "SEARCH \"%s\" %s \"%s\" FROM %s IN (%s) NOT IN (%s) WITH -r%x -i%x -w%x -j%x",
                  word1, link, word2, dir, mask, exclude, r, i, w, j);
  } else {
    std::snprintf(out, size, "SEARCH \"%s\" FROM %s IN %s NOT IN %s WITH -r%x -i%x -w%x -j%x",
                  word1, dir, mask, exclude, r, i, w, j);
  }
#pragma GCC diagnostic pop
  return out;
}

const char* FormatEndText(const SearchQuery& query, bool halted, int32_t matchCount,
                          int32_t matchFileCount, int32_t fileCount, const char* note, char* out,
                          size_t size, int32_t skippedLinks) {
  // snprintf returns the length the full text needs, even when it was cut. With size 64 and n 80,
  // `size - n` would wrap to a huge value, hence the n < size tests before each addition.
  int n = std::snprintf(out, size, "%s, %i line(s) matching in %i \\ %i file(s)%s.",
                        halted ? "Search halted by user" : "End of search", matchCount,
                        matchFileCount, fileCount, note);
  if (skippedLinks > 0 && n > 0 && static_cast<size_t>(n) < size)
    n += std::snprintf(out + n, size - n, " %i link(s) out of the directory not followed.",
                       skippedLinks);
  // n now includes the links sentence, so this one follows it, or is dropped if that one was cut.
  if ((query.flags & kBinary) && query.word1.empty() && n > 0 && static_cast<size_t>(n) < size)
    std::snprintf(out + n, size - n, " The word is empty: no occurrence in binary mode.");
  return out;
}

}  // namespace lyr::search
