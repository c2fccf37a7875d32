// The search run: the list of matching files, then every file searched, reported to the sink.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>

#include "search/search_request.h"
#include "search/word_finder.h"

namespace lyr::search {

// The body of the search thread. Reports only to request->sink (which must be set): caption
// (the header), status texts, progress, the result items, "Can't open file" boxes (OK skips the
// file, Cancel ends the run), and at the end the end text and focusTree(). Honours
// stopRequested before each file (kStop: the end text "Search halted by user ...") and between
// blocks (kAbandon, or a sink that refused an item: the run ends at once without end text).
// Never frees the request. Nothing is allocated per line or per file; the list of files lives
// in a temporary file. When that file cannot be created, nothing is searched and the status
// text says so.
void RunSearch(SearchRequest* request);

// Sets foldChar and both shift tables from the request's flags and words (once per run).
void PrepareMatching(SearchRequest* request);

// What a text search allocates once per run: the block buffer and the prefilter.
class TextSearch {
 public:
  static constexpr size_t kDefaultBlockSize = 64 * 1024;

  // Prepares the prefilter for the request (after PrepareMatching) and allocates the block
  // buffer (at least 2048 bytes). False when the buffer cannot be allocated.
  bool prepare(const SearchRequest* request, size_t blockSize = kDefaultBlockSize);
  char* block() const { return block_.get(); }
  size_t blockSize() const { return blockSize_; }
  const WordFinder& finder() const { return finder_; }

 private:
  std::unique_ptr<char[]> block_;
  size_t blockSize_ = 0;
  WordFinder finder_;
};

// The text search of one file open for reading at descriptor `fd`, read in large blocks. The
// lines, their numbers and every item are exactly those of SearchTextStream. Adds the file item
// (text `path`) at the first matching line, a line item "ligne %4i: text" per matching line,
// then sets the file item's text "%s, %i ligne(s)."; updates matchFileCount and matchCount.
// A read error ends the file as if it ended there. Returns false when the run must stop at once.
bool SearchTextFile(SearchRequest* request, int fd, const char* path, TextSearch& search);

// The same search of `size` bytes in memory, as if they were a file.
bool SearchTextBuffer(SearchRequest* request, const char* data, size_t size, const char* path,
                      const TextSearch& search);

// The reference: the same search reading `file` line by line with ReadTextLine (size 1024) and
// testing each line with MatchLine and the link. Slower; used to check the block search.
bool SearchTextStream(SearchRequest* request, std::FILE* file, const char* path);

// The link of the two words: whether a line matches, given whether each word was found.
bool LineMatches(const SearchRequest* request, bool found1, bool found2);

}  // namespace lyr::search
