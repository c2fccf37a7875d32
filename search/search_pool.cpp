// The pool of worker threads of a search run and its reorder window.
#include "search/search_pool.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "search/binary_search.h"
#include "search/file_list.h"
#include "search/search_run.h"

namespace lyr::search {

namespace {

constexpr size_t kChunkSize = 64 * 1024;  // a hand-over buffer of one file's results
constexpr uint32_t kChunksPerFile = 4;    // buffers a file may fill ahead of the sink
constexpr int kFilesPerThread = 4;        // the reorder window, in files per worker
// How long the caller's thread waits before it looks at the stop token again.
constexpr auto kPollInterval = std::chrono::milliseconds(10);

// The records of a hand-over buffer: a kind byte, an 8-byte value, a 4-byte length, the bytes.
enum Record : uint8_t { kFound, kLine, kOffset, kEnded };
constexpr size_t kRecordHead = 1 + 8 + 4;

struct Chunk {
  std::unique_ptr<char[]> data;
  size_t capacity = 0;
  size_t used = 0;
};

enum class Phase : uint8_t { kFree, kClaimed, kOpened, kFailed, kDone, kMissing };

// One place of the window: the file at list index `index` (index % window == place).
struct Slot {
  // Guarded by Pool::mutex: phase, error, published, consumed.
  Phase phase = Phase::kFree;
  int error = 0;
  uint32_t published = 0;  // buffers handed over by the worker
  uint32_t consumed = 0;   // buffers the sink has had
  // Written by the claiming worker before it sets kOpened or kFailed; read by the caller after.
  char path[kListedPathSize] = {};
  Chunk chunks[kChunksPerFile];
};

class Pool {
 public:
  Pool(SearchState* state, int threads)
      : state_(state),
        prepared_(*state),
        window_(threads * kFilesPerThread),
        slots_(new Slot[window_]) {}

  bool run(int threads);

 private:
  class WorkerSink;
  void work();
  void searchFile(Slot& slot, int fd, bool regular, SearchState& state, WorkerSink& sink,
                  TextSearch& text, char* binaryBlock, const WordFinder& binaryFinder);
  // The caller's side: reports the file at list index `index`; false when the search of the
  // list ends there (`abandon` set when the run must end at once).
  bool report(int32_t index, int& position, bool& abandon);
  bool deliver(const Chunk& chunk, const char* path);
  void quit() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quitting_ = true;
    }
    quit_.abandon();
    changed_.notify_all();
  }

  SearchState* state_;          // the run's: counts and sink, used on the caller's thread only
  const SearchState prepared_;  // what each worker copies: the query and its prepared tables
  const int window_;
  std::unique_ptr<Slot[]> slots_;
  StopToken quit_;  // what the workers' searches honour
  std::mutex mutex_;
  std::condition_variable changed_;  // any change of a slot, of next_ or of head_
  // Guarded by mutex_: the next list index to claim, the index being reported, the end.
  int32_t next_ = 0;
  int32_t head_ = 0;
  bool quitting_ = false;
};

// A worker's sink: the events of its file as records in the slot's hand-over buffers.
class Pool::WorkerSink : public SearchSink {
 public:
  explicit WorkerSink(Pool& pool) : pool_(pool) {}
  void start(Slot& slot) {
    slot_ = &slot;
    slot.chunks[0].used = 0;
  }
  // Hands the buffer being written over at the end of the file, if it holds anything.
  void finish() {
    if (slot_->chunks[slot_->published % kChunksPerFile].used > 0) publish();
  }

  bool fileFound(std::string_view) override { return put(kFound, 0, {}); }
  bool lineMatched(int32_t number, std::string_view text) override {
    return put(kLine, static_cast<uint64_t>(number), text);
  }
  bool offsetMatched(uint64_t offset) override { return put(kOffset, offset, {}); }
  bool fileEnded(std::string_view, int32_t count, MatchUnit unit) override {
    const uint64_t occurrences = unit == MatchUnit::kLines ? 0 : uint64_t{1} << 32;
    return put(kEnded, occurrences | static_cast<uint32_t>(count), {});
  }

 private:
  // Only this worker changes its slot's `published`, so it reads it without the lock.
  void publish() {
    std::lock_guard<std::mutex> lock(pool_.mutex_);
    ++slot_->published;
    pool_.changed_.notify_all();
  }
  // Hands the full buffer over and waits until the next one has been had by the sink.
  bool next() {
    Slot& s = *slot_;
    std::unique_lock<std::mutex> lock(pool_.mutex_);
    ++s.published;
    pool_.changed_.notify_all();
    pool_.changed_.wait(
        lock, [&] { return pool_.quitting_ || s.published - s.consumed < kChunksPerFile; });
    if (pool_.quitting_) return false;
    s.chunks[s.published % kChunksPerFile].used = 0;
    return true;
  }

