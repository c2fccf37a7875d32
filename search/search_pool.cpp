// The pool of worker threads of a search run and its reorder window.
#include "search/search_pool.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "search/binary_search.h"
#include "search/file_list.h"
#include "search/printer.h"
#include "search/search_run.h"
#include "search/search_sink.h"

namespace lyr::search {

namespace {

constexpr size_t kChunkSize = 64 * 1024;  // a hand-over buffer of one file's results
constexpr size_t kFirstChunkSize = 8 * 1024;  // the first one of a file
constexpr uint32_t kChunksPerFile = 4;    // buffers a file may fill ahead of the sink
// The reorder window, in files per worker: wide, so that a large file at its head does not hold
// up the workers behind it. What the files ahead of the head hold is bounded by kHeldBudget.
constexpr int kFilesPerThread = 256;
constexpr size_t kHeldBudget = size_t{24} << 20;  // bytes of hand-over buffers in all
constexpr int kListers = 8;               // at most so many threads list directories ahead
// A large file is searched in parts by threads of its own.
constexpr uint64_t kPartSize = uint64_t{4} << 20;    // at least so much per part
constexpr int kMaxParts = 16;
constexpr size_t kPartHeld = size_t{1} << 20;  // the results a part holds ahead of the merge
// How long the caller's thread waits before it looks at the stop token again.
constexpr auto kPollInterval = std::chrono::milliseconds(10);

// The records of a hand-over buffer: a kind byte, an 8-byte value, a 4-byte length, the bytes.
// A kPrinted record holds matching lines as the results text prints them (its value: how many).
enum Record : uint8_t { kFound, kLine, kOffset, kEnded, kPrinted };
constexpr size_t kRecordHead = 1 + 8 + 4;

struct Chunk {
  std::unique_ptr<char[]> data;
  size_t capacity = 0;
  size_t used = 0;
};

enum class Phase : uint8_t { kFree, kClaimed, kFailed, kDone };

// One place of the window: the file at list index `index` (index % window is its place). Its
// worker and the caller's thread meet only here, each slot under its own lock.
struct Slot {
  std::mutex mutex;
  std::condition_variable changed;  // a buffer handed over or had, the file's end
  // Guarded by mutex.
  int32_t index = -1;
  Phase phase = Phase::kFree;
  int error = 0;
  uint32_t published = 0;  // buffers handed over by the worker
  uint32_t consumed = 0;   // buffers the sink has had
  // Set by the claiming worker before it hands anything over.
  const char* path = nullptr;
  Chunk chunks[kChunksPerFile];
};

class Pool {
 public:
  Pool(SearchState* state, int threads)
      : threads_(threads),
        state_(state),
        prepared_(*state),
        window_(threads * kFilesPerThread),
        slots_(new Slot[window_]) {
    for (int i = 0; i < threads; ++i) {
      std::unique_ptr<LinePrinter> printer = state->sink->linePrinter();
      if (!printer) break;
      printers_.push_back(std::move(printer));
    }
  }

  bool run(int threads, const char* directory);

 private:
  class WorkerSink;
  class ListFeed;
  class WalkMessages;
  // What report() did: the file is reported, the run's search of the list ends there, or the
  // list has ended before that file.
  enum class Step : uint8_t { kNext, kEnd, kListEnd };
  void work(std::unique_ptr<LinePrinter> printer);  // a worker, printing lines with `printer`
  void searchFile(Slot& slot, int fd, bool regular, uint64_t size, SearchState& state,
                  WorkerSink& sink, TextSearch& text, char* binaryBlock,
                  const WordFinder& binaryFinder);
  // Waits until list index `index` is inside the window; false when the pool quits.
  bool awaitWindow(int32_t index);
  // Claims the next listed file, waiting for the walk to list it: its list index, or -1 when the
  // list has ended or the pool quits.
  int32_t claim();
  // The caller's side: reports what the file at list index `index` has for the sink, waiting
  // for it (abandon_ set when the run must end at once).
  Step report(int32_t index);
  bool deliver(const Chunk& chunk, const char* path);
  // A worker's: gives `chunk` a buffer of at least `size` bytes for the file at list index
  // `index` (`first`: its first buffer), waiting while the buffers in all are at kHeldBudget
  // unless that file is being reported; false when the pool quits or memory is short.
  bool acquire(Chunk& chunk, size_t size, int32_t index, bool first);
  // Takes back the buffer of a chunk (one the sink has had, on the caller's thread).
  void release(Chunk& chunk);
  void keep(Chunk& chunk);  // the same, under bufferMutex_
  void quit();

