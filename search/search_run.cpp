// The search run and the text search of one file, by blocks or line by line.
#include "search/search_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "platform/temp_file.h"
#include "search/binary_search.h"
#include "search/file_items.h"
#include "search/file_list.h"
#include "search/line_match.h"
#include "search/search_sink.h"
#include "search/text_line.h"

namespace lyr::search {

void PrepareMatching(SearchRequest* request) {
  request->foldChar = (request->flags & kIgnoreCase) ? FoldLower : FoldNone;
  BuildShiftTable(request, request->shift1, request->word1);
  BuildShiftTable(request, request->shift2, request->word2);
}

bool LineMatches(const SearchRequest* request, bool found1, bool found2) {
  if (request->word2[0] == '\0') return found1;
  if (request->link == kLinkOr) return found1 || found2;
  if (request->link == kLinkXor) return found1 != found2;
  return found1 && found2;
}

bool TextSearch::prepare(const SearchRequest* request, size_t blockSize) {
  finder_.prepare(request);
  if (blockSize < 2 * (kRecordLimit + 1)) blockSize = 2 * (kRecordLimit + 1);
  if (!block_ || blockSize_ != blockSize) {
    block_.reset(new (std::nothrow) char[blockSize]);
    blockSize_ = block_ ? blockSize : 0;
  }
  return block_ != nullptr;
}

namespace {

// The matching lines of one file and their items.
class FileMatches {
 public:
  FileMatches(SearchRequest* request, const char* path) : request_(request), items_(request, path) {
    length1_ = std::strlen(request->word1);
    length2_ = std::strlen(request->word2);
  }

  // Tests the line of `length` bytes (no NUL inside) numbered `number`; false when the run
  // must stop.
  bool test(const char* line, size_t length, int32_t number) {
    const SearchRequest* r = request_;
    const bool found1 = MatchSpan(r, line, length, r->word1, length1_, r->shift1, r->flags) != -1;
    bool found2 = false;
    if (length2_ > 0) {
      // Only ask for word 2 when the link still depends on it.
      const bool needed = r->link == kLinkOr ? !found1 : r->link == kLinkXor ? true : found1;
      if (needed)
        found2 = MatchSpan(r, line, length, r->word2, length2_, r->shift2, r->flags) != -1;
    }
    if (!LineMatches(r, found1, found2)) return true;
    return report(line, length, number);
  }

  void finish() { items_.finish("%s, %i ligne(s)."); }

 private:
  bool report(const char* line, size_t length, int32_t number) {
    // The line is held in textBuffer, as the item text is formed from it.
    char* text = request_->textBuffer;
    if (line != text) std::memcpy(text, line, length);
    text[length] = '\0';
    char itemText[kTextBufferSize + 32];
    std::snprintf(itemText, sizeof itemText, "%s %4i: %s", "ligne", number, text);
    return items_.add(itemText);
  }

  SearchRequest* request_;
  FileItems items_;
  size_t length1_, length2_;
};

// The lines of [begin, end), which holds whole records (the last one may lack its line feed
// only at the end of the file). `number` counts the records before `begin` and comes back
// counting those up to `end` (left behind when `atEnd` and nothing after can match).
bool SearchRecords(const WordFinder& finder, FileMatches& matches, const char* begin,
                   const char* end, bool atEnd, int32_t& number) {
  const char* pos = begin;
  if (!finder.enabled()) {
    while (pos < end) {
      const char* next = RecordEnd(pos, end);
      if (!matches.test(pos, RecordTextLength(pos, static_cast<size_t>(next - pos)), ++number))
        return false;
      pos = next;
    }
    return true;
  }
  while (pos < end) {
    const char* hit = finder.find(pos, end);
    if (!hit) {
      if (!atEnd) number += static_cast<int32_t>(CountRecords(pos, end));
      return true;
    }
    const void* lf = ::memrchr(pos, '\n', static_cast<size_t>(hit - pos));
    const char* lineStart = lf ? static_cast<const char*>(lf) + 1 : pos;
    const char* record =
        lineStart + static_cast<size_t>(hit - lineStart) / kRecordLimit * kRecordLimit;
    number += static_cast<int32_t>(CountRecords(pos, record));
    const char* next = RecordEnd(record, end);
    if (!matches.test(record, RecordTextLength(record, static_cast<size_t>(next - record)),
                      ++number))
      return false;
    pos = next;
  }
  return true;
}

bool Abandoned(const SearchRequest* request) {
  return request->stopRequested.load(std::memory_order_relaxed) == kAbandon;
}

}  // namespace

bool SearchTextFile(SearchRequest* request, int fd, const char* path, TextSearch& search) {
  FileMatches matches(request, path);
  char* block = search.block();
  const size_t capacity = search.blockSize();
  size_t have = 0;
  int32_t number = 0;
  bool atEnd = false;
  while (!atEnd) {
    if (Abandoned(request)) return false;
    while (have < capacity) {
      const ssize_t got = ::read(fd, block + have, capacity - have);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        atEnd = true;
        break;
      }
      have += static_cast<size_t>(got);
    }
    const size_t whole = atEnd ? have : CompleteRecordsSize(block, have);
    if (!SearchRecords(search.finder(), matches, block, block + whole, atEnd, number)) return false;
    std::memmove(block, block + whole, have - whole);
    have -= whole;
  }
  matches.finish();
  return true;
}

