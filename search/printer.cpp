// The printer: item texts and the results text.
#include "search/printer.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

namespace lyr::search {

// The text is built in the object's own text_, which line() and offset() also fill, so the
// returned view holds only until the next call of one of the three. The count comes last, so a
// path that fills the buffer pushes it out.
std::string_view ItemTexts::fileEnd(std::string_view path, int32_t count, MatchUnit unit) {
  const int length = static_cast<int>(path.size());
  // A path longer than the buffer is cut on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
  const int n =
      unit == MatchUnit::kLines
          ? std::snprintf(text_, kFileItemSize, "%.*s, %i ligne(s).", length, path.data(), count)
          : std::snprintf(text_, kFileItemSize, "%.*s, %i occurence(s).", length, path.data(),
                          count);
#pragma GCC diagnostic pop
  if (n < 0) return {};
  // snprintf returns the length the whole text would have had, not what it stored. With a cut path
  // n can pass the buffer, so the view is held to the kFileItemSize - 1 bytes really written.
  return std::string_view(text_, static_cast<size_t>(n) < kFileItemSize ? n : kFileItemSize - 1);
}

// Builds the prefix by hand, then copies the text in runs between zero bytes, putting
// kZeroByteText in place of each zero. The hand-built path writes no terminating NUL, so the
// result must be used through the view's length.
std::string_view ItemTexts::line(int32_t number, std::string_view text) {
  // "ligne %4i: ", written without a format (it is made for every matching line).
  size_t length = 0;
  if (number >= 0) {
    char digits[12];
    char* const end = digits + sizeof digits;
    char* at = end;
    // Digits are written backwards from the end of the array. The test at == end forces one pass
    // for 0, which gives "0" instead of nothing; the largest int32_t takes 10 of the 12 places.
    for (auto n = static_cast<uint32_t>(number); at == end || n > 0; n /= 10)
      *--at = static_cast<char>('0' + n % 10);
    const auto count = static_cast<size_t>(end - at);
    std::memcpy(text_, "ligne ", 6);
    length = 6;
    // Pads to four places as %4i does: 42 gets two blanks ("ligne   42: "), 12345 none.
    for (size_t pad = count; pad < 4; ++pad) text_[length++] = ' ';
    std::memcpy(text_ + length, at, count);
    length += count;
    text_[length++] = ':';
    text_[length++] = ' ';
  } else {
    const int n = std::snprintf(text_, kLineItemSize, "ligne %4i: ", number);
    if (n < 0) return {};
    length = static_cast<size_t>(n);
  }
  const size_t limit = kLineItemSize - 1;
  while (!text.empty() && length < limit) {
    const size_t room = limit - length;
    const size_t look = text.size() < room ? text.size() : room;
    const void* zero = std::memchr(text.data(), '\0', look);
    // Without a zero byte in reach, the run is all that is left of the text or all that fits, so
    // the loop ends after copying it.
    const size_t plain =
        zero ? static_cast<size_t>(static_cast<const char*>(zero) - text.data()) : look;
    std::memcpy(text_ + length, text.data(), plain);
    length += plain;
    text.remove_prefix(plain);
    if (!zero) break;
    // The replacement goes in whole or not at all. When it no longer fits, the rest of the text is
    // dropped with it.
    if (limit - length < kZeroByteText.size()) break;
    std::memcpy(text_ + length, kZeroByteText.data(), kZeroByteText.size());
    length += kZeroByteText.size();
    text.remove_prefix(1);
  }
  return std::string_view(text_, length);
}

// The number is upper-case hexadecimal, padded with blanks to six places: 31 gives "offset :
// 1Fh". Larger offsets simply take more places.
std::string_view ItemTexts::offset(uint64_t offset) {
  const int n = std::snprintf(text_, sizeof text_, "offset :%6" PRIX64 "h", offset);
  return n < 0 ? std::string_view() : std::string_view(text_, static_cast<size_t>(n));
}

const char* FormatProcessingText(std::string_view path, std::string_view note, char* out,
                                 size_t size) {
  // A path longer than the status text's buffer is cut on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
  std::snprintf(out, size, "Processing: %.*s%.*s.                                    ",
                static_cast<int>(path.size()), path.data(), static_cast<int>(note.size()),
                note.data());
#pragma GCC diagnostic pop
  return out;
}

const char* FormatRunEndText(const SearchQuery& query, RunEnd end, const SearchCounts& counts,
                             const char* note, char* out, size_t size) {
  // Makes the result an empty string for an end that writes no text, such as kAbandoned. The
  // buffer must therefore hold at least one byte.
  out[0] = '\0';
  switch (end) {
    case RunEnd::kCompleted:
    case RunEnd::kHalted:
      return FormatEndText(query, end == RunEnd::kHalted, counts.matchCount, counts.matchFileCount,
                           counts.fileCount, note, out, size, counts.skippedLinks);
    case RunEnd::kNoMemory:
      std::snprintf(out, size, "%s", kNoMemoryText);
      break;
    case RunEnd::kNoListFile:
      std::snprintf(out, size, "%s", kNoListFileText);
      break;
    case RunEnd::kAbandoned:
      break;
  }
  return out;
}

const char* FormatReadFailedText(std::string_view path, std::error_code reason, char* out,
                                 size_t size) {
  // The message is a temporary string; it is kept in a local so that c_str() stays valid through
  // the formatting below.
  const std::string why = reason.message();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
  std::snprintf(out, size, "Can't read file ''%.*s'': %s", static_cast<int>(path.size()),
                path.data(), why.c_str());
#pragma GCC diagnostic pop
  return out;
}

const char* FormatUnopenedQuestion(std::string_view path, char* out, size_t size) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
  std::snprintf(out, size, "Can't open file ''%.*s'' !!!\n\n          SKIP ?",
                static_cast<int>(path.size()), path.data());
#pragma GCC diagnostic pop
  return out;
}

