// The pool of worker threads of a replace run, its batch syncs and its reorder window.
#include "replace/replace_pool.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/file_output.h"
#include "platform/paths.h"
#include "replace/run_events.h"

namespace lyr::replace {

namespace {

// The window, in files per worker: wide enough to hold a directory for each worker in trees of
// large directories. What a file taken ahead holds until its turn is its report alone.
constexpr size_t kFilesPerThread = 256;
constexpr size_t kMinWindow = 2048;
constexpr size_t kMaxWindow = 4096;
// The files written that make a sync due, per worker; a stop still finishes every file taken.
constexpr size_t kBatchPerThread = 32;
constexpr size_t kMinBatch = 128;
constexpr size_t kMaxBatch = 1024;
constexpr size_t kPushBatch = 32;  // the walk hands its items over this many at a time
// How long the run's thread waits before it looks at the stop value again (a stop may come from
// a signal handler, which can't wake it).
constexpr auto kPollInterval = std::chrono::milliseconds(10);
// The longest a rewritten file waits for its sync while others are still being rewritten.
constexpr auto kLongestWait = std::chrono::milliseconds(200);

size_t WindowSize(int threads) {
  return std::clamp(static_cast<size_t>(threads) * kFilesPerThread, kMinWindow, kMaxWindow);
}

// The files open at once, as many as the descriptors allow: each holds two until it is done.
size_t FilesInFlight(size_t window) {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    const size_t room = limit.rlim_cur > 256 ? (limit.rlim_cur - 128) / 2 : 64;
    window = std::min(window, room);
  }
  return std::max<size_t>(window, 8);
}

size_t BatchSize(int threads, size_t inFlight) {
  const size_t batch =
      std::clamp(static_cast<size_t>(threads) * kBatchPerThread, kMinBatch, kMaxBatch);
  return std::max<size_t>(std::min(batch, inFlight / 2), 1);
}

std::error_code Reason(int error) { return std::error_code(error, std::generic_category()); }

}  // namespace

int ThreadsOnEveryCore() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(std::min(cores, static_cast<unsigned>(kMaxThreads)));
}

ReplacePool::ReplacePool(RunState& state, int threads)
    : state_(state),
      window_(WindowSize(threads)),
      inFlight_(FilesInFlight(window_)),
      batch_(BatchSize(threads, inFlight_)) {
  const int count = std::clamp(threads, 1, kMaxThreads);
  workers_.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) workers_.emplace_back([this] { work(); });
  syncer_ = std::thread([this] { syncLoop(); });
}

ReplacePool::~ReplacePool() { finish(); }

bool ReplacePool::stopped() const { return state_.stopped(); }

void ReplacePool::rewrite(std::string_view directory, std::string_view name) {
  Item item;
  item.kind = Kind::kFile;
  item.directory.assign(directory);
  item.name.assign(name);
  push(std::move(item));
}

void ReplacePool::skippedBackup(std::string_view path) {
  Item item;
  item.kind = Kind::kSkippedBackup;
  item.directory.assign(path);
  item.state = State::kDone;
  push(std::move(item));
}

void ReplacePool::failed(std::string_view path, std::error_code reason) {
  Item item;
  item.kind = Kind::kFailed;
  item.directory.assign(path);
  item.reason = reason;
  item.state = State::kDone;
  push(std::move(item));
}

void ReplacePool::push(Item item) {
  pushed_.push_back(std::move(item));
  if (pushed_.size() >= kPushBatch) flush();
}

