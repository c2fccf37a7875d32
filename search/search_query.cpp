// SearchQuery: building it from what the user typed, and its header text.
#include "search/search_query.h"

#include <cstdio>
#include <cstring>

#include "search/line_match.h"

namespace lyr::search {

void PrepareWord(char* word, uint32_t flags) {
  if (flags & kIgnoreCase) LowerCaseText(word);
  if (flags & kJoker) NormalizeJokerWord(word);
}

bool BuildSearchQuery(const QueryInput& input, SearchQuery& query) {
  if (input.word1.size() > kMaxWordLength || input.word2.size() > kMaxWordLength) return false;
  SearchQuery built;
  // A text is taken up to its first NUL byte, as a text typed into a field is.
  auto copy = [](char* out, size_t size, std::string_view text) {
    CopyText(out, size, text.substr(0, text.find('\0')));
  };
  copy(built.baseDir, sizeof built.baseDir, input.baseDir);
  copy(built.fileMask, sizeof built.fileMask, input.fileMask);
  copy(built.excludeMask, sizeof built.excludeMask, input.excludeMask);
  copy(built.word1, sizeof built.word1, input.word1);
  copy(built.word2, sizeof built.word2, input.word2);
  built.flags = input.flags;
  built.link = input.link;
  PrepareWord(built.word1, built.flags);
  PrepareWord(built.word2, built.flags);
  query = built;
  return true;
}

const char* FormatSearchHeader(const SearchQuery& query, char* out, size_t size) {
  const uint32_t f = query.flags;
  const unsigned r = (f & kRecurse) ? 1 : 0;
  const unsigned i = (f & kIgnoreCase) ? 1 : 0;
  const unsigned w = (f & kWholeWordStart) && !(f & kBinary) ? 1 : 0;
  const unsigned j = (f & kJoker) ? 1 : 0;
  // Texts longer than the buffer are cut on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
  if (f & kBinary) {
    std::snprintf(out, size,
                  "SEARCH (binary mode) \"%s\" FROM %s IN %s NOT IN %s with -r%x -i%x -w%x -j%x",
                  query.word1, query.baseDir, query.fileMask, query.excludeMask, r, i, w, j);
  } else if (query.word2[0]) {
    const char* link = query.link == kLinkOr ? "or" : query.link == kLinkXor ? "xor" : "and";
    std::snprintf(out, size,
                  "SEARCH \"%s\" %s \"%s\" FROM %s IN (%s) NOT IN (%s) WITH -r%x -i%x -w%x -j%x",
                  query.word1, link, query.word2, query.baseDir, query.fileMask, query.excludeMask,
                  r, i, w, j);
  } else {
    std::snprintf(out, size, "SEARCH \"%s\" FROM %s IN %s NOT IN %s WITH -r%x -i%x -w%x -j%x",
                  query.word1, query.baseDir, query.fileMask, query.excludeMask, r, i, w, j);
  }
#pragma GCC diagnostic pop
  return out;
}

const char* FormatEndText(const SearchQuery& query, bool halted, int32_t matchCount,
                          int32_t matchFileCount, int32_t fileCount, const char* note, char* out,
                          size_t size, int32_t skippedLinks) {
  int n = std::snprintf(out, size, "%s, %i line(s) matching in %i \\ %i file(s)%s.",
                        halted ? "Search halted by user" : "End of search", matchCount,
                        matchFileCount, fileCount, note);
  if (skippedLinks > 0 && n > 0 && static_cast<size_t>(n) < size)
    n += std::snprintf(out + n, size - n, " %i link(s) out of the directory not followed.",
                       skippedLinks);
  if ((query.flags & kBinary) && query.word1[0] == '\0' && n > 0 && static_cast<size_t>(n) < size)
    std::snprintf(out + n, size - n, " The word is empty: no occurrence in binary mode.");
  return out;
}

}  // namespace lyr::search