bool SearchTextBuffer(SearchRequest* request, const char* data, size_t size, const char* path,
                      const TextSearch& search) {
  FileMatches matches(request, path);
  int32_t number = 0;
  if (!SearchRecords(search.finder(), matches, data, data + size, true, number)) return false;
  matches.finish();
  return true;
}

bool SearchTextStream(SearchRequest* request, std::FILE* file, const char* path) {
  FileMatches matches(request, path);
  char line[kLineSize];
  int32_t number = 0;
  while (ReadTextLine(line, sizeof line, file)) {
    if (!matches.test(line, std::strlen(line), ++number)) return false;
  }
  matches.finish();
  return true;
}

namespace {

class NullSink : public SearchSink {
 public:
  ItemId addItem(ItemId, std::string_view, bool) override { return 1; }
};

void Status(SearchRequest* request, const char* text) { request->sink->setStatusText(text); }

// Opens a listed file for reading; -1 when it cannot be opened. Anything but a regular file
// (a pipe, a device) is opened without waiting and then read as empty. (O_NONBLOCK changes
// nothing for the reads of a regular file.)
int OpenListed(const char* path, bool& regular) {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st;
  regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  return fd;
}

}  // namespace

void RunSearch(SearchRequest* request) {
  NullSink nullSink;
  if (!request->sink) request->sink = &nullSink;
  SearchSink& sink = *request->sink;
  // A Stop given before the run started is forgotten; a window closing is not.
  int32_t stop = kStop;
  request->stopRequested.compare_exchange_strong(stop, kGoOn);

  const bool binary = (request->flags & kBinary) != 0;
  std::unique_ptr<char[]> binaryBlock;
  WordFinder binaryFinder;
  TextSearch text;
  if (binary) {
    request->flags &= ~uint32_t{kWholeWord};
    binaryBlock.reset(new (std::nothrow) char[kBinaryBlockSize]);
  }
  PrepareMatching(request);
  if (binary) binaryFinder.prepareBytes(request);
  if (binary ? !binaryBlock : !text.prepare(request)) {
    Status(request, "NOT_ENOUGH MEMORY");
    sink.focusTree();
    if (request->sink == &nullSink) request->sink = nullptr;
    return;
  }

  sink.setCaption(FormatSearchHeader(request));
  sink.setProgressRange(0, 5000);
  Status(request, "Building matching files list");
  request->matchCount = 0;
  request->matchFileCount = 0;
  request->fileCount = 0;
  request->listFile = platform::OpenTempFile();
  if (!request->listFile) {
    Status(request, "Can't create the temporary list of matching files: nothing searched.");
    sink.focusTree();
    if (request->sink == &nullSink) request->sink = nullptr;
    return;
  }
  request->fileCount = BuildFileList(request, request->baseDir);
  sink.setProgressRange(0, request->fileCount);

  bool abandoned = false;
  if (request->fileCount > 0) {
    std::rewind(request->listFile);
    char path[kListedPathSize];
    int index = 0;
    while (request->stopRequested.load() == kGoOn) {
      if (!ReadListedPath(request->listFile, path, sizeof path)) break;
      bool regular = false;
      const int fd = OpenListed(path, regular);
      if (fd < 0) {
        char message[kListedPathSize + 64];
        std::snprintf(message, sizeof message, "Can't open file ''%s'' !!!\n\n          SKIP ?",
                      path);
        if (sink.messageBox(message, "Lyrgrep Error", kMbOkCancel | kMbIconError) == kIdCancel)
          break;
        continue;
      }
      // A path longer than the status text's buffer is cut on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
      std::snprintf(request->textBuffer, sizeof request->textBuffer,
                    "Processing: %s%s.                                    ", path,
                    request->alteredNote.load());
#pragma GCC diagnostic pop
      Status(request, request->textBuffer);
      sink.setProgressPosition(++index);
      bool go = true;
      if (regular) {
        go = binary ? SearchBinaryFile(request, fd, path, binaryBlock.get(), &binaryFinder)
                    : SearchTextFile(request, fd, path, text);
      }
      ::close(fd);
      if (!go || request->stopRequested.load() == kAbandon) {
        abandoned = true;
        break;
      }
    }
  }
  if (request->stopRequested.load() == kAbandon) abandoned = true;
  if (!abandoned) {
    const bool halted = request->stopRequested.load() != kGoOn;
    int n = std::snprintf(request->textBuffer, sizeof request->textBuffer,
                          "%s, %i line(s) matching in %i \\ %i file(s)%s.",
                          halted ? "Search halted by user" : "End of search", request->matchCount,
                          request->matchFileCount, request->fileCount, request->alteredNote.load());
    if (binary && request->word1[0] == '\0' && n > 0 &&
        static_cast<size_t>(n) < sizeof request->textBuffer)
      std::snprintf(request->textBuffer + n, sizeof request->textBuffer - n,
                    " The word is empty: no occurrence in binary mode.");
    Status(request, request->textBuffer);
  }
  std::fclose(request->listFile);
  request->listFile = nullptr;
  if (!abandoned) sink.focusTree();
  if (request->sink == &nullSink) request->sink = nullptr;
}

}  // namespace lyr::search
