// The pool of worker threads of a search run: the walk lists, the workers search, and the
// ordered delivery hands their results to the run's sink in list order.
#include "search/search_pool.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/ordered_delivery.h"
#include "search/binary_search.h"
#include "search/file_list.h"
#include "search/long_line.h"
#include "search/printer.h"
#include "search/search_run.h"
#include "search/search_sink.h"

namespace lyr::search {

namespace {

// A file's results are handed over in pieces of about this size as it is searched; what is left
// at its end goes with the end.
constexpr size_t kPieceSize = 64 * 1024;
// The reorder window, in files per worker: wide, so that a large file at its head does not hold
// up the workers behind it (a file in the window costs its path and a few words). What the files
// after the head hold is bounded by kHeldBudget, what the head holds beyond that by kHeadHeld.
constexpr size_t kFilesPerThread = 1024;
constexpr size_t kMaxWindow = size_t{1} << 16;
constexpr size_t kHeldBudget = size_t{24} << 20;
constexpr size_t kHeadHeld = 4 * kPieceSize;
// The caller's thread is woken for searched files once they weigh so much (the bytes read and
// their results, and kFileWeight each), or sooner when anything waits for it: a wake-up for each
// file would cost it more than a small file's search costs a worker.
constexpr uint64_t kBatchWeight = uint64_t{2} << 20;
constexpr uint64_t kFileWeight = 4096;
constexpr int kListers = 8;  // at most so many threads list directories ahead
// A large file is searched in parts by threads of its own.
constexpr uint64_t kPartSize = uint64_t{4} << 20;  // at least so much per part
constexpr int kMaxParts = 16;
constexpr size_t kPartHeld = size_t{1} << 20;  // the results a part holds ahead of the merge

// The records of a file's pieces: a kind byte, an 8-byte value, a 4-byte length, the bytes.
// A kPrinted record holds matching lines as the sink prints them (its value: how many); a
// kFailed record (its value: an errno value) is all a file that could not be opened has; a
// kReadFailed record's value is why a file could not be read to its end (PackReason).
enum Record : uint8_t { kFound, kLine, kOffset, kEnded, kPrinted, kFailed, kReadFailed };
constexpr size_t kRecordHead = 1 + 8 + 4;

// The listed paths, and the records of each.
using Delivery = platform::OrderedDelivery<std::string, std::string>;

class Pool {
 public:
  Pool(SearchState* state, int threads)
      : threads_(threads),
        state_(state),
        prepared_(*state),
        quit_(state->stop),
        delivery_({std::min(static_cast<size_t>(threads) * kFilesPerThread, kMaxWindow),
                   kHeldBudget, kHeadHeld, kBatchWeight}) {
    for (int i = 0; i < threads; ++i) {
      std::unique_ptr<LinePrinter> printer = state->sink->linePrinter();
      if (!printer) break;
      printers_.push_back(std::move(printer));
    }
  }

  bool run(const char* directory, bool& started);

 private:
  class WorkerSink;
  class ListFeed;
  class WalkMessages;
  class Reporter;
  void work(std::unique_ptr<LinePrinter> printer);  // a worker, printing lines with `printer`
  void searchFile(const char* path, int fd, bool regular, uint64_t size, SearchState& state,
                  TextSearch& text, char* binaryBlock, const WordFinder& binaryFinder);

