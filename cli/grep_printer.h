// lyrgrep's grep format: the results of a run as `path:line:text` lines, counts or file names.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "search/search_sink.h"
#include "search/search_state.h"

namespace lyr::cli {

// What the grep format prints for the run's results.
struct GrepStyle {
  enum class Show : uint8_t {
    kLines,  // PATH:LINE:TEXT per matching line; PATH:OFFSET: per occurrence in binary mode
    kCount,  // PATH:COUNT per file with a match (lines, or occurrences in binary mode)
    kFiles,  // PATH per file with a match
  };
  Show show = Show::kLines;
  bool null = false;   // a zero byte after each path in place of ':' (or of the line end, kFiles)
  bool color = false;  // paths, numbers, separators and the words' matches in colours
  size_t dropPrefix = 0;  // bytes dropped from the front of every path ("./" of the current one)
};

// A search sink that writes each result to `out` as it comes, in the run's order, without
// header or end text. A line's text is the run's (without its trailing bytes below 32; zero bytes
// inside it are written as they are); an offset is decimal. With colour, the matches of each word
// in a line are marked, except those of a joker word holding a '*' (a match of unknown length).
// When a write fails the next result event says stop; failed() and error() tell it afterwards.
class GrepPrinter : public search::SearchSink {
 public:
  // `query` is the run's query (its words prepared); it is only read during the call.
  GrepPrinter(std::FILE* out, const search::SearchQuery& query, GrepStyle style);

  bool fileFound(std::string_view path) override;
  bool lineMatched(int32_t number, std::string_view text) override;
  bool offsetMatched(uint64_t offset) override;
  bool fileEnded(std::string_view path, int32_t count, search::MatchUnit unit) override;

  bool failed() const { return failed_; }
  int error() const { return error_; }

 private:
  bool put(std::string_view text);
  bool putColored(std::string_view color, std::string_view text);
  bool putPath();
  bool putNumber(uint64_t n, bool separator);
  bool putText(std::string_view text);
  bool end(bool ok);

  std::FILE* out_;
  GrepStyle style_;
  search::SearchState matching_;  // the words prepared for marking their matches
  size_t length1_ = 0, length2_ = 0;
  bool mark1_ = false, mark2_ = false;
  std::string path_;  // the path of the file being reported
  bool failed_ = false;
  int error_ = 0;
};

}  // namespace lyr::cli
