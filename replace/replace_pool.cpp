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

namespace lyr::replace {

namespace {

// The window, in files per worker. A stop still finishes every file taken, so it stays narrow.
constexpr size_t kFilesPerThread = 64;
constexpr size_t kMinWindow = 256;
constexpr size_t kMaxWindow = 2048;
constexpr size_t kPushBatch = 32;       // the walk hands its items over this many at a time
// How long the run's thread waits before it looks at the stop value again (a stop may come from
// a signal handler, which can't wake it).
constexpr auto kPollInterval = std::chrono::milliseconds(10);
// The longest a rewritten file waits for its sync while others are still being rewritten.
constexpr auto kLongestWait = std::chrono::milliseconds(200);

// A window no larger than the descriptors allow: each file waiting for its sync holds two.
size_t WindowSize(int threads) {
  size_t window =
      std::clamp(static_cast<size_t>(threads) * kFilesPerThread, kMinWindow, kMaxWindow);
  struct rlimit limit;
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    const size_t room = limit.rlim_cur > 256 ? (limit.rlim_cur - 128) / 2 : 64;
    window = std::min(window, room);
  }
  return std::max<size_t>(window, 8);
}

}  // namespace

int ThreadsOnEveryCore() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(std::min(cores, static_cast<unsigned>(kMaxThreads)));
}

ReplacePool::ReplacePool(ReplaceRequest& request, int threads)
    : request_(request), window_(WindowSize(threads)) {
  const int count = std::clamp(threads, 1, kMaxThreads);
  workers_.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) workers_.emplace_back([this] { work(); });
  syncer_ = std::thread([this] { syncLoop(); });
}

ReplacePool::~ReplacePool() { finish(); }

bool ReplacePool::stopped() const { return request_.status.load() == ReplaceStatus::UserStop; }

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
  batch_.push_back(std::move(item));
  if (batch_.size() >= kPushBatch) flush();
}

void ReplacePool::flush() {
  if (batch_.empty()) return;
  std::unique_lock<std::mutex> lock(mutex_);
  reportHead(lock, false);
  while (!items_.empty() && items_.size() + batch_.size() > window_)
    if (!reportHead(lock, true)) break;  // stopped: the walk ends at its next entry
  if (stopped()) {
    batch_.clear();
    return;
  }
  size_t files = 0;
  for (Item& item : batch_) {
    files += item.kind == Kind::kFile;
    items_.push_back(std::move(item));
  }
  batch_.clear();
  queued_ += files;
  if (files > 0 && idle_ > 0) workChanged_.notify_all();
}

bool ReplacePool::reportHead(std::unique_lock<std::mutex>& lock, bool wait) {
  while (!items_.empty()) {
    // The done items at the head go to the sink together, without the lock.
    while (!items_.empty() && items_.front().state == State::kDone) {
      reported_.push_back(std::move(items_.front()));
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
      if (start) ReportStart(request_, head->directory, head->name);
      lock.lock();
      if (wait) return true;
      continue;
    }
    if (!head) break;
    if (head->state == State::kQueued && stopped()) return false;  // never to be taken
    if (!wait) return true;
    waiting_ = true;
    if (syncDue()) syncChanged_.notify_one();
    headChanged_.wait_for(lock, kPollInterval);
    waiting_ = false;
  }
  return true;
}