  const int threads_;
  SearchState* state_;          // the run's: counts and sink, used on the caller's thread only
  const SearchState prepared_;  // what each worker copies: the query and its prepared tables
  std::vector<std::unique_ptr<LinePrinter>> printers_;  // one per worker, or none
  // What the workers' searches honour: abandoned when the run ends, and with the run's token.
  StopToken quit_;
  Delivery delivery_;
  std::atomic<int32_t> listed_{0};  // paths the walk has listed so far
  std::atomic<bool> listDone_{false};
  std::atomic<bool> abandon_{false};  // the run must end at once (the walk reads it)
};

// A worker's sink: the events of its file as records, handed over piece by piece.
class Pool::WorkerSink : public SearchSink {
 public:
  // `printer`: how the sink prints lines, or null when it takes them unprinted.
  WorkerSink(Delivery& delivery, std::unique_ptr<LinePrinter> printer)
      : delivery_(delivery), printer_(std::move(printer)) {
    out_.reserve(kPieceSize + kRecordHead);
  }
  void start(Delivery::Ticket ticket, const std::string& path) {
    ticket_ = ticket;
    path_ = &path;
    out_.clear();
    open_ = kNone;
  }
  bool fileFound(std::string_view) override { return put(kFound, 0, {}); }
  bool lineMatched(int32_t number, std::string_view text) override {
    if (printer_) return print(number, text);
    return put(kLine, static_cast<uint64_t>(number), text);
  }
  // A long line is printed a piece at a time, each its own record, and counted at its end.
  bool longLineMatched(int32_t number, const LongLine& line) override {
    if (!printer_) return SearchSink::longLineMatched(number, line);
    return printer_->printLong(*path_, number, line,
                               [this](std::string_view piece) {
                                 return put(kPrinted, 0, piece);
                               }) &&
           put(kPrinted, 1, {});
  }
  bool readsLongLines() const override { return printer_ != nullptr; }
  bool offsetMatched(uint64_t offset) override { return put(kOffset, offset, {}); }
  bool fileEnded(std::string_view, int32_t count, MatchUnit unit) override {
    const uint64_t occurrences = unit == MatchUnit::kLines ? 0 : uint64_t{1} << 32;
    return put(kEnded, occurrences | static_cast<uint32_t>(count), {});
  }
  void fileReadFailed(std::string_view, std::error_code reason) override {
    put(kReadFailed, PackReason(reason), {});
  }
  void failed(int error) { put(kFailed, static_cast<uint64_t>(error), {}); }
  // The file is done (`searched` bytes of it read): what is left goes with its end, and the next
  // file is taken.
  std::optional<Delivery::Ticket> finish(uint64_t searched) {
    if (out_.empty()) return delivery_.finish(ticket_, searched + kFileWeight);
    std::string last(out_);  // its own size: most files have few results
    const size_t bytes = last.capacity();
    return delivery_.finish(ticket_, searched + kFileWeight, &last, bytes);
  }

 private:
  static constexpr size_t kNone = ~size_t{0};

  bool handOver() {
    std::string piece;
    piece.swap(out_);
    out_.reserve(kPieceSize + kRecordHead);
    open_ = kNone;
    const size_t bytes = piece.capacity();
    return delivery_.handOver(ticket_, std::move(piece), bytes);
  }
  void head(Record kind, uint64_t value, uint32_t length) {
    char at[kRecordHead];
    at[0] = static_cast<char>(kind);
    std::memcpy(at + 1, &value, 8);
    std::memcpy(at + 9, &length, 4);
    out_.append(at, kRecordHead);
  }
  bool put(Record kind, uint64_t value, std::string_view text) {
    open_ = kNone;
    head(kind, value, static_cast<uint32_t>(text.size()));
    out_.append(text);
    return out_.size() < kPieceSize || handOver();
  }
  // Adds the line as the sink prints it to the open kPrinted record, or to a new one.
  bool print(int32_t number, std::string_view text) {
    if (open_ == kNone) {
      open_ = out_.size();
      head(kPrinted, 0, 0);
    }
    const size_t before = out_.size();
    printer_->print(*path_, number, text, out_);
    uint64_t count;
    uint32_t length;
    std::memcpy(&count, out_.data() + open_ + 1, 8);
    std::memcpy(&length, out_.data() + open_ + 9, 4);
    ++count;
    length += static_cast<uint32_t>(out_.size() - before);
    std::memcpy(out_.data() + open_ + 1, &count, 8);
    std::memcpy(out_.data() + open_ + 9, &length, 4);
    return out_.size() < kPieceSize || handOver();
  }

