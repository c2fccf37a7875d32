// The search run and the text search of one file, by blocks of a file or in memory.
#include "search/search_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "platform/temp_file.h"
#include "search/binary_search.h"
#include "search/file_items.h"
#include "search/file_list.h"
#include "search/line_match.h"
#include "search/search_pool.h"
#include "search/search_sink.h"
#include "search/text_line.h"

namespace lyr::search {

void PrepareMatching(SearchState* state) {
  // No more of a word is compared than the user may type (the front ends refuse more), and
  // nothing from a NUL byte on.
  for (std::string* word : {&state->query.word1, &state->query.word2})
    word->resize(::strnlen(word->c_str(), kMaxWordLength));
  state->foldChar = (state->query.flags & kIgnoreCase) ? FoldLower : FoldNone;
  BuildShiftTable(state, state->shift1, state->query.word1.c_str());
  BuildShiftTable(state, state->shift2, state->query.word2.c_str());
}

bool LineMatches(const SearchState* state, bool found1, bool found2) {
  if (state->query.word2.empty()) return found1;
  if (state->query.link == kLinkOr) return found1 || found2;
  if (state->query.link == kLinkXor) return found1 != found2;
  return found1 && found2;
}

bool TextSearch::prepare(const SearchState* state, size_t blockSize) {
  finder_.prepare(state);
  if (blockSize < kMinBlockSize) blockSize = kMinBlockSize;
  if (!block_ || blockSize_ != blockSize) {
    block_.reset(new (std::nothrow) char[blockSize]);
    blockSize_ = block_ ? blockSize : 0;
  }
  return block_ != nullptr;
}

bool TextSearch::grow(size_t kept) {
  if (blockSize_ > SIZE_MAX / 2) return false;
  std::unique_ptr<char[]> larger(new (std::nothrow) char[2 * blockSize_]);
  if (!larger) return false;
  std::memcpy(larger.get(), block_.get(), kept);
  block_ = std::move(larger);
  blockSize_ *= 2;
  return true;
}

FileMatches::FileMatches(SearchState* state, const char* path)
    : state_(state), items_(state, path, MatchUnit::kLines) {
  length1_ = state->query.word1.size();
  length2_ = state->query.word2.size();
}

bool FileMatches::test(const char* line, size_t length, int32_t number) {
  const SearchState* r = state_;
  const SearchQuery& q = r->query;
  const bool found1 =
      MatchSpan(r, line, length, q.word1.c_str(), length1_, r->shift1, q.flags) != -1;
  bool found2 = false;
  if (length2_ > 0) {
    // Only ask for word 2 when the link still depends on it.
    const bool needed = q.link == kLinkOr ? !found1 : q.link == kLinkXor ? true : found1;
    if (needed)
      found2 = MatchSpan(r, line, length, q.word2.c_str(), length2_, r->shift2, q.flags) != -1;
  }
  if (!LineMatches(r, found1, found2)) return true;
  return items_.addLine(number, std::string_view(line, length));
}

namespace {

// The lines of [begin, end), which holds whole lines (the last one may lack its line feed only
// at the end of the file). `number` counts the lines before `begin` and comes back counting
// those up to `end` (left behind when `atEnd` and nothing after can match).
bool SearchLines(const WordFinder& finder, FileMatches& matches, const char* begin, const char* end,
                 bool atEnd, int32_t& number) {
  const char* pos = begin;
  if (!finder.enabled()) {
    while (pos < end) {
      const char* next = LineEnd(pos, end);
      if (!matches.test(pos, LineTextLength(pos, static_cast<size_t>(next - pos)), ++number))
        return false;
      pos = next;
    }
    return true;
  }
  while (pos < end) {
    const char* hit = finder.find(pos, end);
    if (!hit) {
      if (!atEnd) number += static_cast<int32_t>(CountLines(pos, end));
      return true;
    }
    const void* lf = ::memrchr(pos, '\n', static_cast<size_t>(hit - pos));
    const char* line = lf ? static_cast<const char*>(lf) + 1 : pos;
    number += static_cast<int32_t>(CountLines(pos, line));
    const char* next = LineEnd(hit, end);
    if (!matches.test(line, LineTextLength(line, static_cast<size_t>(next - line)), ++number))
      return false;
    pos = next;
  }
  return true;
}

}  // namespace

namespace {

// The blocks of a file read by `read` (which fills up to `size` bytes at `to` and returns how
// many, 0 at the end); `atEnd` for the last line of what is read: true where it ends the file.
// Leaves in `lines` the number of lines counted (all of them when not `lastIsFileEnd`).
template <class Read>
bool SearchBlocks(SearchState* state, const char* path, TextSearch& search, Read read,
                  bool lastIsFileEnd, int32_t& number) {
  FileMatches matches(state, path);
  size_t have = 0;
  bool atEnd = false;
  bool more = true;  // the last read filled what it was given: much may follow
  while (!atEnd) {
    // A run that must end stops between full blocks; after a short read, which comes at the end
    // of a file, the file is read to its end.
    if (more && state->abandoned()) return false;
    char* block = search.block();
    const size_t capacity = search.blockSize();
    // One read at a time: the lines a pipe gives are searched as they come, not once a block
    // is full.
    for (;;) {
      const ssize_t got = read(block + have, capacity - have);
      if (got < 0 && errno == EINTR) continue;
      more = got > 0 && static_cast<size_t>(got) == capacity - have;
      if (got <= 0)
        atEnd = true;
      else
        have += static_cast<size_t>(got);
      break;
    }
    const size_t whole = atEnd ? have : CompleteLinesSize(block, have);
    if (whole == 0 && !atEnd) {
      if (have < capacity) continue;  // the line goes on in what comes next
      // One line fills the whole block: a larger block holds more of it.
      if (search.grow(have)) continue;
      atEnd = true;  // no memory for it: the file ends here
      have = 0;
      break;
    }
    if (!SearchLines(search.finder(), matches, block, block + whole, atEnd && lastIsFileEnd,
                     number))
      return false;
    std::memmove(block, block + whole, have - whole);
    have -= whole;
  }
  return matches.finish();
}

}  // namespace

bool SearchTextFile(SearchState* state, int fd, const char* path, TextSearch& search) {
  int32_t number = 0;
  return SearchBlocks(
      state, path, search, [fd](char* to, size_t size) { return ::read(fd, to, size); }, true,
      number);
}

bool SearchTextPart(SearchState* state, int fd, uint64_t begin, uint64_t end, bool last,
                    const char* path, TextSearch& search, int32_t& lines) {
  uint64_t at = begin;
  lines = 0;
  return SearchBlocks(
      state, path, search,
      [&](char* to, size_t size) -> ssize_t {
        if (at >= end) return 0;
        if (size > end - at) size = static_cast<size_t>(end - at);
        const ssize_t got = ::pread(fd, to, size, static_cast<off_t>(at));
        if (got > 0) at += static_cast<uint64_t>(got);
        return got;
      },
      last, lines);
}

bool SearchTextBuffer(SearchState* state, const char* data, size_t size, const char* path,
                      const TextSearch& search) {
  FileMatches matches(state, path);
  int32_t number = 0;
  if (!SearchLines(search.finder(), matches, data, data + size, true, number)) return false;
  return matches.finish();
}

int OpenListed(const char* path, bool& regular, uint64_t* size) {
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st;
  regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (size) *size = regular ? static_cast<uint64_t>(st.st_size) : 0;
  return fd;
}

bool SkipUnopened(SearchState& state, const char* path, int error) {
  const std::error_code reason(error, std::generic_category());
  state.sink->fileFailed(path, reason);
  if (state.skipAll || !state.policy) return true;
  switch (state.policy->unopened(path, reason)) {
    case FailureAnswer::kSkip:
      return true;
    case FailureAnswer::kSkipAll:
      state.skipAll = true;
      return true;
    case FailureAnswer::kStop:
      state.halted = true;
      return false;
  }
  return true;
}

namespace {

// The end of a run: how it ended, told to the sink; the run's counts.
SearchCounts EndRun(SearchState& state, bool abandoned) {
  const StopValue stop = state.stop->value();
  RunEnd end = RunEnd::kCompleted;
  if (abandoned || stop == kAbandon)
    end = RunEnd::kAbandoned;
  else if (stop != kGoOn || state.halted)
    end = RunEnd::kHalted;
  const SearchCounts counts{state.fileCount, state.matchFileCount, state.matchCount,
                            state.skippedLinks};
  state.sink->runEnded(end, counts);
  return counts;
}

}  // namespace

bool PreparedSearch::prepare(const SearchQuery& query, SearchSink& sink, StopToken& stop) {
  state.query = query;
  state.sink = &sink;
  state.stop = &stop;
  binary_ = (query.flags & kBinary) != 0;
  if (binary_) {
    state.query.flags &= ~uint32_t{kWholeWord};
    binaryBlock_.reset(new (std::nothrow) char[kBinaryBlockSize]);
  }
  PrepareMatching(&state);
  if (binary_) binaryFinder_.prepareBytes(&state);
  if (binary_ ? !binaryBlock_ : !text_.prepare(&state)) {
    sink.runEnded(RunEnd::kNoMemory, {});
    return false;
  }
  return true;
}

bool PreparedSearch::searchFile(int fd, const char* path) {
  return binary_ ? SearchBinaryFile(&state, fd, path, binaryBlock_.get(), &binaryFinder_)
                 : SearchTextFile(&state, fd, path, text_);
}

SearchCounts RunSearch(const SearchQuery& query, SearchSink& sink, StopToken& stop, int threads,
                       FailurePolicy* policy) {
  // A Stop given before the run started is forgotten; a window closing is not.
  stop.forgetStop();
  PreparedSearch run;
  if (!run.prepare(query, sink, stop)) return {};
  SearchState& state = run.state;
  state.policy = policy;
  const SearchQuery& q = state.query;

  sink.runStarted(q);
  sink.listStarted();
  if (threads > 1) {
    // The pool searches while the walk lists, and keeps the list in memory.
    const bool ended = !SearchTreeInPool(&state, q.baseDir.c_str(), threads);
    return EndRun(state, ended);
  }
  state.listFile = platform::OpenTempFile();
  if (!state.listFile) {
    sink.runEnded(RunEnd::kNoListFile, {});
    return {};
  }
  state.fileCount = BuildFileList(&state, q.baseDir.c_str());
  if (!state.abandoned()) sink.filesListed(state.fileCount, true);

  bool abandoned = false;
  if (state.fileCount > 0) {
    std::rewind(state.listFile);
    char path[kListedPathSize];
    int32_t started = 0;
    while (stop.value() == kGoOn) {
      if (!ReadListedPath(state.listFile, path, sizeof path)) break;
      bool regular = false;
      const int fd = OpenListed(path, regular);
      if (fd < 0) {
        if (!SkipUnopened(state, path, errno)) break;
        continue;
      }
      sink.fileStarted(path, ++started);
      bool go = true;
      if (regular) go = run.searchFile(fd, path);
      ::close(fd);
      if (!go || stop.value() == kAbandon) {
        abandoned = true;
        break;
      }
    }
  }
  std::fclose(state.listFile);
  state.listFile = nullptr;
  return EndRun(state, abandoned);
}

}  // namespace lyr::search