void ReplacePool::flush() {
  if (pushed_.empty()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  reportHead(lock, false);
  while (!items_.empty() && items_.size() + pushed_.size() > window_) reportHead(lock, true);
  if (stopped()) {
    pushed_.clear();
    return;
  }
  size_t files = 0;
  for (Item& item : pushed_) {
    if (item.kind == Kind::kFile) {
      ++files;
      // A file of another directory than the last begins a run of its own.
      const uint64_t number = base_ + items_.size();
      if (runs_.empty() || item.directory != lastDirectory_) {
        runs_.push_back(DirectoryRun{number, number, 0});
        lastDirectory_ = item.directory;
      }
      runs_.back().end = number + 1;
      item.directoryRun = runBase_ + runs_.size() - 1;
    }
    items_.push_back(std::move(item));
  }
  pushed_.clear();
  queued_ += files;
  if (files > 0 && idle_ > 0) workChanged_.notify_all();
}

void ReplacePool::reportHead(std::unique_lock<std::mutex>& lock, bool wait) {
  while (!items_.empty()) {
    // The done items at the head go to the sink together, without the lock. After a stop, a file
    // never taken is dropped, and so is every note after it.
    while (!items_.empty()) {
      Item& front = items_.front();
      if (front.state == State::kDone) {
        if (!dropping_ || front.kind == Kind::kFile) reported_.push_back(std::move(front));
      } else if (front.state == State::kQueued && stopped()) {
        dropping_ = true;
        --queued_;
      } else {
        break;
      }
      items_.pop_front();
      ++base_;
    }
    Item* head = items_.empty() ? nullptr : &items_.front();
    // The next file's status text shows while it is rewritten, as on one thread.
    const bool start =
        head && head->kind == Kind::kFile && !head->started && head->state != State::kQueued;
    if (start) head->started = true;
    if (!reported_.empty() || start) {
      lock.unlock();
      for (Item& item : reported_) report(item);
      reported_.clear();  // what they hold goes before the lock is taken again
      if (start) ReportFileStarted(state_, head->directory + head->name);
      lock.lock();
      if (wait) return;
      continue;
    }
    if (!head || !wait) return;
    waiting_ = true;
    if (syncDue()) syncChanged_.notify_one();
    headChanged_.wait_for(lock, kPollInterval);
    waiting_ = false;
  }
}

void ReplacePool::report(Item& item) {
  switch (item.kind) {
    case Kind::kFile:
      if (item.report.stopped) break;  // cut short by the stop: untouched, like one never taken
      state_.fileCount.fetch_add(1);
      if (!item.started) ReportFileStarted(state_, item.directory + item.name);
      ReportFile(state_, item.report);
      break;
    case Kind::kSkippedBackup:
      ReportSkippedBackup(state_, item.directory);
      break;
    case Kind::kFailed:
      if (item.directory.empty() || item.directory.back() != platform::kSeparator)
        state_.fileCount.fetch_add(1);
      ReportFailure(state_, item.directory, item.reason);
      break;
  }
}

void ReplacePool::finish() {
  if (finished_) return;
  finished_ = true;
  flush();
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // Every item taken is finished and reported; after a stop those never taken are dropped.
    while (!items_.empty()) reportHead(lock, true);
    while (busy_ > 0 || !written_.empty() || !toSync_.empty() || !synced_.empty() ||
           !moved_.empty()) {
      waiting_ = true;
      syncChanged_.notify_one();
      headChanged_.wait_for(lock, kPollInterval);
    }
    waiting_ = false;
    items_.clear();  // after a stop: files never taken, and what the walk met after them
    quitting_ = true;
  }
  workChanged_.notify_all();
  syncChanged_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  syncer_.join();
}

ReplacePool::Item* ReplacePool::take() {
  if (stopped() || queued_ == 0 || holding_ >= inFlight_) return nullptr;
  while (!runs_.empty() && runs_.front().end <= base_ && runs_.front().workers == 0) {
    runs_.pop_front();
    ++runBase_;
  }
  firstOpenRun_ = std::max(firstOpenRun_, runBase_);
  // The first run no worker is in, else the first with a file left.
  Item* chosen = nullptr;
  DirectoryRun* chosenRun = nullptr;
  for (uint64_t r = firstOpenRun_; r < runBase_ + runs_.size(); ++r) {
    DirectoryRun& run = runs_[static_cast<size_t>(r - runBase_)];
    run.next = std::max(run.next, base_);
    Item* file = nullptr;
    for (; run.next < run.end; ++run.next) {
      Item& item = items_[static_cast<size_t>(run.next - base_)];
      if (item.kind == Kind::kFile && item.state == State::kQueued) {
        file = &item;
        break;
      }
    }
    if (!file) {
      if (r == firstOpenRun_) ++firstOpenRun_;
      continue;
    }
    if (!chosen || run.workers == 0) {
      chosen = file;
      chosenRun = &run;
      if (run.workers == 0) break;
    }
  }
  if (!chosen) return nullptr;
  ++chosenRun->next;
  ++chosenRun->workers;
  --queued_;
  ++holding_;
  chosen->state = State::kWorking;
  return chosen;
}

void ReplacePool::done(Item* item) {
  item->state = State::kDone;
  if (holding_-- == inFlight_ && idle_ > 0) workChanged_.notify_one();
  if (waiting_) headChanged_.notify_one();
}