  const int threads_;
  SearchState* state_;          // the run's: counts and sink, used on the caller's thread only
  const SearchState prepared_;  // what each worker copies: the query and its prepared tables
  std::vector<std::unique_ptr<LinePrinter>> printers_;  // one per worker, or none
  const int window_;
  std::unique_ptr<Slot[]> slots_;
  // The listed paths, added by the walk while the workers search, in segments that never move:
  // a worker reads path i without a lock once listedCount_ says it is there. Workers claim the
  // listed files in list order (next_). Segment k holds kFirstSegment << k paths, so that a small
  // run makes few of them and a large one few allocations.
  void addPath(std::string_view directory, std::string_view name);
  static constexpr int kFirstSegmentBits = 10;
  static constexpr uint32_t kFirstSegment = uint32_t{1} << kFirstSegmentBits;
  // Segment and place of path `index`: index + kFirstSegment has its top bit at kFirstSegmentBits
  // + segment.
  static std::pair<int, uint32_t> segmentOf(int32_t index) {
    const uint32_t n = static_cast<uint32_t>(index) + kFirstSegment;
    const int segment = std::bit_width(n) - 1 - kFirstSegmentBits;
    return {segment, n - (kFirstSegment << segment)};
  }
  const std::string& listedPath(int32_t index) const {
    const auto [segment, at] = segmentOf(index);
    return segments_[segment][at];
  }
  std::unique_ptr<std::string[]> segments_[32 - kFirstSegmentBits];
  std::atomic<int32_t> listedCount_{0};
  std::atomic<bool> listDone_{false};
  std::mutex listMutex_;
  std::condition_variable listChanged_;  // paths listed, the list's end, the pool quits
  std::atomic<int> listWaiters_{0};
  // The caller's thread only.
  int32_t rangeShown_ = -1;  // the progress range last set
  bool headShown_ = false;   // the file at `head` has had its "Processing" status
  int position_ = 0;         // the progress position
  std::atomic<bool> abandon_{false};  // the run must end at once (the walk reads it)
  StopToken quit_;           // what the workers' searches honour
  std::atomic<bool> quitting_{false};
  std::atomic<int32_t> next_{0};  // the next list index to claim
  std::atomic<int32_t> head_{0};  // the list index being reported
  std::mutex windowMutex_;
  std::condition_variable windowChanged_;  // head_ moved on
  std::atomic<int> windowWaiters_{0};      // workers waiting for it
  std::mutex bufferMutex_;
  std::condition_variable bufferChanged_;  // a buffer taken back, head_ moved on, the pool quits
  std::atomic<int> bufferWaiters_{0};      // workers waiting for a buffer
  // Guarded by bufferMutex_: buffers for another file, and the bytes of every buffer that exists
  // (the spare ones included).
  std::vector<std::unique_ptr<char[]>> spareFirst_, spare_;
  size_t held_ = 0;
};

// A worker's sink: the events of its file as records in the slot's hand-over buffers.
class Pool::WorkerSink : public SearchSink {
 public:
  // `printer`: how the sink prints lines, or null when it takes them unprinted.
  WorkerSink(Pool& pool, std::unique_ptr<LinePrinter> printer)
      : pool_(pool), printer_(std::move(printer)) {}
  void start(Slot& slot) {
    slot_ = &slot;
    slot.chunks[0].used = 0;
    open_ = nullptr;
  }
  bool fileFound(std::string_view) override { return put(kFound, 0, {}); }
  bool lineMatched(int32_t number, std::string_view text) override {
    if (printer_) return print(number, text);
    return put(kLine, static_cast<uint64_t>(number), text);
  }
  bool offsetMatched(uint64_t offset) override { return put(kOffset, offset, {}); }
  bool fileEnded(std::string_view, int32_t count, MatchUnit unit) override {
    const uint64_t occurrences = unit == MatchUnit::kLines ? 0 : uint64_t{1} << 32;
    return put(kEnded, occurrences | static_cast<uint32_t>(count), {});
  }

