// SearchRequest: the whole state of one search, its option bits and its header text.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <thread>

namespace lyr::ui {
class Window;
}  // namespace lyr::ui

namespace lyr::search {

class SearchSink;

// SearchFlags: the option bits of `SearchRequest::flags`.
enum SearchFlags : uint32_t {
  kIgnoreCase = 0x01,
  kRecurse = 0x02,
  kWholeWordStart = 0x04,
  kWholeWordEnd = 0x08,
  kWholeWord = kWholeWordStart | kWholeWordEnd,  // what the "Whole word" box sets
  kBinary = 0x10,
  kJoker = 0x20,
  kLastJokerSegment = 0x40,  // only inside line matching; never stored in a request
};

// WordLink: how word 1 and word 2 combine. Any other value (0 included) acts as and.
enum WordLink : uint8_t {
  kLinkOr = 1,
  kLinkXor = 2,
  kLinkAnd = 3,
};

// Values of `stopRequested`.
enum StopValue : int32_t {
  kGoOn = 0,
  kStop = 1,     // the user's Stop: the run ends before the next file, with its end text
  kAbandon = 2,  // the window is closing: the run ends between lines or blocks, no end text
};

constexpr size_t kPathSize = 1024;  // baseDir, fileMask, excludeMask, listed paths
constexpr size_t kWordSize = 51;    // at most 50 characters and the NUL
constexpr size_t kMaxWordLength = kWordSize - 1;
constexpr size_t kShiftTableSize = 255;  // one entry per byte value 0 to 254
constexpr size_t kTextBufferSize = 1074;
constexpr size_t kLineSize = 1024;  // lines are read in parts of at most 1023 bytes

using FoldFunction = unsigned char (*)(unsigned char);

// Texts are NUL-terminated byte strings. The window-side handles belong to the results window;
// the run never uses them: it reports only to `sink`. The dialog fills the search fields, the
// run the counters and tables.
struct SearchRequest {
  std::FILE* listFile = nullptr;  // temporary list of matching files; null when none
  char baseDir[kPathSize];        // always ends with the separator '/'
  char fileMask[kPathSize];
  char excludeMask[kPathSize];
  uint32_t flags;
  uint8_t link;
  int32_t fileCount;
  int32_t matchFileCount;
  int32_t matchCount;                         // lines, or occurrences in binary mode
  std::atomic<int32_t> stopRequested{kGoOn};  // written by the window's thread (StopValue)
  uint8_t shift1[kShiftTableSize];
  char word1[kWordSize];
  uint8_t shift2[kShiftTableSize];
  char word2[kWordSize];
  char textBuffer[kTextBufferSize];  // header, status texts of the run; the dialog's scratch
  lyr::ui::Window* window = nullptr;
  void* tree = nullptr;
  void* statusText = nullptr;
  void* progressBar = nullptr;
  uint16_t modifiedCount = 0;
  std::atomic<const char*> alteredNote{""};  // "" or ", results altered"; written by the window
  FoldFunction foldChar = nullptr;
  std::thread thread;
  SearchSink* sink = nullptr;  // where the run reports; set before the run starts
};

// The note the window sets once the user deleted a result.
constexpr const char* kResultsAlteredNote = ", results altered";

// Puts a request (freshly allocated with `new (std::nothrow) SearchRequest`) into its initial
// state: no list file, no thread, no handles, no sink, modifiedCount 0, alteredNote "", empty
// words and masks, empty base directory, flags and link 0, counters 0, foldChar identity.
void InitSearchRequest(SearchRequest* request);

// Closes the list file if it is open and frees the request. A thread still joinable is asked to
// abandon the run and joined first (the results window normally did that already). Null: no-op.
void DestroySearchRequest(SearchRequest* request);

// Writes the header text that names the search ("SEARCH ...") into textBuffer, cut to fit
// (at most kTextBufferSize - 1 characters), and returns textBuffer.
const char* FormatSearchHeader(SearchRequest* request);

// Copies `text` into a fixed buffer of `size` bytes, cut to size - 1 characters. Returns false
// when it had to cut.
bool CopyText(char* buffer, size_t size, const char* text);

}  // namespace lyr::search