void ReplacePool::work() {
  FileWork work;
  const bool ready = work.reserve();
  std::vector<std::pair<dev_t, bool>> together;  // the file systems met: synced whole or not
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // Syncing the files released to the workers comes first, then moving synced files into
    // place: both free the window. Such a batch is synced by every worker at once: the first
    // sync waits for the journal commit that serves them all.
    if (!toSync_.empty()) {
      Item* item = toSync_.back();
      toSync_.pop_back();
      ++busy_;
      lock.unlock();
      const std::error_code error = platform::SyncFile(item->pending->descriptor());
      std::unique_ptr<PendingRewrite> discarded;
      if (error) {
        // Not durable: the temporary goes and the file stays as it was.
        item->report.failure = error;
        item->report.changes = 0;
        discarded = std::move(item->pending);
      }
      discarded.reset();
      lock.lock();
      --busy_;
      if (error) {
        done(item);
        if (syncDue()) syncChanged_.notify_one();
      } else {
        item->state = State::kSynced;
        synced_.push_back(item);
      }
      continue;
    }
    if (!synced_.empty()) {
      Item* item = synced_.back();
      synced_.pop_back();
      ++busy_;
      lock.unlock();
      // Synced with its whole file system: moved if its own writes all reached the disk.
      bool moved = false;
      if (const std::error_code error = item->together
                                            ? platform::WaitWritten(item->pending->descriptor())
                                            : std::error_code()) {
        item->report.failure = error;  // not durable: the file stays as it was
        item->report.changes = 0;
      } else {
        item->report.failure = item->pending->commit(platform::CommitSync::Synced);
        moved = !item->report.failure;
        if (!moved) item->report.changes = 0;
      }
      if (!moved) item->pending.reset();
      lock.lock();
      --busy_;
      if (moved) {
        item->state = State::kMoved;
        moved_.push_back(item);
        if (syncDue() || written_.size() + moved_.size() == 1) syncChanged_.notify_one();
      } else {
        done(item);
        if (syncDue()) syncChanged_.notify_one();
      }
      continue;
    }
    if (quitting_) return;
    Item* item = take();
    if (!item) {
      ++idle_;
      workChanged_.wait_for(lock, kPollInterval);
      --idle_;
      continue;
    }
    ++busy_;
    lock.unlock();
    std::unique_ptr<PendingRewrite> pending;
    if (ready) {
      pending =
          RewriteFile(state_, work, item->directory, item->name, item->report);
    } else {
      item->report.path = item->directory + item->name;
      item->report.failure = std::error_code(ENOMEM, std::generic_category());
    }
    // Recorded in the run's journal now; the batch's records are made durable with one sync.
    if (pending && (!pending->output().flush() ||
                    (state_.journal && !pending->output().recordInJournal()))) {
      item->report.failure = pending->output().error();
      item->report.changes = 0;
      pending.reset();
    }
    // Its file system synced whole with the batch's (which writes it then), or else it is synced
    // on its own later: its write-back begins now.
    if (pending) {
      const dev_t device = pending->device();
      auto known = std::find_if(together.begin(), together.end(),
                                [device](const auto& entry) { return entry.first == device; });
      if (known == together.end())
        known = together.insert(together.end(),
                                {device, platform::SyncsTogether(pending->descriptor())});
      item->together = known->second;
      if (!item->together) platform::StartWriteBack(pending->descriptor());
    }
    lock.lock();
    --busy_;
    --runs_[static_cast<size_t>(item->directoryRun - runBase_)].workers;
    const bool toSync = pending != nullptr;
    if (toSync) {
      item->pending = std::move(pending);
      item->state = State::kWritten;
      written_.push_back(item);
    } else {
      done(item);
    }
    // The first file to sync starts the syncing thread's clock.
    if (syncDue() || (toSync && written_.size() + moved_.size() == 1)) syncChanged_.notify_one();
  }
}

bool ReplacePool::syncDue() const {
  const size_t pending = written_.size() + moved_.size();
  if (pending == 0) return false;
  if (pending >= batch_) return true;
  // Nothing but a sync can move the run on: the run's thread waits, or the files open are as
  // many as may be, and no worker has anything to do.
  const bool full = holding_ >= inFlight_;
  return (waiting_ || full) && busy_ == 0 && (queued_ == 0 || stopped() || full) &&
         synced_.empty() && toSync_.empty();
}