 private:
  // Only this worker changes its slot's `published`, so it reads it without the lock.
  // Hands the full buffer over and waits until the next one has been had by the sink.
  bool next() {
    Slot& s = *slot_;
    std::unique_lock<std::mutex> lock(s.mutex);
    ++s.published;
    s.changed.notify_one();
    s.changed.wait(
        lock, [&] { return pool_.quitting_.load() || s.published - s.consumed < kChunksPerFile; });
    if (pool_.quitting_.load()) return false;
    s.chunks[s.published % kChunksPerFile].used = 0;
    return true;
  }

  // Adds the line as the sink prints it to the open kPrinted record of the buffer, or to a new
  // one.
  bool print(int32_t number, std::string_view text) {
    line_.clear();
    printer_->print(slot_->path, number, text, line_);
    const size_t size = line_.size();
    Chunk* c = &slot_->chunks[slot_->published % kChunksPerFile];
    if (!open_ || c->capacity - c->used < size) {
      if (!put(kPrinted, 0, {})) return false;
      c = &slot_->chunks[slot_->published % kChunksPerFile];
      open_ = c->data.get() + c->used - kRecordHead;
      if (c->capacity - c->used < size) {
        open_ = nullptr;  // a line larger than what is left of a buffer: a record of its own
        return put(kPrinted, 1, line_);
      }
    }
    std::memcpy(c->data.get() + c->used, line_.data(), size);
    c->used += size;
    uint64_t count;
    uint32_t length;
    std::memcpy(&count, open_ + 1, 8);
    std::memcpy(&length, open_ + 9, 4);
    ++count;
    length += static_cast<uint32_t>(size);
    std::memcpy(open_ + 1, &count, 8);
    std::memcpy(open_ + 9, &length, 4);
    return true;
  }

  bool put(Record kind, uint64_t value, std::string_view text) {
    open_ = nullptr;
    const size_t size = kRecordHead + text.size();
    Chunk* c = &slot_->chunks[slot_->published % kChunksPerFile];
    if (c->capacity - c->used < size) {
      if (c->used > 0) {
        if (!next()) return false;
        c = &slot_->chunks[slot_->published % kChunksPerFile];
      }
      if (c->capacity < size && !pool_.acquire(*c, size, slot_->index, slot_->published == 0))
        return false;
    }
    char* at = c->data.get() + c->used;
    const uint32_t length = static_cast<uint32_t>(text.size());
    at[0] = static_cast<char>(kind);
    std::memcpy(at + 1, &value, 8);
    std::memcpy(at + 9, &length, 4);
    if (length > 0) std::memcpy(at + kRecordHead, text.data(), length);
    c->used += size;
    return true;
  }

