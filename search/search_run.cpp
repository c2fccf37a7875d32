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
#include "search/long_line.h"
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

namespace {

char* Allocate(BufferAllocator* allocator, size_t size) {
  return allocator ? allocator->allocate(size) : new (std::nothrow) char[size];
}

}  // namespace

TextSearch::TextSearch() = default;

TextSearch::~TextSearch() {
  if (spool_) std::fclose(spool_);
}

bool TextSearch::prepare(const SearchState* state, size_t blockSize, size_t window) {
  finder_.prepare(state);
  allocator_ = state->allocator;
  if (blockSize < kMinBlockSize) blockSize = kMinBlockSize;
  window_ = window > blockSize ? window : blockSize;
  if (!block_ || blockSize_ != blockSize) {
    block_.reset(Allocate(allocator_, blockSize));
    blockSize_ = block_ ? blockSize : 0;
  }
  if (!head_) head_.reset(Allocate(allocator_, kLongLineHead));
  return block_ != nullptr && head_ != nullptr;
}

bool TextSearch::grow(size_t kept) {
  if (blockSize_ >= window_) return false;
  const size_t larger = blockSize_ > window_ / 2 ? window_ : 2 * blockSize_;
  std::unique_ptr<char[]> block(Allocate(allocator_, larger));
  if (!block) return false;
  std::memcpy(block.get(), block_.get(), kept);
  block_ = std::move(block);
  blockSize_ = larger;
  return true;
}

int TextSearch::spool(std::error_code& reason) {
  if (!spool_) spool_ = platform::OpenTempFile(reason);
  return spool_ ? ::fileno(spool_) : -1;
}