void ReplacePool::report(Item& item) {
  switch (item.kind) {
    case Kind::kFile:
      request_.fileCount.fetch_add(1);
      if (!item.started) ReportStart(request_, item.directory, item.name);
      ReportFile(request_, item.report);
      break;
    case Kind::kSkippedBackup:
      ReportSkippedBackup(request_, item.directory);
      break;
    case Kind::kFailed:
      if (item.directory.empty() || item.directory.back() != platform::kSeparator)
        request_.fileCount.fetch_add(1);
      ReportFailure(request_, item.directory, item.reason);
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
    while (!items_.empty() && reportHead(lock, true)) {
    }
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

void ReplacePool::work() {
  FileWork work;
  const bool ready = work.reserve();
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // Syncing a released batch comes first, then moving synced files into place: both free the
    // window. The batch's files are synced by every worker at once: the first sync waits for the
    // journal commit that serves them all.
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
        item->state = State::kDone;
        if (waiting_) headChanged_.notify_one();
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
      const bool moved = item->pending->commit(platform::CommitSync::Synced, item->report);
      if (!moved) item->pending.reset();
      lock.lock();
      --busy_;
      if (moved) {
        item->state = State::kMoved;
        moved_.push_back(item);
        if (syncDue() || written_.size() + moved_.size() == 1) syncChanged_.notify_one();
      } else {
        item->state = State::kDone;
        if (waiting_) headChanged_.notify_one();
        if (syncDue()) syncChanged_.notify_one();
      }
      continue;
    }
    if (quitting_) return;
    Item* item = nullptr;
    if (!stopped()) {
      if (nextFile_ < base_) nextFile_ = base_;  // notes reported before any worker came by
      while (nextFile_ < base_ + items_.size()) {
        Item& next = items_[static_cast<size_t>(nextFile_ - base_)];
        ++nextFile_;
        if (next.kind == Kind::kFile) {
          item = &next;
          --queued_;
          break;
        }
      }
    }
    if (!item) {
      ++idle_;
      workChanged_.wait_for(lock, kPollInterval);
      --idle_;
      continue;
    }
    item->state = State::kWorking;
    ++busy_;
    lock.unlock();
    std::unique_ptr<PendingRewrite> pending;
    if (ready) {
      pending =
          RewriteFile(request_, work, item->directory.c_str(), item->name.c_str(), item->report);
    } else {
      item->report.path = item->directory + item->name;
      item->report.failure = std::error_code(ENOMEM, std::generic_category());
    }
    // Recorded in the run's journal now; the batch's records are made durable with one sync.
    if (pending && (!pending->output().flush() ||
                    (request_.journal && !pending->output().recordInJournal()))) {
      item->report.failure = pending->output().error();
      item->report.changes = 0;
      pending.reset();
    }
    if (pending) platform::StartWriteBack(pending->descriptor());  // its sync comes later
    lock.lock();
    --busy_;
    const bool toSync = pending != nullptr;
    if (toSync) {
      item->pending = std::move(pending);
      item->state = State::kWritten;
      written_.push_back(item);
    } else {
      item->state = State::kDone;
      if (waiting_) headChanged_.notify_one();
    }
    // The first file to sync starts the syncing thread's clock.
    if (syncDue() || (toSync && written_.size() + moved_.size() == 1)) syncChanged_.notify_one();
  }
}

bool ReplacePool::syncDue() const {
  const size_t pending = written_.size() + moved_.size();
  if (pending == 0) return false;
  if (pending >= window_ / 2) return true;
  // Nothing but a sync can move the run on: the run's thread waits, no worker has anything to do.
  return waiting_ && busy_ == 0 && (queued_ == 0 || stopped()) && synced_.empty() &&
         toSync_.empty();
}

void ReplacePool::syncLoop() {
  std::vector<Item*> written, moved;
  std::vector<std::unique_ptr<PendingRewrite>> discarded;
  std::map<std::string, std::error_code> directories;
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
    if (moved.empty()) {
      if (request_.journal) {
        lock.unlock();
        request_.journal->syncRecords();  // a failure fails the commits, each at its move
        lock.lock();
      }
      for (Item* item : written) {
        item->state = State::kSyncing;
        toSync_.push_back(item);
      }
      written.clear();
      if (idle_ > 0) workChanged_.notify_all();
      continue;
    }
    lock.unlock();

    // The journal's records of the batch, durable before any of its files is moved.
    if (request_.journal && !written.empty()) request_.journal->syncRecords();
    // The names moved since the last round: their directories made durable, each once.
    directories.clear();
    for (Item* item : moved) {
      auto [at, added] = directories.emplace(item->directory, std::error_code());
      if (added) at->second = platform::SyncDirectory(item->directory);
      item->synced = at->second;
    }

    lock.lock();
    for (Item* item : moved) {
      if (item->synced) item->report.afterCommit = item->synced;
      discarded.push_back(std::move(item->pending));
      item->state = State::kDone;
    }
    // The new contents written meanwhile: the workers sync them (their write-back began when
    // each was written).
    for (Item* item : written) {
      item->state = State::kSyncing;
      toSync_.push_back(item);
    }
    written.clear();
    moved.clear();
    if (!toSync_.empty() && idle_ > 0) workChanged_.notify_all();
    if (waiting_) headChanged_.notify_all();
    if (!discarded.empty()) {
      lock.unlock();
      discarded.clear();  // temporaries removed and inputs closed without the lock
      lock.lock();
    }
  }
}

}  // namespace lyr::replace