  Delivery& delivery_;
  const std::unique_ptr<LinePrinter> printer_;
  Delivery::Ticket ticket_ = 0;
  const std::string* path_ = nullptr;
  std::string out_;      // the records not handed over yet
  size_t open_ = kNone;  // where the kPrinted record lines are added to begins in out_
};

// A part of a large file: the bytes [begin, end); `last` when it ends the file.
struct Part {
  uint64_t begin = 0, end = 0;
  bool last = false;
};
// The parts of a file, and the records of each: a 4-byte line number within the part (from 1),
// a 4-byte length and the line's text, or for a long line the length kLongRecord, its offset, its
// text's length (8 bytes each), the length of its head (4) and its head; a part's last record
// tells its end (number kPartWhole, or kPartCut when it ended early, with its number of lines as
// the length), after a kPartFailed record (its length 8: why, PackReason) when it could not be
// read to its end.
using PartDelivery = platform::OrderedDelivery<Part, std::string>;
constexpr int32_t kPartWhole = -1, kPartCut = -2, kPartFailed = -3;
constexpr uint32_t kLongRecord = ~uint32_t{0};

// The matching lines of one part, handed over as they come to the thread that merges the parts.
class PartSink : public SearchSink {
 public:
  PartSink(PartDelivery& delivery, PartDelivery::Ticket ticket)
      : delivery_(delivery), ticket_(ticket) {}
  bool lineMatched(int32_t number, std::string_view text) override {
    record(number, static_cast<uint32_t>(text.size()));
    local_.append(text);
    return handOver();
  }
  bool longLineMatched(int32_t number, const LongLine& line) override {
    record(number, kLongRecord);
    const uint32_t head = static_cast<uint32_t>(line.head.size());
    local_.append(reinterpret_cast<const char*>(&line.offset), 8);
    local_.append(reinterpret_cast<const char*>(&line.length), 8);
    local_.append(reinterpret_cast<const char*>(&head), 4);
    local_.append(line.head);
    return handOver();
  }
  bool readsLongLines() const override { return true; }
  void fileReadFailed(std::string_view, std::error_code reason) override { failure_ = reason; }
  std::error_code failure() const { return failure_; }
  // The part has been searched (`whole`: to its end), with `lines` lines.
  void end(bool whole, int32_t lines) {
    if (failure_) {
      const uint64_t why = PackReason(failure_);
      record(kPartFailed, 8);
      local_.append(reinterpret_cast<const char*>(&why), 8);
    }
    record(whole && !failure_ ? kPartWhole : kPartCut, static_cast<uint32_t>(lines));
    const size_t bytes = local_.capacity();
    delivery_.finish(ticket_, 0, &local_, bytes, false);
  }

 private:
  bool handOver() {
    if (local_.size() < kPieceSize) return true;
    std::string piece;
    piece.swap(local_);
    const size_t bytes = piece.capacity();
    return delivery_.handOver(ticket_, std::move(piece), bytes);
  }
  void record(int32_t number, uint32_t length) {
    local_.append(reinterpret_cast<const char*>(&number), 4);
    local_.append(reinterpret_cast<const char*>(&length), 4);
  }

