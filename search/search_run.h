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

// The whole run of `query`: the list of files is built on the caller's thread, then the files
// are searched on it (`threads` 1), or a pool of `threads` worker threads searches while the walk
// lists (search_pool.h); the sink sees the same events in the same order either way, always on
// the caller's thread (but for filesListed(): the pool's list grows as it is searched, so its
// walk's events come between files). Reports to `sink` the events of search_sink.h and asks
// `policy` (null: skip every such file) about each listed file that cannot be opened. Honours
// `stop` before each file (kStop: the run ends kHalted) and between blocks (kAbandon, or a sink
// that said stop: the run ends at once, kAbandoned). A binary search ignores the whole-word bits.
// Nothing is allocated per line or per file (a pool allocates a path for each listed file and a
// hand-over for each file with results); the list of files lives in a temporary file (a pool
// keeps the paths of its window in memory). When that file cannot be created, nothing is searched
// (kNoListFile).
SearchCounts RunSearch(const SearchQuery& query, SearchSink& sink, StopToken& stop, int threads = 1,
                       FailurePolicy* policy = nullptr);

// What a text search allocates once per run: the block buffer and the prefilter. The buffer
// grows only when one line does not fit into it, so it ends as large as the longest line read
// (rounded up to a power of two times its first size), never as large as a file.
class TextSearch {
 public:
  static constexpr size_t kDefaultBlockSize = 64 * 1024;
  static constexpr size_t kMinBlockSize = 64;

  // Prepares the prefilter for the state (after PrepareMatching) and allocates the block
  // buffer (at least kMinBlockSize bytes). False when the buffer cannot be allocated.
  bool prepare(const SearchState* state, size_t blockSize = kDefaultBlockSize);
  char* block() const { return block_.get(); }
  size_t blockSize() const { return blockSize_; }
  // Doubles the block buffer, keeping its first `kept` bytes. False, with the buffer unchanged,
  // when the larger one cannot be allocated.
  bool grow(size_t kept);
  const WordFinder& finder() const { return finder_; }

 private:
  std::unique_ptr<char[]> block_;
  size_t blockSize_ = 0;
  WordFinder finder_;
};

// A run's state with its matchers made ready: what a run does before its first file, shared by
// the tree run and the search of one open input.
class PreparedSearch {
 public:
  // Copies `query` into the state and prepares its words for `sink` and `stop` (a binary search
  // drops the whole-word bits). False when memory is short: the sink has then been told
  // runEnded(kNoMemory).
  bool prepare(const SearchQuery& query, SearchSink& sink, StopToken& stop);
  // Searches the open file `fd` named `path` as text or for offsets, as the query says; false
  // when the run must stop at once.
  bool searchFile(int fd, const char* path);
  bool binary() const { return binary_; }

  SearchState state;

 private:
  bool binary_ = false;
  std::unique_ptr<char[]> binaryBlock_;
  WordFinder binaryFinder_;
  TextSearch text_;
};

// The text search of one file open for reading at descriptor `fd`, read in large blocks. Its
// lines are those of text_line.h: every byte up to a line feed, of any length, numbered as
// `grep -n` numbers them; a line's text (LineTextLength) is what the words are looked for in and
// what is reported. Reports the file (`path`) at its first matching line, each matching line with
// its number, then the file's end with its count of lines; updates matchFileCount and
// matchCount. A read error, or a line longer than any buffer that can be allocated, ends the file
// as if it ended there. Returns false when the run must stop at once. The file is read by
// blocks into the search's buffer: that copy costs less than the page faults of a mapping.
bool SearchTextFile(SearchState* state, int fd, const char* path, TextSearch& search);

// The same search of the part [begin, end) of that file (read at its offsets, so that several
// threads may search parts of one descriptor), where `begin` follows a line feed or starts the
// file and `end` follows a line feed unless the part is the `last`. Its lines are numbered from 1
// within the part; `lines` comes back as the part's number of lines (when not the last part).
bool SearchTextPart(SearchState* state, int fd, uint64_t begin, uint64_t end, bool last,
                    const char* path, TextSearch& search, int32_t& lines);

// The same search of `size` bytes in memory, as if they were a file.
bool SearchTextBuffer(SearchState* state, const char* data, size_t size, const char* path,
                      const TextSearch& search);

// The matching lines of one file: each line is tested against both words and the link, and a
// matching one reported through FileItems.
class FileMatches {
 public:
  FileMatches(SearchState* state, const char* path);
  // Tests the line text of `length` bytes (zero bytes may be among them) numbered `number`;
  // false when the run must stop.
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
