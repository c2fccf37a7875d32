// lyrgrep's grep format: the results of a run as `path:line:text` lines, counts or file names.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include <memory>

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

// The grep format's texts, appended to a string: one object per thread that prints.
class GrepFormat : public search::LinePrinter {
 public:
  // `query` is the run's query (its words prepared); it is only read during the call.
  GrepFormat(const search::SearchQuery& query, GrepStyle style);
  // PATH:LINE:TEXT and a line feed.
  void print(std::string_view path, int32_t number, std::string_view text,
             std::string& out) override;
  // The same for a long line, its text read and printed (its matches marked) a block at a time.
  bool printLong(std::string_view path, int32_t number, const search::LongLine& line,
                 const std::function<bool(std::string_view)>& piece) override;
  // The path and what follows it: ':' (or a zero byte), or the line end with Show::kFiles.
  void path(std::string_view path, std::string& out) const;
  // A decimal number, with the ':' after it when `separator`.
  void number(uint64_t n, bool separator, std::string& out) const;
  // A line's text, its matches marked with colour.
  void text(std::string_view text, std::string& out);

 private:
  struct Span {
    size_t begin, end;
  };
  void colored(std::string_view color, std::string_view text, std::string& out) const;
  // printLong()'s text with its matches marked, as text() marks them, read by blocks into
  // block_; false when `piece` said stop.
  bool markLong(const search::LongLine& line, std::string& out,
                const std::function<bool(std::string_view)>& piece);

  static constexpr size_t kBlockSize = 32 * 1024;  // what printLong() reads and prints at once

  GrepStyle style_;
  search::SearchState matching_;  // the words prepared for marking their matches
  size_t length1_ = 0, length2_ = 0;
  bool mark1_ = false, mark2_ = false;
  std::vector<Span> spans_;  // the matches of the line being marked
  std::vector<char> block_;  // a block of a long line, and the bytes kept before it
};

// A search sink that writes each result to `out` as it comes, in the run's order, without
// header or end text. A line's text is the run's (without its trailing bytes below 32; zero bytes
// inside it are written as they are); an offset is decimal. With colour, the matches of each word
// in a line are marked, except those of a joker word holding a '*' (a match of unknown length).
// When a write fails the next result event says stop; failed() and error() tell it afterwards.
// Matching lines may come printed by the run's threads (linePrinter()).
class GrepPrinter : public search::SearchSink {
 public:
  // `query` is the run's query (its words prepared); it is only read during the call.
  GrepPrinter(std::FILE* out, const search::SearchQuery& query, GrepStyle style);

  bool fileFound(std::string_view path) override;
  bool lineMatched(int32_t number, std::string_view text) override;
  // A long line is copied from its input to the output a block at a time.
  bool longLineMatched(int32_t number, const search::LongLine& line) override;
  bool readsLongLines() const override { return style_.show == GrepStyle::Show::kLines; }
  std::unique_ptr<search::LinePrinter> linePrinter() const override;
  bool printedLines(std::string_view text, int32_t count) override;
  bool offsetMatched(uint64_t offset) override;
  bool fileEnded(std::string_view path, int32_t count, search::MatchUnit unit) override;

  bool failed() const { return failed_; }
  int error() const { return error_; }

 private:
  // Writes out what text_ holds; false when the write failed (then and ever after).
  bool write();
  // Writes `text` out as it is; the same.
  bool writeText(std::string_view text);

  std::FILE* out_;
  const GrepStyle style_;
  GrepFormat format_;
  std::string path_;  // the path of the file being reported
  std::string text_;  // what is written next
  bool failed_ = false;
  int error_ = 0;
};

}  // namespace lyr::cli
