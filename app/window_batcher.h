// WindowBatcher: carries a worker's events to a window in batches, one call to the GUI thread each.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ui/window.h"

namespace lyr::app {

// The message by which a batcher's courier has its window show a batch. The window's procedure
// answers it (on the GUI thread) by calling deliver() of the batcher whose cookie is lParam.
constexpr uint32_t kBatchMessage = 0x8001;
// Sent once to the window when a batcher is made (GUI thread). A window procedure that answers a
// number N > 0 asks for a hold at the worker's N-th event (its owner says what it counts; see
// hold()). The program's windows answer 0; tests answer it to stop a run at a known point.
constexpr uint32_t kBatchHoldMessage = 0x8002;

struct BatcherOptions {
  // A batch goes over at most once per slice (the first one after a quiet spell at once).
  std::chrono::milliseconds slice{20};
  // Full batches that may wait for the courier; a worker whose batch is full waits for room.
  std::size_t room = 2;
};

// Carries the events a worker posts to a window, in the order they were posted.
//
// The worker adds each event to the batch being gathered (post). A courier thread of the batcher
// takes that batch, with the full ones handed over before it, when its slice has passed (or at
// once when asked: an urgent post while nothing else waits to be shown, flush, finish, ask; or
// when the worker waits for room), has `prepare` (when given) make each ready on the courier's
// own thread, and hands them to the window with one blocking call to the GUI thread, where
// `deliver` carries each out, in order, on the window's controls. The worker never waits
// for the GUI thread except when `room` full batches already wait (back-pressure) and for a call
// that needs an answer (ask). No lock is held across a call into the GUI thread.
//
// Once the batcher is abandoned (abandon(), or its window marked abandoned) every call returns
// at once: post() answers false, waiting workers wake up, what was not shown is dropped.
//
// Batch: default-constructible and movable, with `bool empty() const`, `bool full() const` (the
// worker hands it over and, when there is no room, waits) and `void clear()` (keeps its storage
// for reuse).
template <class Batch>
class WindowBatcher {
 public:
  // Carries a batch out on the window's controls. GUI thread, from deliver().
  using Deliver = std::function<void(Batch&)>;
  // Makes a batch ready to be shown, on the courier's thread (neither the worker's nor the GUI
  // thread), while the worker gathers the next one: work that need not hold up either.
  using Prepare = std::function<void(Batch&)>;

  // GUI thread; `window` is not null. `cookie` is the lParam of kBatchMessage. Asks the window
  // for its hold point.
  WindowBatcher(ui::Window* window, intptr_t cookie, Deliver deliver, BatcherOptions options = {},
                Prepare prepare = {});
  // Abandons what was not shown and ends the courier. GUI thread, once no worker posts any more
  // and either the window is marked abandoned or everything was shown (finish()): a courier
  // handing a batch to a window that is not abandoned waits for the GUI thread.
  ~WindowBatcher();
  WindowBatcher(const WindowBatcher&) = delete;
  WindowBatcher& operator=(const WindowBatcher&) = delete;

  // ---- Worker side (one worker thread at a time) ----
  // Adds an event to the batch being gathered: calls add(batch), unless abandoned (then false).
  // An urgent event goes over at once while nothing else waits to be shown.
  template <class F>
  bool post(F&& add, bool urgent = false);
  // What was posted goes over now, without waiting for the slice. Does not wait.
  void flush();
  // Returns once everything posted has been shown (or dropped by an abandonment).
  void drain();
  // drain(), then the courier ends (a later post starts another).
  void finish();
  // A call that needs an answer (a message box): made after everything posted before it was
  // shown; `fallback` without a call once abandoned.
  template <class R, class F>
  R ask(R fallback, F&& call);
  bool abandoned() const;

  // ---- GUI side ----
  // Carries out the batch being handed over; the window's procedure calls it on kBatchMessage.
  void deliver();
  void abandon();
  // The longest a posted event waits before it goes over (0: as soon as the courier can).
  void setSlice(std::chrono::milliseconds slice) { slice_.store(slice); }

  // ---- Test seam ----
  // The window's answer to kBatchHoldMessage (0: none).
  std::size_t holdPoint() const { return holdPoint_; }
  // Worker side: waits here until release() (given once it waits) or an abandonment.
  void hold();
  // Waits until the worker waits in hold(), or until abandoned.
  void waitUntilHeld();
  void release();
  // True while the worker waits for room or in hold().
  bool workerWaits() const;