  Pool& pool_;
  const std::unique_ptr<LinePrinter> printer_;
  std::string line_;      // a printed line
  char* open_ = nullptr;  // the kPrinted record lines are added to, in the current buffer
  Slot* slot_ = nullptr;
};

void Pool::quit() {
  quitting_.store(true);
  quit_.abandon();
  {
    std::lock_guard<std::mutex> lock(windowMutex_);
    windowChanged_.notify_all();
  }
  {
    std::lock_guard<std::mutex> lock(bufferMutex_);
    bufferChanged_.notify_all();
  }
  {
    std::lock_guard<std::mutex> lock(listMutex_);
    listChanged_.notify_all();
  }
  for (int i = 0; i < window_; ++i) {
    std::lock_guard<std::mutex> lock(slots_[i].mutex);
    slots_[i].changed.notify_all();
  }
}

bool Pool::acquire(Chunk& chunk, size_t size, int32_t index, bool first) {
  // Most files have few results: their first buffer is small. A line larger than a buffer gets
  // a buffer of its own size.
  const size_t capacity = std::max(size, first ? kFirstChunkSize : kChunkSize);
  std::unique_lock<std::mutex> lock(bufferMutex_);
  if (chunk.data) keep(chunk);  // too small for the line
  std::vector<std::unique_ptr<char[]>>* spare =
      capacity == kFirstChunkSize ? &spareFirst_ : capacity == kChunkSize ? &spare_ : nullptr;
  // Counted before the test, as in awaitWindow: the caller's thread moves head_, then looks.
  ++bufferWaiters_;
  bufferChanged_.wait(lock, [&] {
    if (quitting_.load() || (spare && !spare->empty())) return true;
    // Spare buffers of the other size make room first.
    for (auto* other : {&spareFirst_, &spare_}) {
      const size_t size = other == &spare_ ? kChunkSize : kFirstChunkSize;
      while (held_ + capacity > kHeldBudget && other != spare && !other->empty()) {
        other->pop_back();
        held_ -= size;
      }
    }
    return held_ + capacity <= kHeldBudget || index == head_.load();
  });
  --bufferWaiters_;
  if (quitting_.load()) return false;
  if (spare && !spare->empty()) {
    chunk.data = std::move(spare->back());
    spare->pop_back();
  } else {
    chunk.data.reset(new (std::nothrow) char[capacity]);
    if (!chunk.data) return false;
    held_ += capacity;
  }
  chunk.capacity = capacity;
  chunk.used = 0;
  return true;
}

void Pool::keep(Chunk& chunk) {
  if (chunk.capacity == kChunkSize) {
    spare_.push_back(std::move(chunk.data));
  } else if (chunk.capacity == kFirstChunkSize) {
    spareFirst_.push_back(std::move(chunk.data));
  } else {
    held_ -= chunk.capacity;
    chunk.data.reset();
  }
  chunk.capacity = 0;
  chunk.used = 0;
}

void Pool::release(Chunk& chunk) {
  std::lock_guard<std::mutex> lock(bufferMutex_);
  keep(chunk);
  if (bufferWaiters_.load() > 0) bufferChanged_.notify_all();
}

bool Pool::awaitWindow(int32_t index) {
  if (index < head_.load() + window_) return true;
  std::unique_lock<std::mutex> lock(windowMutex_);
  // Counted before the test, so that the caller's thread, which moves head_ first and then
  // looks at the count, either sees this worker waiting or is seen to have moved.
  ++windowWaiters_;
  windowChanged_.wait(lock, [&] { return quitting_.load() || index < head_.load() + window_; });
  --windowWaiters_;
  return !quitting_.load();
}

// Paths are announced to waiting workers in batches, so that the walk seldom wakes a thread.
constexpr int32_t kListBatch = 16;

void Pool::addPath(std::string_view directory, std::string_view name) {
  const int32_t n = listedCount_.load(std::memory_order_relaxed);
  const auto [k, at] = segmentOf(n);
  std::unique_ptr<std::string[]>& segment = segments_[k];
  if (!segment) segment.reset(new std::string[kFirstSegment << k]);
  std::string& path = segment[at];
  path.reserve(directory.size() + name.size());
  path.append(directory).append(name);
  listedCount_.store(n + 1, std::memory_order_release);
  // A waiter counts itself under the lock before it looks at the count (see claim).
  if ((n + 1) % kListBatch == 0 && listWaiters_.load() > 0) {
    std::lock_guard<std::mutex> lock(listMutex_);
    listChanged_.notify_one();
  }
}

int32_t Pool::claim() {
  for (;;) {
    int32_t index = next_.load();
    const int32_t listed = listedCount_.load(std::memory_order_acquire);
    if (index < listed) {
      if (!next_.compare_exchange_weak(index, index + 1)) continue;
      // Files are announced a batch at a time: a worker that is woken wakes the next one while
      // files are left, so the walk wakes one thread per batch.
      if (index + 1 < listed && listWaiters_.load() > 0) {
        std::lock_guard<std::mutex> lock(listMutex_);
        listChanged_.notify_one();
      }
      return index;
    }
    if (quitting_.load()) return -1;
    if (listDone_.load()) {
      if (index >= listedCount_.load()) return -1;
      continue;
    }
    std::unique_lock<std::mutex> lock(listMutex_);
    ++listWaiters_;
    listChanged_.wait(lock, [&] {
      return quitting_.load() || listDone_.load() ||
             next_.load() < listedCount_.load(std::memory_order_acquire);
    });
    --listWaiters_;
  }
}

// The matching lines of one part of a large file (number within the part, text), held for the
// worker that merges the parts: at most kPartHeld bytes of them ahead of the merge.
class PartSink : public SearchSink {
 public:
  bool lineMatched(int32_t number, std::string_view text) override {
    const uint32_t length = static_cast<uint32_t>(text.size());
    local_.append(reinterpret_cast<const char*>(&number), 4);
    local_.append(reinterpret_cast<const char*>(&length), 4);
    local_.append(text);
    return local_.size() < kChunkSize || flush();
  }
  // The part has been searched (`whole`: to its end), with `lines` lines.
  void end(bool whole, int32_t lines) {
    flush();
    std::lock_guard<std::mutex> lock(mutex_);
    whole_ = whole;
    lines_ = lines;
    done_ = true;
    changed_.notify_all();
  }
  // The merge's side: waits for results or the part's end; false once the part has ended and
  // every result has been taken. What comes is swapped into `into`.
  bool take(std::string& into) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return done_ || !held_.empty(); });
    into.clear();
    into.swap(held_);
    changed_.notify_all();
    return !into.empty() || !done_;
  }
  void cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
    changed_.notify_all();
  }
  bool whole() const { return whole_; }  // after take() returned false
  int32_t lines() const { return lines_; }

 private:
  bool flush() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return cancelled_ || held_.size() < kPartHeld; });
    if (cancelled_) return false;
    held_.append(local_);
    local_.clear();
    changed_.notify_all();
    return true;
  }

  std::string local_;  // the part's thread only
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string held_;  // guarded by mutex_, as the rest
  bool done_ = false, whole_ = false, cancelled_ = false;
  int32_t lines_ = 0;
};

