// Binary search: blocks of bytes searched with the comparison loop of line matching.
#include "search/binary_search.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "search/file_items.h"
#include "search/line_match.h"
#include "search/search_sink.h"

namespace lyr::search {

int MatchBlock(const SearchState* state, const char* data, const char* word, const uint8_t* table,
               uint32_t options, size_t count) {
  return FindWordBytes(state, data, count, word, ::strnlen(word, kMaxWordLength), table, options);
}

namespace {

// One file's occurrences and items.
class Occurrences {
 public:
  Occurrences(SearchState* state, const char* path)
      : items_(state, path, MatchUnit::kOccurrences) {}

  bool add(uint64_t offset) { return items_.addOffset(offset); }
  bool finish() { return items_.finish(); }

 private:
  FileItems items_;
};

// Searches one block; `pos` is where the search goes on and comes back past the last occurrence.
bool SearchBlock(SearchState* state, const WordFinder* finder, Occurrences& found,
                 const char* block, size_t valid, uint64_t blockOffset, size_t& pos) {
  const size_t n = state->query.word1.size();
  const bool fast = finder && finder->enabled();
  while (valid - pos >= n) {
    int at;
    if (fast) {
      const char* hit = finder->find(block + pos, block + valid);
      at = hit ? static_cast<int>(hit - (block + pos)) : -1;
    } else {
      at = MatchBlock(state, block + pos, state->query.word1.c_str(), state->shift1,
                      state->query.flags, valid - pos);
    }
    if (at < 0) break;
    if (!found.add(blockOffset + pos + static_cast<size_t>(at))) return false;
    pos += static_cast<size_t>(at) + n;
  }
  return true;
}

// The carried tail of a block: what may still begin an occurrence that the next bytes complete.
size_t CarryFrom(size_t valid, size_t pos, size_t n) {
  const size_t tail = valid > n - 1 ? valid - (n - 1) : 0;
  return std::max(pos, tail);
}

}  // namespace

bool SearchBinaryFile(SearchState* state, int fd, const char* path, char* buffer,
                      const WordFinder* finder) {
  const size_t n = state->query.word1.size();
  if (n == 0) return true;
  Occurrences found(state, path);
  uint64_t offset = 0;  // file offset of buffer[0]
  size_t kept = 0;
  bool go = true;
  while (go) {
    if (state->abandoned()) return false;
    const ssize_t got = ::read(fd, buffer + kept, kBinaryBlockSize - kept);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && !state->abandoned())
      state->sink->fileReadFailed(path, {errno, std::generic_category()});
    if (got <= 0) break;
    const size_t valid = kept + static_cast<size_t>(got);
    size_t pos = 0;
    go = SearchBlock(state, finder, found, buffer, valid, offset, pos);
    const size_t from = CarryFrom(valid, pos, n);
    kept = valid - from;
    std::memmove(buffer, buffer + from, kept);
    offset += from;
  }
  return found.finish() && go;
}

bool SearchBinaryBuffer(SearchState* state, const char* data, size_t size, const char* path,
                        size_t blockSize, const WordFinder* finder) {
  const size_t n = state->query.word1.size();
  if (n == 0 || blockSize < n) return true;
  Occurrences found(state, path);
  // Blocks in place: each starts where the previous one's carried tail began.
  size_t start = 0;
  size_t pos = 0;  // relative to start
  while (start < size) {
    const size_t valid = std::min(blockSize, size - start);
    if (!SearchBlock(state, finder, found, data + start, valid, start, pos)) return false;
    if (start + valid >= size) break;
    const size_t from = CarryFrom(valid, pos, n);
    start += from;
    pos = 0;
  }
  return found.finish();
}

}  // namespace lyr::search