 private:
  using Clock = std::chrono::steady_clock;
  bool gone() const { return abandoned_ || (window_ && window_->isAbandoned()); }
  bool settled() const { return handed_.empty() && waiting_.empty() && !busy_; }
  void startCourier();  // under mutex_
  void courier();
  Batch spare();  // under mutex_
  // Waits on wake_ until `done` holds or the batcher is gone; a window marked abandoned (which
  // does not signal wake_) is seen within kPoll.
  template <class P>
  void waitFor(std::unique_lock<std::mutex>& lock, P done);
  static constexpr std::chrono::milliseconds kPoll{10};

  ui::Window* window_;
  intptr_t cookie_;
  Deliver deliver_;
  Prepare prepare_;
  std::size_t room_;
  std::atomic<std::chrono::milliseconds> slice_;
  std::size_t holdPoint_ = 0;
  std::atomic<bool> abandoned_{false};  // set with mutex_ held, so that waiters see it
  mutable std::mutex mutex_;  // guards everything below; never held across a call to the GUI
  std::condition_variable wake_;
  Batch waiting_;              // being gathered by the worker
  std::deque<Batch> handed_;   // full batches for the courier, oldest first
  std::vector<Batch> spares_;  // cleared batches, their storage kept
  bool now_ = false;           // the waiting batch goes over without waiting for the slice
  bool busy_ = false;          // the courier is handing a batch over
  std::size_t taken_ = 0;      // full batches among those it hands over
  bool done_ = false;          // the courier ends once nothing waits
  bool courierRuns_ = false;
  bool held_ = false, released_ = false, waitsForRoom_ = false;
  Clock::time_point lastTake_ = Clock::time_point::min();  // when the courier took its last batch
  std::thread courierThread_;
  // The batches being handed over, oldest first: the courier's, read by deliver() while the
  // courier waits.
  std::vector<Batch> current_;
};

// ---- Implementation ----

template <class Batch>
WindowBatcher<Batch>::WindowBatcher(ui::Window* window, intptr_t cookie, Deliver deliver,
                                    BatcherOptions options, Prepare prepare)
    : window_(window),
      cookie_(cookie),
      deliver_(std::move(deliver)),
      prepare_(std::move(prepare)),
      room_(options.room ? options.room : 1),
      slice_(options.slice) {
  if (window_) {
    const intptr_t hold = window_->send(kBatchHoldMessage);
    holdPoint_ = hold > 0 ? static_cast<std::size_t>(hold) : 0;
  }
}

template <class Batch>
WindowBatcher<Batch>::~WindowBatcher() {
  abandon();
  if (courierThread_.joinable()) courierThread_.join();
}

template <class Batch>
bool WindowBatcher<Batch>::abandoned() const {
  return gone();
}

template <class Batch>
void WindowBatcher<Batch>::abandon() {
  {
    std::lock_guard lock(mutex_);
    abandoned_ = true;
  }
  wake_.notify_all();
}

template <class Batch>
template <class P>
void WindowBatcher<Batch>::waitFor(std::unique_lock<std::mutex>& lock, P done) {
  while (!gone() && !done()) wake_.wait_for(lock, kPoll);
}

template <class Batch>
template <class F>
bool WindowBatcher<Batch>::post(F&& add, bool urgent) {
  std::unique_lock lock(mutex_);
  if (gone()) return false;
  const bool first = waiting_.empty();
  add(waiting_);
  bool wake = false;
  if (urgent && !now_ && handed_.empty() && !busy_) now_ = wake = true;
  if (waiting_.full()) {
    waitsForRoom_ = true;
    if (!courierRuns_) startCourier();
    wake_.notify_all();  // the courier takes what waits now
    // The courier may take the full batch itself meanwhile.
    // Room: fewer than `room` handed over, and no more than `room` full ones besides the first
    // the courier holds.
    waitFor(lock, [&] {
      return (handed_.size() < room_ && handed_.size() + taken_ <= room_) || !waiting_.full();
    });
    waitsForRoom_ = false;
    if (gone()) return false;
    if (waiting_.full()) {
      handed_.push_back(std::move(waiting_));
      waiting_ = spare();
    }
    wake = true;
  } else if (first) {
    wake = true;  // the courier starts the batch's slice
  }
  if (wake && !courierRuns_) startCourier();
  lock.unlock();
  if (wake) wake_.notify_all();
  return true;
}

template <class Batch>
void WindowBatcher<Batch>::flush() {
  {
    std::lock_guard lock(mutex_);
    if (gone() || (waiting_.empty() && handed_.empty())) return;
    now_ = true;
    if (!courierRuns_) startCourier();
  }
  wake_.notify_all();
}

template <class Batch>
void WindowBatcher<Batch>::drain() {
  std::unique_lock lock(mutex_);
  if (gone() || settled()) return;
  if (!waiting_.empty() || !handed_.empty()) now_ = true;
  if (!courierRuns_) startCourier();
  wake_.notify_all();
  waitFor(lock, [&] { return settled(); });
}

template <class Batch>
void WindowBatcher<Batch>::finish() {
  drain();
  std::unique_lock lock(mutex_);
  if (!courierRuns_) return;
  done_ = true;
  lock.unlock();
  wake_.notify_all();
  courierThread_.join();
  lock.lock();
  done_ = false;
  courierRuns_ = false;
  spares_.clear();
}

template <class Batch>
template <class R, class F>
R WindowBatcher<Batch>::ask(R fallback, F&& call) {
  drain();
  if (abandoned()) return fallback;
  return call();
}

template <class Batch>
void WindowBatcher<Batch>::deliver() {
  if (deliver_)
    for (Batch& batch : current_) deliver_(batch);
}

template <class Batch>
Batch WindowBatcher<Batch>::spare() {
  if (spares_.empty()) return Batch();
  Batch b = std::move(spares_.back());
  spares_.pop_back();
  return b;
}

template <class Batch>
void WindowBatcher<Batch>::startCourier() {
  if (courierThread_.joinable()) courierThread_.join();  // one that ended after an abandonment
  courierRuns_ = true;
  courierThread_ = std::thread([this] { courier(); });
}

template <class Batch>
void WindowBatcher<Batch>::courier() {
  std::unique_lock lock(mutex_);
  for (;;) {
    bool take = false;
    while (!gone()) {
      const Clock::time_point due = lastTake_ + slice_.load();
      const bool now = now_ || Clock::now() >= due;
      // Full batches go when the slice has passed too, unless the worker waits for room: the
      // window shows everything that waits in one turn of its event loop, one paint.
      if ((!handed_.empty() && (now || waitsForRoom_)) || (!waiting_.empty() && now)) {
        take = true;
        break;
      }
      if (!handed_.empty() || !waiting_.empty()) {
        wake_.wait_until(lock, due);
        continue;
      }
      if (done_) break;
      wake_.wait(lock);  // every change that concerns the courier signals wake_
    }
    if (!take) break;
    taken_ = handed_.size();
    while (!handed_.empty()) {
      current_.push_back(std::move(handed_.front()));
      handed_.pop_front();
    }
    if (!waiting_.empty()) {
      if (waiting_.full()) ++taken_;
      current_.push_back(std::move(waiting_));
      waiting_ = spare();
    }
    now_ = false;
    lastTake_ = Clock::now();
    busy_ = true;
    lock.unlock();
    wake_.notify_all();  // room for the worker's next full batch
    if (prepare_)
      for (Batch& batch : current_)
        if (!gone()) prepare_(batch);
    window_->send(kBatchMessage, 0, cookie_);
    lock.lock();
    for (Batch& batch : current_) {
      batch.clear();
      if (spares_.size() <= room_) spares_.push_back(std::move(batch));
    }
    current_.clear();
    taken_ = 0;
    busy_ = false;
    wake_.notify_all();  // a worker waiting for everything to be shown
  }
  if (gone()) {
    handed_.clear();
    waiting_.clear();
  }
  busy_ = false;
  lock.unlock();
  wake_.notify_all();
}

template <class Batch>
void WindowBatcher<Batch>::hold() {
  std::unique_lock lock(mutex_);
  held_ = true;
  released_ = false;
  lock.unlock();
  wake_.notify_all();
  lock.lock();
  waitFor(lock, [&] { return released_; });
  held_ = false;
}

template <class Batch>
void WindowBatcher<Batch>::waitUntilHeld() {
  std::unique_lock lock(mutex_);
  waitFor(lock, [&] { return held_; });
}

template <class Batch>
void WindowBatcher<Batch>::release() {
  {
    std::lock_guard lock(mutex_);
    released_ = true;
  }
  wake_.notify_all();
}

template <class Batch>
bool WindowBatcher<Batch>::workerWaits() const {
  std::lock_guard lock(mutex_);
  return held_ || waitsForRoom_;
}

}  // namespace lyr::app