// Where the line after byte `at` of the file begins (`size` when no line feed follows).
uint64_t NextLineStart(int fd, uint64_t at, uint64_t size) {
  char buffer[4096];
  while (at < size) {
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return size;
    const void* lf = std::memchr(buffer, '\n', static_cast<size_t>(got));
    if (lf) return at + static_cast<uint64_t>(static_cast<const char*>(lf) - buffer) + 1;
    at += static_cast<uint64_t>(got);
  }
  return size;
}

}  // namespace

bool SearchTextFileInParts(SearchState* state, int fd, const char* path, uint64_t size,
                           int threads, const StopToken* stop) {
  SearchSink& sink = *state->sink;
  const int parts = static_cast<int>(std::max<uint64_t>(
      1, std::min<uint64_t>({static_cast<uint64_t>(threads), size / kPartSize, kMaxParts})));
  // Each part read at its offsets into its own buffer.
  std::vector<uint64_t> bounds(static_cast<size_t>(parts) + 1, size);
  bounds[0] = 0;
  for (int k = 1; k < parts; ++k)
    bounds[k] = std::max(bounds[k - 1], NextLineStart(fd, size / parts * k, size));
  std::vector<PartSink> sinks(static_cast<size_t>(parts));
  std::vector<std::thread> searchers;
  searchers.reserve(static_cast<size_t>(parts));
  const SearchState prepared = *state;  // what the parts copy, while the counts below change
  for (int k = 0; k < parts; ++k) {
    searchers.emplace_back([&, k] {
      SearchState part = prepared;
      part.sink = &sinks[k];
      part.stop = stop;
      part.listFile = nullptr;
      TextSearch text;
      int32_t lines = 0;
      const bool last = k == parts - 1;
      const bool whole = text.prepare(&part) && SearchTextPart(&part, fd, bounds[k],
                                                               bounds[k + 1], last, path, text,
                                                               lines);
      sinks[k].end(whole, lines);
    });
  }
  // The parts' lines in file order, numbered in the whole file, as one search of it reports them.
  int32_t before = 0;  // the lines of the parts before
  int32_t count = 0;
  bool go = true;
  std::string held;
  for (int k = 0; k < parts && go; ++k) {
    while (go && sinks[k].take(held)) {
      for (size_t at = 0; go && at < held.size();) {
        int32_t number;
        uint32_t length;
        std::memcpy(&number, held.data() + at, 4);
        std::memcpy(&length, held.data() + at + 4, 4);
        const std::string_view text(held.data() + at + 8, length);
        at += 8 + length;
        if (count++ == 0) {
          ++state->matchFileCount;
          go = sink.fileFound(path);
        }
        ++state->matchCount;
        go = go && sink.lineMatched(before + number, text);
      }
    }
    // A part that ended early (a read error) ends the file there.
    if (!sinks[k].whole()) break;
    before += sinks[k].lines();
  }
  for (PartSink& part : sinks) part.cancel();
  for (std::thread& searcher : searchers) searcher.join();
  if (!go) return false;
  return count == 0 || sink.fileEnded(path, count, MatchUnit::kLines);
}

