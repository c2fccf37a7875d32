// Binary search: word 1 as bytes anywhere in a file, reported by file offset.
#pragma once

#include <cstddef>
#include <cstdint>

#include "search/search_state.h"
#include "search/word_finder.h"

namespace lyr::search {

constexpr size_t kBinaryBlockSize = 30720;

// The comparison loop of MatchLine on `count` bytes (NUL bytes and line ends are ordinary
// bytes): no whole-word checks, a '*' is an ordinary byte, '?' matches any byte with joker.
// Returns the index of the first occurrence of `word` in the data, or -1 (also for an empty
// word or fewer bytes than the word has).
int MatchBlock(const SearchState* state, const char* data, const char* word, const uint8_t* table,
               uint32_t options, size_t count);

// Searches the file open for reading at descriptor `fd` for word 1 in blocks of
// kBinaryBlockSize bytes, using `buffer` (kBinaryBlockSize bytes, the run's). Consecutive blocks
// overlap by the word's length less one, so an occurrence across a block boundary is found; the
// occurrences never overlap. The first occurrence reports the file (`path`), each one its
// offset, and the end of the file its count of occurrences. Updates matchFileCount and
// matchCount. A read error ends the file there and is reported (fileReadFailed). An empty word
// finds nothing. `finder`, when given and enabled
// (WordFinder::prepareBytes), finds the same occurrences as MatchBlock, faster. Returns false
// when the sink said stop or the run was abandoned (the run stops).
bool SearchBinaryFile(SearchState* state, int fd, const char* path, char* buffer,
                      const WordFinder* finder = nullptr);

// The same on `size` bytes in memory, searched as one file read in blocks of `blockSize`.
bool SearchBinaryBuffer(SearchState* state, const char* data, size_t size, const char* path,
                        size_t blockSize = kBinaryBlockSize, const WordFinder* finder = nullptr);

}  // namespace lyr::search