void ReplacePool::syncLoop() {
  // A file system synced whole in a round, and the descriptor it is synced by.
  struct Whole {
    dev_t device;
    int fd;
    bool opened;  // fd was opened for it
    std::error_code error;
  };
  std::vector<Item*> written, moved, durable, each, failed;
  std::vector<std::unique_ptr<PendingRewrite>> discarded;
  std::map<std::string, std::error_code> directories;
  std::vector<Whole> wholes;
  const auto wholeOf = [&wholes](const Item* item) -> Whole* {
    if (!item->together) return nullptr;
    for (Whole& whole : wholes)
      if (whole.device == item->pending->device()) return &whole;
    return nullptr;
  };
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // Waits for a batch; one that is not full waits at most kLongestWait while files are still
    // being rewritten.
    const auto since = std::chrono::steady_clock::now();
    while (!quitting_ && !syncDue()) {
      if (written_.empty() && moved_.empty())
        syncChanged_.wait(lock);
      else if (syncChanged_.wait_until(lock, since + kLongestWait) == std::cv_status::timeout)
        break;
    }
    if (written_.empty() && moved_.empty()) {
      if (quitting_) return;
      continue;
    }
    written.swap(written_);
    moved.swap(moved_);
    lock.unlock();

    // One sync of each file system that holds the batch's files or the names moved since the
    // last round, where that is a real sync of all of it.
    wholes.clear();
    for (Item* item : written) {
      if (item->together && !wholeOf(item))
        wholes.push_back({item->pending->device(), item->pending->descriptor(), false, {}});
    }
    for (Item* item : moved) {
      if (!item->together || wholeOf(item)) continue;
      const int fd = ::open(item->directory.empty() ? "." : item->directory.c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      wholes.push_back(
          {item->pending->device(), fd, fd >= 0, fd < 0 ? Reason(errno) : std::error_code()});
    }
    // The journal's records of the batch are durable before any of its files is moved: by the
    // sync of its file system when that is one of them.
    bool recordsSynced = state_.journal == nullptr || written.empty();
    std::error_code records;
    for (Whole& whole : wholes) {
      if (!whole.error) {
        if (!recordsSynced && state_.journal->syncWithFileSystem(whole.device, whole.error))
          recordsSynced = !whole.error;
        else
          whole.error = platform::SyncFileSystem(whole.fd);
      }
      if (whole.opened) ::close(whole.fd);
    }
    if (!recordsSynced) records = state_.journal->syncRecords();
    // The names moved: durable now, or else their directories synced, each once.
    directories.clear();
    for (Item* item : moved) {
      if (const Whole* whole = wholeOf(item); whole && !whole->error) {
        item->synced.clear();
        continue;
      }
      auto [at, added] = directories.emplace(item->directory, std::error_code());
      if (added) at->second = platform::SyncDirectory(item->directory);
      item->synced = at->second;
    }
    // The batch's files: durable now (the workers check each file's writes before its move), or
    // synced each by the workers (their write-back began when each was written). Without their
    // journal records, none is moved.
    for (Item* item : written) {
      const Whole* whole = wholeOf(item);
      if (records) {
        item->report.failure = records;
        item->report.changes = 0;
        discarded.push_back(std::move(item->pending));
        failed.push_back(item);
      } else if (!whole || whole->error) {
        item->together = false;
        each.push_back(item);
      } else {
        durable.push_back(item);
      }
    }

    lock.lock();
    for (Item* item : moved) {
      if (item->synced) item->report.afterCommit = item->synced;
      discarded.push_back(std::move(item->pending));
      done(item);
    }
    for (Item* item : failed) done(item);
    for (Item* item : durable) {
      item->state = State::kSynced;
      synced_.push_back(item);
    }
    for (Item* item : each) {
      item->state = State::kSyncing;
      toSync_.push_back(item);
    }
    const bool work = !durable.empty() || !each.empty();
    written.clear();
    moved.clear();
    durable.clear();
    each.clear();
    failed.clear();
    if (work && idle_ > 0) workChanged_.notify_all();
    if (waiting_) headChanged_.notify_all();
    if (!discarded.empty()) {
      lock.unlock();
      discarded.clear();  // temporaries removed and inputs closed without the lock
      lock.lock();
    }
  }
}

}  // namespace lyr::replace