  bool put(Record kind, uint64_t value, std::string_view text) {
    const size_t size = kRecordHead + text.size();
    Chunk* c = &slot_->chunks[slot_->published % kChunksPerFile];
    if (c->capacity - c->used < size) {
      if (c->used > 0) {
        if (!next()) return false;
        c = &slot_->chunks[slot_->published % kChunksPerFile];
      }
      if (c->capacity < size) {
        // A line larger than a buffer gets a buffer of its own size.
        const size_t capacity = size > kChunkSize ? size : kChunkSize;
        c->data.reset(new (std::nothrow) char[capacity]);
        c->capacity = c->data ? capacity : 0;
        if (!c->data) return false;
      }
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
  Slot* slot_ = nullptr;
};

void Pool::searchFile(Slot& slot, int fd, bool regular, SearchState& state, WorkerSink& sink,
                      TextSearch& text, char* binaryBlock, const WordFinder& binaryFinder) {
  sink.start(slot);
  // A search that ends early (the pool quits) leaves what it found; nothing reports it.
  if (regular && (state.query.flags & kBinary) != 0)
    SearchBinaryFile(&state, fd, slot.path, binaryBlock, &binaryFinder);
  else if (regular)
    SearchTextFile(&state, fd, slot.path, text);
  sink.finish();
}

void Pool::work() {
  // The worker's own copy of the prepared state; its results go to its sink.
  SearchState state = prepared_;
  WorkerSink sink(*this);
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

  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(
        lock, [&] { return quitting_ || next_ >= state_->fileCount || next_ < head_ + window_; });
    if (quitting_ || next_ >= state_->fileCount) return;
    const int32_t index = next_++;
    Slot& slot = slots_[index % window_];
    slot.published = slot.consumed = 0;
    if (!ready || !ReadListedPath(state_->listFile, slot.path, sizeof slot.path)) {
      slot.phase = Phase::kMissing;
      changed_.notify_all();
      continue;
    }
    slot.phase = Phase::kClaimed;
    lock.unlock();

    bool regular = false;
    const int fd = OpenListed(slot.path, regular);
    const int error = errno;
    lock.lock();
    slot.phase = fd < 0 ? Phase::kFailed : Phase::kOpened;
    slot.error = error;
    changed_.notify_all();
    if (fd < 0) continue;
    lock.unlock();

    searchFile(slot, fd, regular, state, sink, text, binaryBlock.get(), binaryFinder);
    ::close(fd);
    lock.lock();
    slot.phase = Phase::kDone;
    changed_.notify_all();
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
      case kEnded:
        go = sink.fileEnded(path, static_cast<int32_t>(static_cast<uint32_t>(value)),
                            (value >> 32) != 0 ? MatchUnit::kOccurrences : MatchUnit::kLines);
        break;
    }
    if (!go) return false;
  }
  return true;
}

bool Pool::report(int32_t index, int& position, bool& abandon) {
  const StopToken* stop = state_->stop;
  Slot& slot = slots_[index % window_];
  std::unique_lock<std::mutex> lock(mutex_);
  // Waits until `ready` holds, looking at the stop token now and then; false when abandoned.
  auto await = [&](auto ready) {
    while (!ready()) {
      if (stop && stop->abandoned()) return false;
      changed_.wait_for(lock, kPollInterval);
    }
    return true;
  };
  const auto claimed = [&] { return head_ == index && next_ > index; };
  const auto opened = [&] { return slot.phase != Phase::kFree && slot.phase != Phase::kClaimed; };
  if (!await([&] { return claimed() && opened(); })) {
    abandon = true;
    return false;
  }
  if (slot.phase == Phase::kMissing) return false;
  const bool failed = slot.phase == Phase::kFailed;
  const int error = slot.error;
  lock.unlock();
  if (failed) {
    if (!SkipUnopened(*state_->sink, slot.path, error)) return false;
  } else {
    ShowProcessing(*state_->sink, slot.path, ++position);
    lock.lock();
    for (;;) {
      if (!await([&] { return slot.consumed < slot.published || slot.phase == Phase::kDone; })) {
        abandon = true;
        return false;
      }
      if (slot.consumed == slot.published) break;  // done, and every buffer had
      const Chunk& chunk = slot.chunks[slot.consumed % kChunksPerFile];
      lock.unlock();
      const bool go = deliver(chunk, slot.path);
      lock.lock();
      ++slot.consumed;
      changed_.notify_all();
      if (!go) {
        abandon = true;
        return false;
      }
    }
    lock.unlock();
  }
  lock.lock();
  slot.phase = Phase::kFree;
  ++head_;
  changed_.notify_all();
  lock.unlock();
  if (stop && stop->value() == kAbandon) {
    abandon = true;
    return false;
  }
  return true;
}

bool Pool::run(int threads) {
  std::vector<std::thread> workers;
  workers.reserve(static_cast<size_t>(threads));
  for (int i = 0; i < threads; ++i) workers.emplace_back([this] { work(); });
  bool abandon = false;
  int position = 0;
  for (int32_t index = 0; index < state_->fileCount; ++index) {
    if (state_->stop && state_->stop->value() != kGoOn) break;
    if (!report(index, position, abandon)) break;
  }
  // Cancel means signal, then join.
  quit();
  for (std::thread& worker : workers) worker.join();
  return !abandon;
}

}  // namespace

bool SearchListInPool(SearchState* state, int threads) {
  Pool pool(state, threads);
  return pool.run(threads);
}

}  // namespace lyr::search
