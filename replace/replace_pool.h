// The rewrite of a walk's files by a pool of worker threads, made durable together and reported in
// walk order.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "replace/file_step.h"
#include "replace/replace_walk.h"
#include "replace/run_state.h"

namespace lyr::replace {

// One thread per core (at most kMaxThreads): the threads of a run unless told otherwise.
int ThreadsOnEveryCore();

// The steps of a walk (WalkForReplace) carried out by `threads` workers, each with its own
// FileWork, running the per-file step RewriteFile. The sink is called on the thread that calls
// the steps and finish() (the run's thread) only, and hears exactly what the run on its own
// thread would say, in the same order: per file its status text and then its log lines, or its
// failure; backups skipped and directories not listed where the walk met them. At most a window
// of files is taken ahead of the file being reported (the walk waits while it is full).
//
// Workers spread over the directories of the window: each takes the next file of the first
// directory no other worker is rewriting in, so that they do not queue for one directory's lock
// (and, on most disk file systems, for one group's inodes).
//
// Durability: a rewritten file's temporary is written whole and then made durable together with
// those of the other files written meanwhile: a syncing thread takes them as a batch and, on a
// local disk file system, syncs the whole file system once (SyncFileSystem, which writes them
// all), then each file's writes are checked; elsewhere each one's write-back is started as it is
// written, and the syncing thread releases the batch to the workers, which sync its files all at
// once, so that one journal commit serves the batch. Only a durable
// temporary is moved into place, and the file is reported once its directory has been synced
// after the move (by the next sync of the file system, or on its own), so that its new name is
// durable as well. At every instant each file is its old or its new content under its name, as
// with a commit of its own. When finish() returns, every file reported as rewritten is durable.
//
// A stop (status UserStop: StopReplace, a sink that declines, a closed window) ends the run after
// the files in flight: no file is taken any more, those taken are finished (committed, or left
// untouched when they failed) and reported in walk order, those never taken are not, nor is what
// the walk met after the first of them; the walk is told no more.
class ReplacePool : public RunSteps {
 public:
  ReplacePool(RunState& state, int threads);
  ~ReplacePool() override;  // finish() when not called yet
  ReplacePool(const ReplacePool&) = delete;
  ReplacePool& operator=(const ReplacePool&) = delete;

  void rewrite(std::string_view directory, std::string_view name) override;
  void skippedBackup(std::string_view path) override;
  void failed(std::string_view path, std::error_code reason) override;

  // Waits for every file taken, reports what is left, and joins the threads.
  void finish();

 private:
  enum class Kind : uint8_t { kFile, kSkippedBackup, kFailed };
  // kQueued → kWorking → (kDone, or kWritten → kSyncing → kSynced → kMoved → kDone).
  enum class State : uint8_t { kQueued, kWorking, kWritten, kSyncing, kSynced, kMoved, kDone };
  struct Item {
    Kind kind = Kind::kFile;
    State state = State::kQueued;             // guarded by mutex_
    std::string directory;                    // a file's directory, or the path of a note
    std::string name;                         // a file's name
    std::error_code reason;                   // of a note kFailed
    FileReport report;                        // a file's outcome, read once it is kDone
    std::unique_ptr<PendingRewrite> pending;  // from kWritten until committed
    bool started = false;                     // the run's thread only: its status text was shown
    bool together = false;      // its file system is synced whole for a batch (from kWritten)
    std::error_code synced;     // the syncing thread's: why its last sync failed
    uint64_t directoryRun = 0;  // a file's place among the window's directories
  };
  // Consecutive files of the walk in one directory, and the workers rewriting in it.
  struct DirectoryRun {
    uint64_t next = 0;  // the walk number of the first of its files no worker has looked at
    uint64_t end = 0;   // one past its last file so far
    int workers = 0;
  };

  void push(Item item);
  void flush();  // hands the walk's batch to the window
  // Reports the items at the head of the window that are done (after a stop, drops those never
  // taken); with `wait`, waits until the head is done.
  void reportHead(std::unique_lock<std::mutex>& lock, bool wait);
  void report(Item& item);
  bool stopped() const;
  Item* take();           // the next file for a worker, or null (under the lock)
  void done(Item* item);  // a file taken is finished (under the lock)
  void work();
  void syncLoop();
  // Whether the syncing thread should sync now: enough to sync, or nothing else can go on.
  bool syncDue() const;

  RunState& state_;
  const size_t window_;    // the most items ahead of the one being reported
  const size_t inFlight_;  // the most files open at once (each holds two descriptors)
  const size_t batch_;     // files written that make a sync due
  std::vector<std::thread> workers_;
  std::thread syncer_;
  bool finished_ = false;
  std::vector<Item> pushed_;    // the run's thread only: items not yet in the window
  std::string lastDirectory_;   // the run's thread only: the directory of the last file pushed
  std::vector<Item> reported_;  // the run's thread only: items being reported

  std::mutex mutex_;
  std::condition_variable workChanged_;  // something to take, or quitting
  std::condition_variable syncChanged_;  // something to sync, or quitting
  std::condition_variable headChanged_;  // an item done
  // Guarded by mutex_.
  std::deque<Item> items_;  // the window: items_[i] is walk item base_ + i
  uint64_t base_ = 0;
  std::deque<DirectoryRun> runs_;  // runs_[i] is directory run runBase_ + i
  uint64_t runBase_ = 0;
  uint64_t firstOpenRun_ = 0;   // runs before it have no file left to take
  bool dropping_ = false;       // stopped, and a file never taken was dropped from the head
  size_t holding_ = 0;          // files taken and not yet done
  std::vector<Item*> written_;  // temporaries to sync
  std::vector<Item*> toSync_;   // released by the syncing thread, to be synced by a worker
  std::vector<Item*> synced_;   // synced, to be moved into place by a worker
  std::vector<Item*> moved_;    // moved, their names to be synced
  int busy_ = 0;                // workers rewriting or committing
  size_t queued_ = 0;           // files in the window that no worker has taken yet
  bool waiting_ = false;        // the run's thread waits for the head of the window
  int idle_ = 0;                // workers waiting for something to take
  bool quitting_ = false;
};

}  // namespace lyr::replace
