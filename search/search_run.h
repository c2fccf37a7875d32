// The search run: the list of matching files, then every file searched, reported to the sink.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

#include "search/file_items.h"
#include "search/search_sink.h"
#include "search/search_state.h"
#include "search/word_finder.h"

namespace lyr::search {

// What a run counted: the listed files, the files with a match, the matches (lines, or
// occurrences in binary mode).
struct SearchCounts {
  int32_t fileCount = 0;
  int32_t matchFileCount = 0;
  int32_t matchCount = 0;
};

// The whole run of `query`, on the caller's thread. Reports only to `sink`: caption (the
// header), status texts, progress, the results of every file, "Can't open file" boxes (OK skips
// the file, Cancel ends the run), and at the end the end text and focusTree(). Honours `stop`
// before each file (kStop: the end text "Search halted by user ...") and between blocks
// (kAbandon, or a sink that said stop: the run ends at once without end text). A binary search
// ignores the whole-word bits. Nothing is allocated per line or per file; the list of files
// lives in a temporary file. When that file cannot be created, nothing is searched and the
// status text says so.
SearchCounts RunSearch(const SearchQuery& query, SearchSink& sink, StopToken& stop);

// What a text search allocates once per run: the block buffer and the prefilter.
class TextSearch {
 public:
  static constexpr size_t kDefaultBlockSize = 64 * 1024;

  // Prepares the prefilter for the state (after PrepareMatching) and allocates the block
  // buffer (at least 2048 bytes). False when the buffer cannot be allocated.
  bool prepare(const SearchState* state, size_t blockSize = kDefaultBlockSize);
  char* block() const { return block_.get(); }
  size_t blockSize() const { return blockSize_; }
  const WordFinder& finder() const { return finder_; }

 private:
  std::unique_ptr<char[]> block_;
  size_t blockSize_ = 0;
  WordFinder finder_;
};

// The text search of one file open for reading at descriptor `fd`, read in large blocks. The
// lines and their numbers are exactly those that ReadTextLine (size 1024) gives one by one.
// Reports the file (`path`) at its first matching line, each matching line with its number, then
// the file's end with its count of lines; updates matchFileCount and matchCount. A read error
// ends the file as if it ended there. Returns false when the run must stop at once.
bool SearchTextFile(SearchState* state, int fd, const char* path, TextSearch& search);

// The same search of `size` bytes in memory, as if they were a file.
bool SearchTextBuffer(SearchState* state, const char* data, size_t size, const char* path,
                      const TextSearch& search);

// The matching lines of one file: each line is tested against both words and the link, and a
// matching one reported through FileItems.
class FileMatches {
 public:
  FileMatches(SearchState* state, const char* path);
  // Tests the line of `length` bytes (no NUL inside) numbered `number`; false when the run
  // must stop.
  bool test(const char* line, size_t length, int32_t number);
  // After the file's last line; false when the run must stop.
  bool finish() { return items_.finish(); }

 private:
  SearchState* state_;
  FileItems items_;
  size_t length1_, length2_;
};

// The link of the two words: whether a line matches, given whether each word was found.
bool LineMatches(const SearchState* state, bool found1, bool found2);

}  // namespace lyr::search