namespace {

// Returns a view of the caller's bytes, ending at the first NUL or at the limit, whichever comes
// first: "ab", NUL, "cd" under a limit of 10 gives "ab".
std::string_view Cut(std::string_view text, size_t limit) {
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  return text.substr(0, limit);
}

// Empty parts are skipped, so the null data pointer of an empty view never reaches fwrite. True
// means only that stdio took the bytes: a write error can still appear when the stream is flushed
// or closed.
bool Line(std::FILE* out, std::string_view indent, std::string_view text) {
  if (!indent.empty() && std::fwrite(indent.data(), 1, indent.size(), out) != indent.size())
    return false;
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), out) != text.size()) return false;
  return std::fputc('\n', out) != EOF;
}

}  // namespace

bool WriteCaptionLine(std::FILE* out, std::string_view caption) {
  return Line(out, {}, Cut(caption, kCaptionLimit));
}

bool WriteStatusLine(std::FILE* out, std::string_view status) {
  return Line(out, {}, Cut(status, kStatusLimit));
}

// The indent is added after the cut, so a child item can take three bytes more than
// kItemTextLimit.
bool WriteItemLine(std::FILE* out, std::string_view text, bool hasParent) {
  return Line(out, hasParent ? "   " : "", Cut(text, kItemTextLimit));
}

// Stops at the first failed write and leaves what was already written in the stream. Each text is
// written before the walk moves on, and a walk without items still gives the caption and status
// lines.
bool WriteResultsText(std::FILE* out, std::string_view caption, std::string_view status,
                      ResultsWalk& walk) {
  if (!WriteCaptionLine(out, caption) || !WriteStatusLine(out, status)) return false;
  std::string_view text;
  bool hasParent = false;
  while (walk.next(text, hasParent)) {
    if (!WriteItemLine(out, text, hasParent)) return false;
  }
  return true;
}

}  // namespace lyr::search