namespace {

void Pool::searchFile(Slot& slot, int fd, bool regular, uint64_t size, SearchState& state,
                      WorkerSink& sink, TextSearch& text, char* binaryBlock,
                      const WordFinder& binaryFinder) {
  sink.start(slot);
  // A search that ends early (the pool quits) leaves what it found; nothing reports it.
  if (regular && (state.query.flags & kBinary) != 0)
    SearchBinaryFile(&state, fd, slot.path, binaryBlock, &binaryFinder);
  else if (regular && threads_ > 1 && size >= kSplitFrom)
    SearchTextFileInParts(&state, fd, slot.path, size, threads_, &quit_);
  else if (regular)
    SearchTextFile(&state, fd, slot.path, text);
}

void Pool::work(std::unique_ptr<LinePrinter> printer) {
  // The worker's own copy of the prepared state; its results go to its sink.
  SearchState state = prepared_;
  WorkerSink sink(*this, std::move(printer));
  state.sink = &sink;
  state.stop = &quit_;
  state.listFile = nullptr;
  const bool binary = (state.query.flags & kBinary) != 0;
  TextSearch text;
  WordFinder binaryFinder;
  std::unique_ptr<char[]> binaryBlock;
  bool ready;
  if (binary) {
    binaryFinder.prepareBytes(&state);
    binaryBlock.reset(new (std::nothrow) char[kBinaryBlockSize]);
    ready = binaryBlock != nullptr;
  } else {
    ready = text.prepare(&state);
  }
  for (;;) {
    const int32_t index = claim();
    if (index < 0 || !awaitWindow(index)) return;
    const char* path = listedPath(index).c_str();
    Slot& slot = slots_[index % window_];
    {
      std::lock_guard<std::mutex> lock(slot.mutex);
      slot.index = index;
      slot.phase = Phase::kClaimed;
      slot.published = slot.consumed = 0;
      slot.path = path;
    }
    bool regular = false;
    uint64_t size = 0;
    const int fd = ready ? OpenListed(slot.path, regular, &size) : -1;
    const int error = ready ? errno : ENOMEM;
    if (fd >= 0) {
      searchFile(slot, fd, regular, size, state, sink, text, binaryBlock.get(), binaryFinder);
      ::close(fd);
    }
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (fd < 0) {
      slot.phase = Phase::kFailed;
      slot.error = error;
    } else {
      // The last buffer and the end of the file are handed over together.
      if (slot.chunks[slot.published % kChunksPerFile].used > 0) ++slot.published;
      slot.phase = Phase::kDone;
    }
    slot.changed.notify_one();
  }
}

bool Pool::deliver(const Chunk& chunk, const char* path) {
  SearchSink& sink = *state_->sink;
  const char* at = chunk.data.get();
  const char* end = at + chunk.used;
  while (at < end) {
    const Record kind = static_cast<Record>(at[0]);
    uint64_t value;
    uint32_t length;
    std::memcpy(&value, at + 1, 8);
    std::memcpy(&length, at + 9, 4);
    const std::string_view text(at + kRecordHead, length);
    at += kRecordHead + length;
    bool go = true;
    switch (kind) {
      case kFound:
        ++state_->matchFileCount;
        go = sink.fileFound(path);
        break;
      case kLine:
        ++state_->matchCount;
        go = sink.lineMatched(static_cast<int32_t>(value), text);
        break;
      case kOffset:
        ++state_->matchCount;
        go = sink.offsetMatched(value);
        break;
      case kPrinted:
        state_->matchCount += static_cast<int32_t>(value);
        go = sink.printedLines(text, static_cast<int32_t>(value));
        break;
      case kEnded:
        go = sink.fileEnded(path, static_cast<int32_t>(static_cast<uint32_t>(value)),
                            (value >> 32) != 0 ? MatchUnit::kOccurrences : MatchUnit::kLines);
        break;
    }
    if (!go) return false;
  }
  return true;
}

Pool::Step Pool::report(int32_t index) {
  const StopToken* stop = state_->stop;
  Slot& slot = slots_[index % window_];
  std::unique_lock<std::mutex> lock(slot.mutex);
  // Waits until the file has a buffer for the sink or an end, looking at the stop token now and
  // then: kNext when it has, kEnd when abandoned, kListEnd when the list ended before it.
  const auto await = [&] {
    while (!(slot.index == index && (slot.consumed < slot.published || slot.phase == Phase::kDone ||
                                     slot.phase == Phase::kFailed))) {
      if (listDone_.load() && index >= listedCount_.load()) return Step::kListEnd;
      if (stop && stop->abandoned()) {
        abandon_ = true;
        return Step::kEnd;
      }
      slot.changed.wait_for(lock, kPollInterval);
    }
    return Step::kNext;
  };
  if (const Step step = await(); step != Step::kNext) return step;
  if (slot.phase == Phase::kFailed) {
    const int error = slot.error;
    lock.unlock();
    if (!SkipUnopened(*state_, slot.path, error)) return Step::kEnd;
    lock.lock();
  } else {
    for (;;) {
      if (const Step step = await(); step != Step::kNext) return step;
      const bool last = slot.consumed == slot.published;  // done, every buffer had
      const Chunk* chunk = last ? nullptr : &slot.chunks[slot.consumed % kChunksPerFile];
      lock.unlock();
      if (!headShown_) state_->sink->fileStarted(slot.path, ++position_);
      headShown_ = true;
      const bool go = !chunk || deliver(*chunk, slot.path);
      // The worker does not touch a buffer handed over until it sees it had.
      if (chunk) release(slot.chunks[slot.consumed % kChunksPerFile]);
      lock.lock();
      if (last) break;
      ++slot.consumed;
      slot.changed.notify_one();
      if (!go) {
        abandon_ = true;
        return Step::kEnd;
      }
    }
  }
  headShown_ = false;
  slot.phase = Phase::kFree;
  lock.unlock();
  head_.store(index + 1);
  if (windowWaiters_.load() > 0) {
    std::lock_guard<std::mutex> window(windowMutex_);
    windowChanged_.notify_all();
  }
  if (bufferWaiters_.load() > 0) {
    std::lock_guard<std::mutex> buffers(bufferMutex_);
    bufferChanged_.notify_all();
  }
  if (stop && stop->value() == kAbandon) {
    abandon_ = true;
    return Step::kEnd;
  }
  return Step::kNext;
}

// The walk's side of the pool: each listed path goes to the workers.
class Pool::ListFeed : public ListedPathSink {
 public:
  explicit ListFeed(Pool& pool) : pool_(pool) {}
  bool listed(std::string_view directory, std::string_view name) override {
    pool_.addPath(directory, name);
    ++listed_;
    return !pool_.abandon_.load();
  }
  int32_t count() const { return listed_; }