  PartDelivery& delivery_;
  const PartDelivery::Ticket ticket_;
  std::string local_;
  std::error_code failure_;
};

// Where the line after byte `at` of the file begins (`size` when no line feed follows).
uint64_t NextLineStart(int fd, uint64_t at, uint64_t size) {
  char buffer[64 * 1024];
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

bool SearchTextFileInParts(SearchState* state, int fd, const char* path, uint64_t size, int threads,
                           const StopToken* stop) {
  SearchSink& sink = *state->sink;
  const int parts = static_cast<int>(std::max<uint64_t>(
      1, std::min<uint64_t>({static_cast<uint64_t>(threads), size / kPartSize, kMaxParts})));
  const size_t count = static_cast<size_t>(parts);
  // Each part read at its offsets into its own buffer, its results at most kPartHeld ahead of
  // the merge.
  PartDelivery delivery({count, count * kPartHeld, kPartHeld, 0});
  uint64_t begin = 0;
  for (int k = 0; k < parts; ++k) {
    const bool last = k == parts - 1;
    // A line that runs to the end of the file leaves the later parts empty, without looking
    // for a line feed again.
    const uint64_t end = last || begin >= size
                             ? size
                             : std::max(begin, NextLineStart(fd, size / parts * (k + 1), size));
    delivery.add(Part{begin, end, last});
    begin = end;
  }
  delivery.close();
  std::vector<std::thread> searchers;
  searchers.reserve(count);
  const SearchState prepared = *state;  // what the parts copy, while the counts below change
  // A searcher takes the parts one after another, so that fewer threads than parts (when no
  // more can be had) still search them all.
  const auto search = [&] {
    const std::error_code noMemory = std::make_error_code(std::errc::not_enough_memory);
    for (std::optional<PartDelivery::Ticket> ticket; (ticket = delivery.take());) {
      const Part& at = delivery.item(*ticket);
      PartSink sink(delivery, *ticket);
      SearchState part = prepared;
      part.sink = &sink;
      part.stop = stop;
      part.listFile = nullptr;
      int32_t lines = 0;
      bool whole = false;
      try {
        TextSearch text;
        if (!text.prepare(&part)) sink.fileReadFailed(path, noMemory);
        whole = !sink.failure() &&
                SearchTextPart(&part, fd, at.begin, at.end, at.last, path, text, lines);
      } catch (const std::bad_alloc&) {
        sink.fileReadFailed(path, noMemory);
      }
      sink.end(whole, lines);
    }
  };
  try {
    for (int k = 0; k < parts; ++k) searchers.emplace_back(search);
  } catch (const std::system_error&) {
    if (searchers.empty()) {
      // Not one thread can be had: the file is searched on this one alone.
      delivery.abandon();
      TextSearch text;
      int32_t lines = 0;
      if (text.prepare(state)) return SearchTextPart(state, fd, 0, size, true, path, text, lines);
      sink.fileReadFailed(path, std::make_error_code(std::errc::not_enough_memory));
      return true;
    }
  }
  // The parts' lines in file order, numbered in the whole file, as one search of it reports
  // them; a long line read again from the file at its offset. A part that ended early (a read
  // error, no memory) is named and ends the file there.
  struct Merge {
    bool piece(PartDelivery::Ticket, const Part&, const std::string& held) {
      for (size_t at = 0; at < held.size();) {
        int32_t number;
        uint32_t length;
        std::memcpy(&number, held.data() + at, 4);
        std::memcpy(&length, held.data() + at + 4, 4);
        if (number == kPartFailed) {
          uint64_t why;
          std::memcpy(&why, held.data() + at + 8, 8);
          at += 16;
          sink.fileReadFailed(path, UnpackReason(why));
          continue;
        }
        FileLine line(fd);
        if (number >= 0 && length == kLongRecord) {
          uint32_t head;
          std::memcpy(&line.offset, held.data() + at + 8, 8);
          std::memcpy(&line.length, held.data() + at + 16, 8);
          std::memcpy(&head, held.data() + at + 24, 4);
          line.head = std::string_view(held.data() + at + 28, head);
          at += 28 + head;
        } else {
          line.head = std::string_view(held.data() + at + 8, number < 0 ? 0 : length);
          at += 8 + line.head.size();
        }
        if (number < 0) {
          cut = number == kPartCut;
          before += static_cast<int32_t>(length);
          return !cut;
        }
        if (count++ == 0) {
          ++state.matchFileCount;
          go = sink.fileFound(path);
        }
        ++state.matchCount;
        if (length != kLongRecord) {
          go = go && sink.lineMatched(before + number, line.head);
        } else {
          go = go && sink.longLineMatched(before + number, line);
          if (line.failure()) sink.fileReadFailed(path, line.failure());
        }
        if (!go) return false;
      }
      return true;
    }
    bool end(PartDelivery::Ticket, const Part&) { return true; }

    SearchState& state;
    SearchSink& sink;
    const char* path;
    int fd;
    int32_t before = 0;  // the lines of the parts before
    int32_t count = 0;
    bool go = true, cut = false;
  } merge{*state, sink, path, fd};
  delivery.deliver(merge);
  delivery.abandon();  // the parts after a cut or a stop end
  for (std::thread& searcher : searchers) searcher.join();
  if (!merge.go) return false;
  return merge.count == 0 || sink.fileEnded(path, merge.count, MatchUnit::kLines);
}

namespace {

// The walk's side of the pool: each listed path goes to the workers, a few at a time (at once
// while a worker waits for one), so that the walk seldom takes the lock the workers share.
class Pool::ListFeed : public ListedPathSink {
 public:
  explicit ListFeed(Pool& pool) : pool_(pool) { paths_.reserve(kBatch); }
  // Once the search of the list has ended (the user's Stop, the policy's) the walk goes on to count
  // the list; once the run is abandoned it ends.
  bool listed(std::string_view directory, std::string_view name) override {
    if (!pool_.delivery_.abandoned()) {
      std::string& path = paths_.emplace_back();
      path.reserve(directory.size() + name.size());
      path.append(directory).append(name);
      if (paths_.size() == kBatch || pool_.delivery_.hungry()) flush();
    }
    pool_.listed_.store(++listed_);
    return !pool_.abandon_.load();
  }
  // Hands over the paths gathered.
  void flush() {
    if (paths_.empty()) return;
    pool_.delivery_.add(paths_);
    paths_.clear();  // the paths the window held before
  }
  int32_t count() const { return listed_; }

 private:
  static constexpr size_t kBatch = 32;
  Pool& pool_;
  std::vector<std::string> paths_;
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

// The caller's side: what the workers found, told to the run's sink file after file in list
// order, with the walk's messages between files. All the pool says to the sink is said here.
class Pool::Reporter {
 public:
  Reporter(Pool& pool, WalkMessages& messages)
      : state_(*pool.state_), sink_(*pool.state_->sink), pool_(pool), messages_(messages) {}

  bool piece(Delivery::Ticket index, const std::string& path, std::string& records) {
    if (index != current_ && !begin(index, path, &records)) return false;
    if (!deliver(records, path)) {
      abandon_ = true;
      return false;
    }
    return true;
  }
  bool end(Delivery::Ticket index, const std::string& path) {
    return index == current_ || begin(index, path, nullptr);
  }
  // Whether the run must end at once (abandoned, or a sink that said stop), rather than after
  // the user's Stop or the failure policy's.
  bool abandoned() const { return abandon_; }

 private:
  // A file's first event: the walk's messages, the list so far and the stop come first, then
  // fileStarted(), or for a file that could not be opened the failure policy's answer.
  bool begin(Delivery::Ticket index, const std::string& path, const std::string* records) {
    current_ = index;
    messages_.passOn(sink_);
    if (const StopToken* stop = state_.stop; stop && stop->value() != kGoOn) {
      abandon_ = stop->abandoned();
      return false;
    }
    // The list grows as it is searched.
    const int32_t listed = pool_.listed_.load();
    if (listed > static_cast<int32_t>(index) && listed != rangeShown_ &&
        (listed - rangeShown_ >= kListBatch || pool_.listDone_.load())) {
      rangeShown_ = listed;
      sink_.filesListed(listed, false);
    }
    if (records && !records->empty() && static_cast<Record>((*records)[0]) == kFailed) {
      uint64_t error;
      std::memcpy(&error, records->data() + 1, 8);
      return SkipUnopened(state_, path.c_str(), static_cast<int>(error));
    }
    sink_.fileStarted(path, ++position_);
    return true;
  }
  bool deliver(const std::string& records, const std::string& path) {
    const char* at = records.data();
    const char* end = at + records.size();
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
          ++state_.matchFileCount;
          go = sink_.fileFound(path);
          break;
        case kLine:
          ++state_.matchCount;
          go = sink_.lineMatched(static_cast<int32_t>(value), text);
          break;
        case kOffset:
          ++state_.matchCount;
          go = sink_.offsetMatched(value);
          break;
        case kPrinted:
          state_.matchCount += static_cast<int32_t>(value);
          go = sink_.printedLines(text, static_cast<int32_t>(value));
          break;
        case kEnded:
          go = sink_.fileEnded(path, static_cast<int32_t>(static_cast<uint32_t>(value)),
                               (value >> 32) != 0 ? MatchUnit::kOccurrences : MatchUnit::kLines);
          break;
        case kFailed:
          break;  // asked about in begin()
        case kReadFailed:
          sink_.fileReadFailed(path, UnpackReason(value));
          break;
      }
      if (!go) return false;
    }
    return true;
  }

  // filesListed() is told again once the list has grown by so many paths (or ended).
  static constexpr int32_t kListBatch = 16;

  SearchState& state_;
  SearchSink& sink_;
  Pool& pool_;
  WalkMessages& messages_;
  Delivery::Ticket current_ = ~Delivery::Ticket{0};  // the file being reported
  int32_t rangeShown_ = -1;                          // the count filesListed() last told
  int32_t position_ = 0;                             // the files started so far
  bool abandon_ = false;
};

void Pool::searchFile(const char* path, int fd, bool regular, uint64_t size, SearchState& state,
                      TextSearch& text, char* binaryBlock, const WordFinder& binaryFinder) {
  // A search that ends early (the run ends) leaves what it found; nothing reports it.
  if (regular && (state.query.flags & kBinary) != 0)
    SearchBinaryFile(&state, fd, path, binaryBlock, &binaryFinder);
  else if (regular && threads_ > 1 && size >= kSplitFrom)
    SearchTextFileInParts(&state, fd, path, size, threads_, &quit_);
  else if (regular)
    SearchTextFile(&state, fd, path, text);
}

void Pool::work(std::unique_ptr<LinePrinter> printer) {
  // The worker's own copy of the prepared state; its results go to its sink.
  SearchState state = prepared_;
  WorkerSink sink(delivery_, std::move(printer));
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
  std::optional<Delivery::Ticket> ticket = delivery_.take();
  while (ticket) {
    const std::string& path = delivery_.item(*ticket);
    sink.start(*ticket, path);
    bool regular = false;
    uint64_t size = 0;
    const int fd = ready ? OpenListed(path.c_str(), regular, &size) : -1;
    if (fd < 0) {
      sink.failed(ready ? errno : ENOMEM);
    } else {
      searchFile(path.c_str(), fd, regular, size, state, text, binaryBlock.get(), binaryFinder);
      ::close(fd);
    }
    // The run's owner abandoned it: everything ends.
    if (quit_.abandoned()) delivery_.abandon();
    ticket = sink.finish(size);
  }
}

bool Pool::run(const char* directory, bool& started) {
  std::vector<std::thread> workers;
  workers.reserve(static_cast<size_t>(threads_));
  try {
    for (int i = 0; i < threads_; ++i) {
      std::unique_ptr<LinePrinter> printer = static_cast<size_t>(i) < printers_.size()
                                                 ? std::move(printers_[static_cast<size_t>(i)])
                                                 : nullptr;
      workers.emplace_back([this, p = std::move(printer)]() mutable { work(std::move(p)); });
    }
  } catch (const std::system_error&) {
    // As many workers as threads can be had.
  }
  // The walk lists on a thread of its own (its listings read ahead by helpers), so that this
  // thread only reports.
  ListFeed feed(*this);
  WalkMessages messages;
  SearchState walkState = prepared_;
  walkState.sink = &messages;
  const auto walk = [&] {
    BuildFileList(&walkState, directory, feed, std::min(threads_, kListers));
    feed.flush();
    listDone_.store(true);
    delivery_.close();
  };
  std::thread walker;
  try {
    if (!workers.empty()) walker = std::thread(walk);
  } catch (const std::system_error&) {
  }
  started = walker.joinable();
  if (!started) {
    // No thread to search or to walk: nothing was reported, the caller searches by itself.
    quit_.abandon();
    delivery_.abandon();
    for (std::thread& worker : workers) worker.join();
    return true;
  }
  Reporter reporter(*this, messages);
  delivery_.deliver(reporter);
  // The user's Stop and the policy's wait for the list, so that the end counts all of it; a
  // window that closes does not. The workers are not needed any more.
  if (reporter.abandoned()) abandon_ = true;
  quit_.abandon();
  delivery_.abandon();
  walker.join();
  SearchSink& sink = *state_->sink;
  messages.passOn(sink);
  state_->fileCount = feed.count();
  state_->skippedLinks = walkState.skippedLinks;
  if (state_->stop && state_->stop->abandoned()) abandon_ = true;
  if (!abandon_.load()) sink.filesListed(state_->fileCount, true);
  for (std::thread& worker : workers) worker.join();
  return !abandon_.load();
}

}  // namespace

bool SearchTreeInPool(SearchState* state, const char* directory, int threads, bool& started) {
  Pool pool(state, threads);
  return pool.run(directory, started);
}

}  // namespace lyr::search
