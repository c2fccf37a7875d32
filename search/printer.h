// The printer: the item texts of a run's results, the texts of the run itself, and the results
// text that Print to file and lyrgrep write. Every text a results window or lyrgrep shows of a
// search is formed here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <system_error>

#include "search/search_query.h"
#include "search/search_sink.h"

namespace lyr::search {

// The item texts of the results, each formed in the object's own buffer and valid until the
// next call. Nothing is allocated.
class ItemTexts {
 public:
  // A file item while its file is searched: the path itself.
  static std::string_view file(std::string_view path) { return path; }
  // A file item once its file has been searched: "%s, %i ligne(s)." (lines) or
  // "%s, %i occurence(s)." (occurrences), cut to kFileItemSize - 1 bytes.
  std::string_view fileEnd(std::string_view path, int32_t count, MatchUnit unit);
  // A line item: "ligne %4i: %s", each zero byte of the line shown as kZeroByteText, cut to
  // kLineItemSize - 1 bytes (never inside a kZeroByteText).
  std::string_view line(int32_t number, std::string_view text);
  // An offset item of a binary search: "offset :%6lXh" (upper-case hexadecimal).
  std::string_view offset(uint64_t offset);

  static constexpr size_t kFileItemSize = kPathSize + 256 + 64;
  static constexpr size_t kLineItemSize = kTextBufferSize + 32;
  // How a line item shows a zero byte of its line (caret notation).
  static constexpr std::string_view kZeroByteText = "^@";

 private:
  char text_[kFileItemSize > kLineItemSize ? kFileItemSize : kLineItemSize];
};

// The texts of the run: the status texts a results window shows while it runs (lyrgrep prints
// the last one), and the messages of its failures.
inline constexpr const char* kListingText = "Building matching files list";
inline constexpr const char* kNoMemoryText = "NOT_ENOUGH MEMORY";
inline constexpr const char* kNoListFileText =
    "Can't create the temporary list of matching files: nothing searched.";
inline constexpr const char* kUnopenedCaption = "Lyrgrep Error";
inline constexpr const char* kTooLongText = "file name too long";
inline constexpr const char* kTooLongCaption = "Lyrgrep error";

// "Processing: PATHNOTE." and 36 blanks, where NOTE is the window's note (empty, or ", results
// altered"), cut to `size` - 1 bytes (`size` at least 1). Returns `out`.
const char* FormatProcessingText(std::string_view path, std::string_view note, char* out,
                                 size_t size);
// The status text at a run's end: FormatEndText's ("End of search, ...", or "Search halted by
// user, ..." for kHalted), kNoMemoryText or kNoListFileText; empty for kAbandoned. Cut to
// `size` - 1 bytes (`size` at least 1). Returns `out`.
const char* FormatRunEndText(const SearchQuery& query, RunEnd end, const SearchCounts& counts,
                             const char* note, char* out, size_t size);
// The message when a file could not be read to its end, or a long line of it again (the sink's
// fileReadFailed): "Can't read file ''PATH'': REASON"; cut as FormatProcessingText is. Returns
// `out`.
const char* FormatReadFailedText(std::string_view path, std::error_code reason, char* out,
                                 size_t size);
// The question when a listed file cannot be opened: "Can't open file ''PATH'' !!!", a blank
// line and "SKIP ?" after ten blanks; cut as FormatProcessingText is. Returns `out`.
const char* FormatUnopenedQuestion(std::string_view path, char* out, size_t size);

// How much of each text goes into the results text.
constexpr size_t kCaptionLimit = 1023;
constexpr size_t kStatusLimit = 1023;
constexpr size_t kItemTextLimit = 1020;

// The visible items of a results tree in display order, whatever holds them.
class ResultsWalk {
 public:
  virtual ~ResultsWalk() = default;
  // The next visible item: its text and whether it has a parent (a line or offset item).
  // False after the last one.
  virtual bool next(std::string_view& text, bool& hasParent) = 0;
};

// Writes, each line ended by '\n': the caption (at most kCaptionLimit bytes, up to a NUL), the
// status text (kStatusLimit), then per item its text (kItemTextLimit), flush left for a root
// item and after three blanks for an item with a parent; texts are written as they are.
// Returns false when a write failed (the stream's error state tells why).
bool WriteResultsText(std::FILE* out, std::string_view caption, std::string_view status,
                      ResultsWalk& walk);

// The lines of that text one by one, for a writer that has them at different times: the caption
// line, the status line, and an item's line. Each returns false when the write failed.
bool WriteCaptionLine(std::FILE* out, std::string_view caption);
bool WriteStatusLine(std::FILE* out, std::string_view status);
bool WriteItemLine(std::FILE* out, std::string_view text, bool hasParent);

}  // namespace lyr::search