 private:
  Pool& pool_;
  int32_t listed_ = 0;
};

// What the walk, on a thread of its own, has to say to the run's sink: kept until the caller's
// thread passes it on.
class Pool::WalkMessages : public SearchSink {
 public:
  bool lineMatched(int32_t, std::string_view) override { return true; }
  void directoryFailed(std::string_view path, std::error_code reason) override {
    std::lock_guard<std::mutex> lock(mutex_);
    held_.push_back({std::string(path), {}, reason});
    waiting_.store(true);
  }
  void linkSkipped(std::string_view path) override {
    std::lock_guard<std::mutex> lock(mutex_);
    held_.push_back({std::string(path), {}, {}, true});
    waiting_.store(true);
  }
  void pathTooLong(std::string_view directory, std::string_view name) override {
    std::lock_guard<std::mutex> lock(mutex_);
    held_.push_back({std::string(directory), std::string(name), {}});
    waiting_.store(true);
  }
  // On the caller's thread.
  void passOn(SearchSink& sink) {
    if (!waiting_.load()) return;
    std::vector<Message> messages;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      messages.swap(held_);
      waiting_.store(false);
    }
    for (const Message& m : messages) {
      if (m.link)
        sink.linkSkipped(m.directory);
      else if (m.name.empty())
        sink.directoryFailed(m.directory, m.reason);
      else
        sink.pathTooLong(m.directory, m.name);
    }
  }