FileMatches::FileMatches(SearchState* state, const char* path)
    : state_(state), items_(state, path, MatchUnit::kLines), longLine_(state) {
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

bool FileMatches::reportLong(int32_t number, LongLine& line) {
  if (!longLine_.matches()) return true;
  line.length = longLine_.textLength();
  if (line.head.size() > line.length) line.head = line.head.substr(0, line.length);
  return items_.addLongLine(number, line);
}

std::error_code FileLine::readAt(uint64_t at, char* to, size_t size) const {
  uint64_t where = offset + at;
  while (size > 0) {
    const ssize_t got = ::pread(fd_, to, size, static_cast<off_t>(where));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {errno, std::generic_category()};
    if (got == 0) return InputShrankError();
    to += got;
    size -= static_cast<size_t>(got);
    where += static_cast<uint64_t>(got);
  }
  return {};
}

namespace {

// A long line read again from memory.
class MemoryLine final : public LongLine {
 public:
  explicit MemoryLine(const char* text) : text_(text) {}

 private:
  std::error_code readAt(uint64_t at, char* to, size_t size) const override {
    std::memcpy(to, text_ + at, size);
    return {};
  }
  const char* text_;
};

// A long line of an input that cannot be read again, kept from its first byte on in the spool
// (`fd`) as it was read; `reason` when it could not be kept.
class SpooledLine final : public LongLine {
 public:
  SpooledLine(int fd, std::error_code reason) : fd_(fd), reason_(reason) {}

 private:
  std::error_code readAt(uint64_t at, char* to, size_t size) const override {
    if (reason_) return reason_;
    while (size > 0) {
      const ssize_t got = ::pread(fd_, to, size, static_cast<off_t>(at));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return {errno, std::generic_category()};
      if (got == 0) return std::make_error_code(std::errc::io_error);
      to += got;
      size -= static_cast<size_t>(got);
      at += static_cast<uint64_t>(got);
    }
    return {};
  }
  int fd_;
  std::error_code reason_;
};

// Tests the line [line, line + size) in memory (line feed excluded), longer than the window,
// window by window as a file's long line is, and reports it when it matches.
bool TestLongLineInMemory(FileMatches& matches, const char* line, size_t size, size_t window,
                          uint64_t offset, int32_t number) {
  LongLineMatch& match = matches.longLine();
  match.begin();
  for (size_t from = 0;;) {
    const size_t part = size - from < window ? size - from : window;
    const bool last = from + part == size;
    const size_t keep = match.feed(line + from, part, from, last);
    if (last) break;
    from += part - keep;
  }
  MemoryLine text(line);
  text.head = std::string_view(line, size < kLongLineHead ? size : kLongLineHead);
  text.offset = offset;
  return matches.reportLong(number, text);
}

// Tests the line [line, next) (`next` just after its line feed, or the end) numbered `number`:
// window by window when its bytes before the line feed fill the window, as they would the block
// of a search by blocks.
bool TestLine(FileMatches& matches, const char* line, const char* next, size_t window,
              const char* start, int32_t number) {
  const auto size = static_cast<size_t>(next - line);
  const size_t raw = size > 0 && next[-1] == '\n' ? size - 1 : size;
  if (raw >= window)
    return TestLongLineInMemory(matches, line, raw, window, static_cast<uint64_t>(line - start),
                                number);
  return matches.test(line, LineTextLength(line, size), number);
}

// The lines of [begin, end), which holds whole lines (the last one may lack its line feed only
// at the end of the file); a line longer than `window` is tested window by window. `number`
// counts the lines before `begin` and comes back counting those up to `end` (left behind when
// `atEnd` and nothing after can match).
bool SearchLines(const WordFinder& finder, FileMatches& matches, const char* begin, const char* end,
                 bool atEnd, size_t window, int32_t& number) {
  const char* pos = begin;
  if (!finder.enabled()) {
    while (pos < end) {
      const char* next = LineEnd(pos, end);
      if (!TestLine(matches, pos, next, window, begin, ++number)) return false;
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
    if (!TestLine(matches, line, next, window, begin, ++number)) return false;
    pos = next;
  }
  return true;
}

// What a search by blocks reads: its descriptor, the offset of the first byte it reads, and
// whether its bytes can be read again at their offsets. A file read from where its descriptor
// stands learns the last two only at its first long line (most files have none): `known` then.
struct BlockInput {
  int fd = -1;
  uint64_t start = 0;
  bool atOffsets = false;
  bool known = false;

  // For a file whose `read` bytes so far were read from where its descriptor stood.
  void learn(uint64_t read) {
    known = true;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
    const off_t now = ::lseek(fd, 0, SEEK_CUR);
    if (now < 0 || static_cast<uint64_t>(now) < read) return;
    atOffsets = true;
    start = static_cast<uint64_t>(now) - read;
  }
};

// Reads into the block after its `have` bytes with `read`: more bytes, or the end (`atEnd`; a
// read error is kept in `error`). `more`: the read filled what it was given.
template <class Read>
void Fill(Read& read, char* block, size_t capacity, size_t& have, bool& atEnd, bool& more,
          int& error) {
  for (;;) {
    const ssize_t got = read(block + have, capacity - have);
    if (got < 0 && errno == EINTR) continue;
    more = got > 0 && static_cast<size_t>(got) == capacity - have;
    if (got < 0) error = errno;
    if (got <= 0)
      atEnd = true;
    else
      have += static_cast<size_t>(got);
    return;
  }
}

// The long line that fills the whole block (its `have` bytes, at offset `at` of the input, hold
// no line feed): tested window by window as it is read on, its head kept, and kept whole in the
// spool when the input cannot be read again and the sink reads long lines; then reported. Leaves
// in the block what follows its line feed, with `at` its offset. False when the run must stop.
template <class Read>
bool SearchLongLine(SearchState* state, TextSearch& search, Read& read, BlockInput& input,
                    FileMatches& matches, size_t& have, uint64_t& at, bool& atEnd, bool& more,
                    int& error, int32_t& number) {
  if (!input.known) input.learn(at + have);
  ++number;
  LongLineMatch& match = matches.longLine();
  match.begin();
  char* const block = search.block();
  const size_t capacity = search.blockSize();
  char* const head = search.head();
  std::error_code spoolError;
  int spool = -1;
  if (!input.atOffsets && state->sink->readsLongLines()) {
    spool = search.spool(spoolError);
    if (spool >= 0 && ::ftruncate(spool, 0) != 0) spoolError = {errno, std::generic_category()};
  } else if (!input.atOffsets) {
    spoolError = std::make_error_code(std::errc::operation_not_supported);
  }
  const uint64_t lineAt = at;
  uint64_t from = 0;  // the line's byte at block[0]
  size_t kept = 0;    // the bytes at the block's start that the matcher has had
  for (;;) {
    const void* lf = std::memchr(block + kept, '\n', have - kept);
    const size_t bytes = lf ? static_cast<size_t>(static_cast<const char*>(lf) - block) : have;
    const bool last = lf != nullptr || atEnd;
    // The new bytes go to the head and the spool.
    if (from + kept < kLongLineHead) {
      const size_t end = from + bytes < kLongLineHead ? bytes : kLongLineHead - from;
      if (end > kept) std::memcpy(head + from + kept, block + kept, end - kept);
    }
    if (spool >= 0 && !spoolError && bytes > kept) {
      const char* data = block + kept;
      size_t size = bytes - kept;
      uint64_t where = from + kept;
      while (size > 0) {
        const ssize_t put = ::pwrite(spool, data, size, static_cast<off_t>(where));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
          spoolError = {put < 0 ? errno : ENOSPC, std::generic_category()};
          break;
        }
        data += put;
        size -= static_cast<size_t>(put);
        where += static_cast<uint64_t>(put);
      }
    }
    const size_t keep = match.feed(block, bytes, from, last);
    if (last) {
      const size_t used = lf ? bytes + 1 : bytes;
      std::memmove(block, block + used, have - used);
      have -= used;
      at = lineAt + from + used;
      break;
    }
    std::memmove(block, block + bytes - keep, keep);
    from += bytes - keep;
    have = kept = keep;
    if (state->abandoned()) return false;
    Fill(read, block, capacity, have, atEnd, more, error);
  }
  if (!match.matches()) return true;
  std::string_view headText(head, match.textLength() < kLongLineHead
                                      ? static_cast<size_t>(match.textLength())
                                      : kLongLineHead);
  if (input.atOffsets) {
    FileLine line(input.fd);
    line.head = headText;
    line.offset = input.start + lineAt;
    return matches.reportLong(number, line);
  }
  SpooledLine line(spool, spoolError);
  line.head = headText;
  line.offset = input.start + lineAt;
  return matches.reportLong(number, line);
}

// The blocks of a file read by `read` (which fills up to `size` bytes at `to` and returns how
// many, 0 at the end); `lastIsFileEnd`: what is read ends the file. Leaves in `number` the number
// of lines counted (all of them when not `lastIsFileEnd`). A read error is reported.
template <class Read>
bool SearchBlocks(SearchState* state, const char* path, TextSearch& search, Read read,
                  BlockInput input, bool lastIsFileEnd, int32_t& number) {
  FileMatches matches(state, path);
  size_t have = 0;
  uint64_t at = 0;  // where the block's first byte is, from the first byte read
  bool atEnd = false;
  bool more = true;  // the last read filled what it was given: much may follow
  int error = 0;
  while (!atEnd) {
    // A run that must end stops between full blocks; after a short read, which comes at the end
    // of a file, the file is read to its end.
    if (more && state->abandoned()) return false;
    char* block = search.block();
    const size_t capacity = search.blockSize();
    // One read at a time: the lines a pipe gives are searched as they come, not once a block
    // is full.
    Fill(read, block, capacity, have, atEnd, more, error);
    const size_t whole = atEnd ? have : CompleteLinesSize(block, have);
    if (whole == 0 && !atEnd) {
      if (have < capacity) continue;  // the line goes on in what comes next
      // One line fills the whole block: a larger block holds more of it, up to the window.
      if (search.grow(have)) continue;
      if (!SearchLongLine(state, search, read, input, matches, have, at, atEnd, more, error,
                          number))
        return false;
      continue;
    }
    if (!SearchLines(search.finder(), matches, block, block + whole, atEnd && lastIsFileEnd,
                     search.window(), number))
      return false;
    std::memmove(block, block + whole, have - whole);
    have -= whole;
    at += whole;
  }
  // A read cut short because the run was abandoned (a signal closes the pipe read) is no fault
  // of the file.
  if (error != 0 && !state->abandoned())
    state->sink->fileReadFailed(path, {error, std::generic_category()});
  return matches.finish();
}

}  // namespace

bool SearchTextFile(SearchState* state, int fd, const char* path, TextSearch& search) {
  int32_t number = 0;
  BlockInput input;
  input.fd = fd;
  return SearchBlocks(
      state, path, search, [fd](char* to, size_t size) { return ::read(fd, to, size); }, input,
      true, number);
}

bool SearchTextPart(SearchState* state, int fd, uint64_t begin, uint64_t end, bool last,
                    const char* path, TextSearch& search, int32_t& lines) {
  uint64_t at = begin;
  lines = 0;
  BlockInput input;
  input.fd = fd;
  input.start = begin;
  input.atOffsets = input.known = true;
  return SearchBlocks(
      state, path, search,
      [&](char* to, size_t size) -> ssize_t {
        if (at >= end) return 0;
        if (size > end - at) size = static_cast<size_t>(end - at);
        const ssize_t got = ::pread(fd, to, size, static_cast<off_t>(at));
        if (got > 0) at += static_cast<uint64_t>(got);
        return got;
      },
      input, last, lines);
}

bool SearchTextBuffer(SearchState* state, const char* data, size_t size, const char* path,
                      const TextSearch& search) {
  FileMatches matches(state, path);
  int32_t number = 0;
  if (!SearchLines(search.finder(), matches, data, data + size, true, search.window(), number))
    return false;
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
    bool started = false;
    const bool ended = !SearchTreeInPool(&state, q.baseDir.c_str(), threads, started);
    if (started) return EndRun(state, ended);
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
