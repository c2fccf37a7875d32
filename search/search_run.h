// The search run: the list of matching files, then every file searched, reported to the sink.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <system_error>

#include "search/file_items.h"
#include "search/long_line.h"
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

// What a text search allocates once per run: the block buffer, the head of a long line, the
// prefilter, and, for an input that cannot be read again, a temporary file for its long lines.
// The buffer grows only when one line does not fit into it, up to the window: a line longer
// than the window is tested window by window (long_line.h) and never held whole.
class TextSearch {
 public:
  static constexpr size_t kDefaultBlockSize = 64 * 1024;
  static constexpr size_t kMinBlockSize = 64;
  // The most of one line the search holds at once.
  static constexpr size_t kLineWindow = size_t{1} << 20;

  TextSearch();
  ~TextSearch();
  TextSearch(const TextSearch&) = delete;
  TextSearch& operator=(const TextSearch&) = delete;

  // Prepares the prefilter for the state (after PrepareMatching) and allocates the block buffer
  // (at least kMinBlockSize bytes) and the head of long lines, by the state's allocator. The
  // block grows up to `window` bytes (at least its first size). False when a buffer cannot be
  // allocated.
  bool prepare(const SearchState* state, size_t blockSize = kDefaultBlockSize,
               size_t window = kLineWindow);
  char* block() const { return block_.get(); }
  size_t blockSize() const { return blockSize_; }
  size_t window() const { return window_; }
  // The kLongLineHead bytes that keep the start of a long line.
  char* head() const { return head_.get(); }
  // Doubles the block buffer, up to the window, keeping its first `kept` bytes. False, with the
  // buffer unchanged, when it is as large as the window or the larger one cannot be allocated:
  // the window is then the block as it is.
  bool grow(size_t kept);
  const WordFinder& finder() const { return finder_; }
  // The descriptor of the temporary file that keeps the long line of an input that cannot be
  // read again, made at the first call; -1, with `reason`, when it cannot be made.
  int spool(std::error_code& reason);

 private:
  std::unique_ptr<char[]> block_;
  size_t blockSize_ = 0;
  size_t window_ = 0;
  std::unique_ptr<char[]> head_;
  BufferAllocator* allocator_ = nullptr;
  WordFinder finder_;
  std::FILE* spool_ = nullptr;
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
// matchCount. A line longer than the block can grow to is tested window by window and reported
// with its head (longLineMatched), to be read again from the file at its offset, or, when the
// input cannot be read at offsets (a pipe) and the sink reads long lines, from the search's
// temporary file, where it was kept as it was read. A read error ends the file there and is
// reported (fileReadFailed). Returns false when the run must stop at once. The file is read by
// blocks into the search's buffer: that copy costs less than the page faults of a mapping.
bool SearchTextFile(SearchState* state, int fd, const char* path, TextSearch& search);

// The same search of the part [begin, end) of that file (read at its offsets, so that several
// threads may search parts of one descriptor), where `begin` follows a line feed or starts the
// file and `end` follows a line feed unless the part is the `last`. Its lines are numbered from 1
// within the part; `lines` comes back as the part's number of lines (when not the last part).
bool SearchTextPart(SearchState* state, int fd, uint64_t begin, uint64_t end, bool last,
                    const char* path, TextSearch& search, int32_t& lines);

// The same search of `size` bytes in memory, as if they were a file: a line longer than the
// search's window is tested window by window there too.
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
  // The test of a line too long to be held at once: begin(), then its bytes window by window.
  LongLineMatch& longLine() { return longLine_; }
  // After the last window of a long line numbered `number`: reports it when it matches, with
  // its text length and its head cut to it (FileItems::addLongLine); false when the run must stop.
  bool reportLong(int32_t number, LongLine& line);
  // After the file's last line; false when the run must stop.
  bool finish() { return items_.finish(); }

 private:
  SearchState* state_;
  FileItems items_;
  size_t length1_, length2_;
  LongLineMatch longLine_;
};

// A long line of a regular file open at `fd`, read again at its offset.
class FileLine final : public LongLine {
 public:
  explicit FileLine(int fd) : fd_(fd) {}

 private:
  std::error_code readAt(uint64_t at, char* to, size_t size) const override;
  int fd_;
};

// The link of the two words: whether a line matches, given whether each word was found.
bool LineMatches(const SearchState* state, bool found1, bool found2);

}  // namespace lyr::search