 private:
  struct Message {
    std::string directory, name;  // a failed directory or a link (no name), or a path too long
    std::error_code reason;       // a failed directory's; none for a path too long
    bool link = false;            // a link not followed out of the base directory (its path)
  };
  std::mutex mutex_;
  std::vector<Message> held_;
  std::atomic<bool> waiting_{false};
};

bool Pool::run(int threads, const char* directory) {
  std::vector<std::thread> workers;
  workers.reserve(static_cast<size_t>(threads));
  for (int i = 0; i < threads; ++i) {
    std::unique_ptr<LinePrinter> printer =
        static_cast<size_t>(i) < printers_.size() ? std::move(printers_[static_cast<size_t>(i)])
                                                  : nullptr;
    workers.emplace_back([this, p = std::move(printer)]() mutable { work(std::move(p)); });
  }
  // The walk lists on a thread of its own (its listings read ahead by helpers), so that this
  // thread only reports: the workers claim the paths as they come.
  ListFeed feed(*this);
  WalkMessages messages;
  SearchState walkState = prepared_;
  walkState.sink = &messages;
  std::thread walker([&] {
    BuildFileList(&walkState, directory, feed, std::min(threads, kListers));
    std::lock_guard<std::mutex> lock(listMutex_);
    listDone_.store(true);
    listChanged_.notify_all();
    // The caller's thread may wait at the place of the file after the last.
    Slot& next = slots_[listedCount_.load() % window_];
    std::lock_guard<std::mutex> slot(next.mutex);
    next.changed.notify_all();
  });
  SearchSink& sink = *state_->sink;
  const StopToken* stop = state_->stop;
  for (int32_t index = 0;; ++index) {
    messages.passOn(sink);
    if (abandon_.load() || (stop && stop->value() != kGoOn)) break;
    // The progress range grows with the list.
    const int32_t listed = listedCount_.load();
    if (listed > index && listed != rangeShown_ &&
        (listed - rangeShown_ >= kListBatch || listDone_.load())) {
      rangeShown_ = listed;
      sink.filesListed(listed, false);
    }
    if (report(index) != Step::kNext) break;
  }
  // The user's Stop and Cancel wait for the list, so that the end text counts all of it; a
  // window that closes does not. The workers are not needed any more.
  quit();
  walker.join();
  messages.passOn(sink);
  state_->fileCount = feed.count();
  state_->skippedLinks = walkState.skippedLinks;
  if (stop && stop->abandoned()) abandon_ = true;
  if (!abandon_.load()) sink.filesListed(state_->fileCount, true);
  for (std::thread& worker : workers) worker.join();
  return !abandon_.load();
}

}  // namespace

bool SearchTreeInPool(SearchState* state, const char* directory, int threads) {
  Pool pool(state, threads);
  return pool.run(threads, directory);
}

}  // namespace lyr::search
