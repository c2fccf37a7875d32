// SearchRequest: initial state, destruction and the header text.
#include "search/search_request.h"

#include <cstring>

#include "search/line_match.h"

namespace lyr::search {

// Manages a heap-allocated SearchRequest from its first values to its release, and writes its
// header text. InitSearchRequest must come before other use, because the text arrays, flags and
// counters have no initializers of their own. DestroySearchRequest deals with the thread first,
// then the list file, then the memory, so a joined run has ended before what it uses goes away.
void InitSearchRequest(SearchRequest* request) {
  request->listFile = nullptr;
  request->baseDir[0] = '\0';
  request->fileMask[0] = '\0';
  request->excludeMask[0] = '\0';
  request->flags = 0;
  request->link = 0;
  request->fileCount = 0;
  request->matchFileCount = 0;
  request->matchCount = 0;
  request->stopRequested.store(kGoOn);
  std::memset(request->shift1, 0, sizeof request->shift1);
  request->word1[0] = '\0';
  std::memset(request->shift2, 0, sizeof request->shift2);
  request->word2[0] = '\0';
  request->textBuffer[0] = '\0';
  request->window = nullptr;
  request->tree = nullptr;
  request->statusText = nullptr;
  request->progressBar = nullptr;
  request->modifiedCount = 0;
  request->alteredNote.store("");
  request->foldChar = FoldNone;
  request->sink = nullptr;
}

void DestroySearchRequest(SearchRequest* request) {
  if (!request) return;
  if (request->thread.joinable()) {
    request->stopRequested.store(kAbandon);
    // A thread cannot join itself, and destroying a joinable std::thread terminates the program,
    // so the request's own thread is detached instead. After this call that thread must not touch
    // the request.
    if (request->thread.get_id() == std::this_thread::get_id())
      request->thread.detach();
    else
      request->thread.join();
  }
  if (request->listFile) {
    std::fclose(request->listFile);
    request->listFile = nullptr;
  }
  delete request;
}

const char* FormatSearchHeader(SearchRequest* request) {
  const uint32_t f = request->flags;
  const unsigned r = (f & kRecurse) ? 1 : 0;
  const unsigned i = (f & kIgnoreCase) ? 1 : 0;
  const unsigned w = (f & kWholeWordStart) ? 1 : 0;
  const unsigned j = (f & kJoker) ? 1 : 0;
  // The result points into the request: it lasts until textBuffer is next written or the request
  // is freed.
  char* out = request->textBuffer;
  const size_t size = sizeof request->textBuffer;
  // A header longer than its buffer (long words, paths and masks) is cut on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
  if (f & kBinary) {
    std::snprintf(
        out, size, "SEARCH (binary mode) \"%s\" FROM %s IN %s NOT IN %s with -r%x -i%x -w%x -j%x",
        request->word1, request->baseDir, request->fileMask, request->excludeMask, r, i, w, j);
  } else if (request->word2[0]) {
    const char* link = request->link == kLinkOr ? "or" : request->link == kLinkXor ? "xor" : "and";
    std::snprintf(out, size,
                  "SEARCH \"%s\" %s \"%s\" FROM %s IN (%s) NOT IN (%s) WITH -r%x -i%x -w%x -j%x",
                  request->word1, link, request->word2, request->baseDir, request->fileMask,
                  request->excludeMask, r, i, w, j);
  } else {
    std::snprintf(out, size, "SEARCH \"%s\" FROM %s IN %s NOT IN %s WITH -r%x -i%x -w%x -j%x",
                  request->word1, request->baseDir, request->fileMask, request->excludeMask, r, i,
                  w, j);
  }
#pragma GCC diagnostic pop
  return out;
}

// Size 0 writes nothing, not even a NUL. At most `size` bytes of `text` are examined: with size
// 51, 50 characters fit, while 51 or more give n = 51, keep 50 and return false. The two buffers
// must not overlap, as memcpy requires.
bool CopyText(char* buffer, size_t size, const char* text) {
  if (size == 0) return false;
  const size_t n = ::strnlen(text, size);
  const bool fits = n < size;
  const size_t kept = fits ? n : size - 1;
  std::memcpy(buffer, text, kept);
  buffer[kept] = '\0';
  return fits;
}

}  // namespace lyr::search
