// OrderedDelivery: what N workers make of a producer's items, handed to one consumer in the order
// the items were added, within a bounded window.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace lyr::platform {

// The bounds of a delivery.
struct DeliveryLimits {
  // Items added and not yet delivered whole, at most: the producer waits while so many are.
  size_t window = 1024;
  // Bytes of pieces held for the consumer by the items after the first unfinished one, at most:
  // their workers wait for room.
  size_t heldBytes = size_t{16} << 20;
  // What the first unfinished item may hold beyond heldBytes: its worker waits only for the
  // consumer, never for the items after it.
  size_t headBytes = size_t{1} << 20;
  // The consumer is woken for finished items once they weigh so much together (their pieces'
  // bytes and the weight their workers gave them), or sooner when anything waits for it or no
  // item is being worked on that could add to them. 0: as soon as there is anything.
  uint64_t batchWeight = 0;
};

// What the delivery has held and done so far (its own counters, read under its lock).
struct DeliveryCounters {
  size_t items = 0;       // added and not yet delivered whole
  size_t heldBytes = 0;   // of pieces not yet delivered
  size_t aheadBytes = 0;  // of those, held by items after the first unfinished one
  size_t peakItems = 0;   // the most there ever were of each
  size_t peakHeldBytes = 0;
  size_t peakAheadBytes = 0;
  int idleWorkers = 0;           // workers waiting for an item to take
  int waitingWorkers = 0;        // workers waiting for room for a piece
  bool producerWaiting = false;  // the producer waits for room in the window
  bool consumerWaiting = false;  // the consumer waits for something to deliver
  uint64_t consumerWaits = 0;    // how often the consumer has waited
  uint64_t producerWaits = 0;    // how often the producer has waited for room in the window
  uint64_t idleWaits = 0;        // how often a worker has waited for an item
  uint64_t roomWaits = 0;        // how often a worker has waited for room for a piece
};

// The policy by which workers take items: the first one not taken, in the order they were added.
//
// A policy is called under the delivery's lock: added() once per item added (in order),
// choose() when a worker asks for an item (an index `items` says is untaken, or none for now:
// the worker then waits until an item is added or finished, and asks again), finished() when a
// worker has finished one. `items` offers first() (the first item not delivered whole), end()
// (one past the last added), untaken(index) and item(index).
class InAddedOrder {
 public:
  template <class Items>
  void added(const Items&, uint64_t) {}
  template <class Items>
  std::optional<uint64_t> choose(const Items& items) {
    next_ = std::max(next_, items.first());
    while (next_ < items.end() && !items.untaken(next_)) ++next_;
    if (next_ == items.end()) return std::nullopt;
    return next_++;
  }
  template <class Items>
  void finished(const Items&, uint64_t) {}

 private:
  uint64_t next_ = 0;
};

// Hands what workers make of a producer's items to one consumer, item after item in the order
// they were added, and within an item piece after piece in the order they were handed over.
//
// The producer adds items (add), waiting while a window of them is not delivered whole, and
// closes the list at its end (close). An item added without work is finished as it is added and
// holds no piece (a note in the run's order). Workers take items (take, by the Policy) and hand
// over pieces of each as they go (handOver) and then finish it (finish), with or without a last
// piece. Pieces of items after the first unfinished one wait for room in heldBytes (their workers
// wait); the worker of the first unfinished item waits only while what it and the items before
// it hold passes heldBytes + headBytes, until the consumer has had some of it. (A policy that
// leaves the first unfinished item untaken while it gives out later ones has their pieces taken
// as they come, as nothing could make room for them.) The consumer (deliver) gets, with no lock
// held, piece(index, item, piece) for each piece and end(index, item) after an item's last, each
// answering whether to go on; the first unfinished item's pieces are delivered as they come,
// finished items in batches (DeliveryLimits::batchWeight).
//
// stop(): no item is taken any more; the items taken are finished and delivered in order; the
// items never taken are dropped, and so are the items without work after the first of them;
// the producer's add() answers false. abandon(), or a consumer that answers false: everything
// ends at once, nothing more is delivered, every waiting thread wakes, and every call answers at
// once (add, handOver and deliver false, take and finish none).
//
// No thread ever waits for a fixed time; no lock is held while a worker works or the consumer
// delivers. Item: default-constructible and move-assignable; read-only once added (the consumer
// reads it while its worker may). Piece: movable. Each item's pieces are destroyed by the
// consumer's thread after their delivery, or with the delivery.
template <class Item, class Piece, class Policy = InAddedOrder>
class OrderedDelivery {
 public:
  using Ticket = uint64_t;  // an item's index: 0 for the first one added
  enum class Until : uint8_t {
    kNothing,  // delivers what can be delivered now, without waiting
    kSome,     // waits until a batch can be delivered, delivers it and returns (or at the end)
    kEnd,      // delivers until every item is delivered (closed or stopped) or the end
  };

  explicit OrderedDelivery(DeliveryLimits limits, Policy policy = Policy())
      : limits_(Checked(limits)),
        policy_(std::move(policy)),
        slots_(RingSize(limits_.window)),
        mask_(slots_.size() - 1) {}
  OrderedDelivery(const OrderedDelivery&) = delete;
  OrderedDelivery& operator=(const OrderedDelivery&) = delete;

  // ---- The producer (one thread) ----
  // Adds the next item, waiting while the window is full. False, with the item dropped, once the
  // delivery is stopped or abandoned.
  bool add(Item item, bool work = true) {
    Lock lock(*this);
    return place(lock, item, work);
  }
  // Adds `items` in order as add() adds each, taking the lock once; the number added (fewer
  // once stopped or abandoned). `items` comes back with what the slots held before, for the
  // caller to destroy without the lock.
  size_t add(std::vector<Item>& items, bool work = true) {
    Lock lock(*this);
    size_t added = 0;
    while (added < items.size() && place(lock, items[added], work)) ++added;
    return added;
  }
  // Whether a worker waits for an item now (read without the lock: a hint for a producer that
  // gathers items before it adds them).
  bool hungry() const { return hungry_.load(std::memory_order_relaxed); }
  // Whether add() would wait now.
  bool full() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return end_ - first_ >= limits_.window;
  }
  // No item will be added any more.
  void close() {
    Lock lock(*this);
    closed_ = true;
    lock.allWorkers = true;
    wakeConsumer(lock);
  }

  // ---- The workers ----
  // The next item to work on, waiting until there is one; none once the list is closed with
  // every item taken, or stopped, or abandoned.
  std::optional<Ticket> take() {
    Lock lock(*this);
    return takeLocked(lock);
  }
  // The item of a ticket taken and not yet finished.
  const Item& item(Ticket t) const { return slot(t).item; }
  // Hands a piece of the item over, waiting for room for its `bytes`; false (the piece dropped)
  // once abandoned.
  bool handOver(Ticket t, Piece piece, size_t bytes) {
    Lock lock(*this);
    return put(lock, t, &piece, bytes);
  }
  // The item is finished, with `last` (when given) as its last piece of `bytes`, and `weight`
  // added to its weight. With `takeNext`, then takes the next item as take() does.
  std::optional<Ticket> finish(Ticket t, uint64_t weight = 0, Piece* last = nullptr,
                               size_t bytes = 0, bool takeNext = true) {
    Lock lock(*this);
    if (last && !put(lock, t, last, bytes)) return std::nullopt;
    if (abandoned_.load()) return std::nullopt;
    Slot& s = slot(t);
    s.state = State::kDone;
    s.weight += weight;
    policy_.finished(Items(*this), t);
    if (t == frontier_) advanceFrontier();
    // The policy may choose an item now that it did not before.
    if (!takeNext && idle_ > 0 && untaken_ > 0) ++lock.workers;
    wakeConsumer(lock);
    if (!takeNext) return std::nullopt;
    return takeLocked(lock);
  }

  // ---- The consumer (one thread) ----
  // Delivers to `consumer` (bool piece(Ticket, const Item&, Piece&), bool end(Ticket, const
  // Item&)) as `until` says. False once abandoned or refused (the consumer answered false).
  template <class Consumer>
  bool deliver(Consumer& consumer, Until until = Until::kEnd) {
    Lock lock(*this);
    for (;;) {
      if (until != Until::kNothing) {
        while (!abandoned_.load() && !consumerDue()) {
          consumerWaiting_ = true;
          ++counters_.consumerWaits;
          lock.wait(consumer_);
          consumerWaiting_ = false;
        }
      }
      if (abandoned_.load()) return false;
      if (!deliverable()) return true;  // kNothing with nothing to deliver, or every item had
      // The batch: every finished item before the frontier, and the pieces the frontier has now.
      // Only the frontier's are taken under the lock: the items before it are finished, and no
      // other thread touches them until first_ has passed them.
      const uint64_t from = first_, upto = frontier_;
      size_t frontierBytes = 0;
      if (upto < end_) {
        Slot& s = slot(upto);
        frontierBytes = s.bytes;
        for (Piece& piece : s.pieces) taken_.push_back(std::move(piece));
        s.pieces.clear();
      }
      weight_ = 0;
      lock.release();

      bool go = true;
      size_t released = 0;
      for (uint64_t i = from; i < upto; ++i) {
        Slot& s = slot(i);
        if (s.state != State::kDropped) {
          for (size_t k = 0; go && k < s.pieces.size(); ++k)
            go = consumer.piece(i, s.item, s.pieces[k]);
          if (go) go = consumer.end(i, s.item);
        }
        released += s.bytes;
        s.bytes = 0;
        s.pieces.clear();  // the pieces go on this thread, without the lock
      }
      for (size_t k = 0; go && k < taken_.size(); ++k)
        go = consumer.piece(upto, slot(upto).item, taken_[k]);
      taken_.clear();

      lock.take();
      if (upto < end_) slot(upto).bytes -= frontierBytes;
      held_ -= released + frontierBytes;
      first_ = upto;
      if (!go) {
        abandonLocked();
        return false;
      }
      if (producerWaiting_ && end_ - first_ < limits_.window) lock.producer = true;
      wakeRoom();
      if (until != Until::kEnd && (until == Until::kSome || !deliverable())) return true;
      if (until == Until::kEnd && ended()) return true;
    }
  }

  // Whether every item added has been delivered (or dropped) and none will be added any more.
  bool done() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended();
  }

  // ---- Any thread ----
  void stop() {
    Lock lock(*this);
    if (stopped_) return;
    stopped_ = true;
    bool dropping = false;
    for (uint64_t i = frontier_; i < end_; ++i) {
      Slot& s = slot(i);
      if (s.state == State::kQueued) {
        s.state = State::kDropped;
        --untaken_;
        dropping = true;
      } else if (dropping && !s.work) {
        s.state = State::kDropped;
      }
    }
    advanceFrontier();
    lock.allWorkers = true;
    producer_.notify_all();
    wakeConsumer(lock);
  }
  void abandon() {
    Lock lock(*this);
    abandonLocked();
  }
  bool abandoned() const { return abandoned_.load(std::memory_order_relaxed); }
  DeliveryCounters counters() const {
    std::lock_guard<std::mutex> lock(mutex_);
    DeliveryCounters c = counters_;
    c.items = static_cast<size_t>(end_ - first_);
    c.heldBytes = held_;
    c.aheadBytes = ahead_;
    c.idleWorkers = idle_;
    c.waitingWorkers = static_cast<int>(waiters_.size());
    c.producerWaiting = producerWaiting_;
    c.consumerWaiting = consumerWaiting_;
    return c;
  }

  // What a policy sees of the items (under the lock).
  class Items {
   public:
    explicit Items(const OrderedDelivery& d) : d_(d) {}
    uint64_t first() const { return d_.first_; }
    uint64_t end() const { return d_.end_; }
    bool untaken(uint64_t i) const { return d_.slot(i).state == State::kQueued; }
    const Item& item(uint64_t i) const { return d_.slot(i).item; }

   private:
    const OrderedDelivery& d_;
  };

 private:
  enum class State : uint8_t { kQueued, kTaken, kDone, kDropped };
  struct Slot {
    Item item{};
    std::vector<Piece> pieces;  // handed over, not yet taken by the consumer
    size_t bytes = 0;           // of pieces handed over and not yet delivered
    uint64_t weight = 0;
    State state = State::kDone;
    bool work = false;
  };

  // The delivery's lock, tried a few times before its taker sleeps (it is held for short
  // moments), with the wake-ups decided under it: given once it is released, so that a thread
  // woken does not find it still held, or before its holder waits.
  class Lock {
   public:
    explicit Lock(OrderedDelivery& d) : d_(d), lock_(d.mutex_, std::defer_lock) { take(); }
    ~Lock() {
      if (lock_.owns_lock()) release();
    }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    void take() {
      for (int i = 0; i < kTries; ++i)
        if (lock_.try_lock()) return;
      lock_.lock();
    }
    void release() {
      lock_.unlock();
      give();
    }
    void wait(std::condition_variable& cv) {
      give();
      cv.wait(lock_);
    }

    int workers = 0;          // workers waiting for an item to wake
    bool allWorkers = false;  // or all of them
    bool consumer = false;
    bool producer = false;

   private:
    static constexpr int kTries = 100;
    void give() {
      if (allWorkers)
        d_.work_.notify_all();
      else
        for (; workers > 0; --workers) d_.work_.notify_one();
      if (consumer) d_.consumer_.notify_one();
      if (producer) d_.producer_.notify_one();
      workers = 0;
      allWorkers = consumer = producer = false;
    }
    OrderedDelivery& d_;
    std::unique_lock<std::mutex> lock_;
  };

  // Workers waiting for an item are woken once so many are there to take (one worker: each one
  // that takes an item while more are left wakes the next), so that a producer adding items one
  // by one seldom pays for a wake-up; sooner when the list is closed or the producer waits.
  static constexpr size_t kWakeBatch = 16;

  static DeliveryLimits Checked(DeliveryLimits limits) {
    limits.window = std::max<size_t>(limits.window, 1);
    return limits;
  }
  static size_t RingSize(size_t window) {
    size_t ring = 1;
    while (ring < window) ring <<= 1;
    return ring;
  }
  Slot& slot(uint64_t i) { return slots_[static_cast<size_t>(i & mask_)]; }
  const Slot& slot(uint64_t i) const { return slots_[static_cast<size_t>(i & mask_)]; }

  // The rest is called under the lock.
  bool ended() const { return (closed_ || stopped_) && first_ == end_; }
  bool frontierHasPieces() const { return frontier_ < end_ && !slot(frontier_).pieces.empty(); }
  bool deliverable() const { return first_ < frontier_ || frontierHasPieces(); }
  // Whether the consumer should deliver now rather than wait for more.
  bool consumerDue() const {
    if (ended()) return true;
    if (!deliverable()) return false;
    return frontierHasPieces() || weight_ >= limits_.batchWeight || frontier_ == end_ ||
           slot(frontier_).state != State::kTaken || producerWaiting_ || !waiters_.empty();
  }
  void wakeConsumer(Lock& lock) {
    if (consumerWaiting_ && (abandoned_.load() || consumerDue())) lock.consumer = true;
  }
  void peaks() {
    counters_.peakItems = std::max(counters_.peakItems, static_cast<size_t>(end_ - first_));
    counters_.peakHeldBytes = std::max(counters_.peakHeldBytes, held_);
    counters_.peakAheadBytes = std::max(counters_.peakAheadBytes, ahead_);
  }

  // Adds `item` (swapped with what its slot held), waiting while the window is full; false once
  // stopped or abandoned.
  bool place(Lock& lock, Item& item, bool work) {
    while (!abandoned_.load() && !stopped_ && end_ - first_ >= limits_.window) {
      if (untaken_ > 0 && idle_ > 0) lock.allWorkers = true;
      producerWaiting_ = true;
      ++counters_.producerWaits;
      wakeConsumer(lock);
      lock.wait(producer_);
      producerWaiting_ = false;
    }
    if (abandoned_.load() || stopped_) return false;
    const uint64_t index = end_++;
    Slot& s = slot(index);
    std::swap(s.item, item);
    s.work = work;
    s.state = work ? State::kQueued : State::kDone;
    s.bytes = 0;
    s.weight = 0;
    if (work) ++untaken_;
    updateHungry();
    policy_.added(Items(*this), index);
    if (!work && frontier_ == index) advanceFrontier();
    peaks();
    if (work && idle_ > 0 && untaken_ >= kWakeBatch && lock.workers == 0) ++lock.workers;
    wakeConsumer(lock);
    return true;
  }
  void setIdle(int idle) {
    idle_ = idle;
    updateHungry();
  }
  void updateHungry() { hungry_.store(idle_ > 0 && untaken_ == 0, std::memory_order_relaxed); }

  std::optional<Ticket> takeLocked(Lock& lock) {
    for (;;) {
      if (abandoned_.load() || stopped_) return std::nullopt;
      if (untaken_ > 0) {
        if (const std::optional<uint64_t> chosen = policy_.choose(Items(*this))) {
          Slot& s = slot(*chosen);
          s.state = State::kTaken;
          --untaken_;
          updateHungry();
          if (untaken_ > 0 && idle_ > 0) ++lock.workers;  // the next one wakes the next
          return *chosen;
        }
      } else if (closed_) {
        return std::nullopt;
      }
      setIdle(idle_ + 1);
      ++counters_.idleWaits;
      lock.wait(work_);
      setIdle(idle_ - 1);
    }
  }

  // Whether a piece of `bytes` for item `t` fits now.
  bool roomFor(Ticket t, size_t bytes) const {
    if (t == frontier_)
      return held_ + bytes <= limits_.heldBytes + limits_.headBytes || held_ == ahead_;
    // With the frontier not taken (a policy that takes out of order) nothing may come to free
    // room: the piece is taken as it is.
    if (slot(frontier_).state == State::kQueued) return true;
    return held_ + bytes <= limits_.heldBytes;
  }

  bool put(Lock& lock, Ticket t, Piece* piece, size_t bytes) {
    Slot& s = slot(t);
    while (!abandoned_.load() && !roomFor(t, bytes)) {
      std::condition_variable room;
      const Waiter waiter{t, bytes, &room};
      const auto before = [](const Waiter& a, const Waiter& b) { return a.ticket < b.ticket; };
      waiters_.insert(std::upper_bound(waiters_.begin(), waiters_.end(), waiter, before), waiter);
      ++counters_.roomWaits;
      wakeConsumer(lock);
      lock.wait(room);
      waiters_.erase(std::lower_bound(waiters_.begin(), waiters_.end(), waiter, before));
    }
    if (abandoned_.load()) return false;
    s.pieces.push_back(std::move(*piece));
    s.bytes += bytes;
    s.weight += bytes;
    held_ += bytes;
    if (t > frontier_) ahead_ += bytes;
    peaks();
    if (t == frontier_) wakeConsumer(lock);
    return true;
  }

  // Moves the frontier over the finished and dropped items.
  void advanceFrontier() {
    const uint64_t was = frontier_;
    while (frontier_ < end_) {
      const Slot& s = slot(frontier_);
      if (s.state != State::kDone && s.state != State::kDropped) break;
      if (s.state == State::kDone) weight_ += s.weight;
      ++frontier_;
      if (frontier_ < end_) ahead_ -= slot(frontier_).bytes;  // no longer after the frontier
    }
    if (frontier_ != was) wakeRoom();
  }

  // Wakes the workers whose pieces fit now, in the order of their items (the frontier's first).
  void wakeRoom() {
    size_t promised = 0;  // to the workers woken before
    for (const Waiter& w : waiters_) {
      if (w.ticket == frontier_) {
        if (roomFor(w.ticket, w.need)) w.room->notify_one();
        continue;
      }
      if (!roomFor(w.ticket, promised + w.need)) break;
      promised += w.need;
      w.room->notify_one();
    }
  }

  void abandonLocked() {
    abandoned_.store(true);
    work_.notify_all();
    producer_.notify_all();
    consumer_.notify_all();
    for (const Waiter& w : waiters_) w.room->notify_all();
  }

  const DeliveryLimits limits_;
  Policy policy_;
  std::vector<Slot> slots_;  // a ring: item i is in slots_[i & mask_]
  const uint64_t mask_;

  mutable std::mutex mutex_;
  std::condition_variable work_;      // an item to take, the list closed, stopped, abandoned
  std::condition_variable producer_;  // room in the window, stopped, abandoned
  std::condition_variable consumer_;  // something due to be delivered, the end, abandoned
  std::atomic<bool> abandoned_{false};
  std::atomic<bool> hungry_{false};  // a worker waits for an item, with none untaken
  // Guarded by mutex_.
  uint64_t first_ = 0;     // the first item not delivered whole
  uint64_t frontier_ = 0;  // the first item not finished (nor dropped)
  uint64_t end_ = 0;       // one past the last item added
  size_t untaken_ = 0;     // items with work not taken yet
  size_t held_ = 0;        // bytes of pieces not yet delivered
  size_t ahead_ = 0;       // of those, of items after the frontier
  uint64_t weight_ = 0;    // of finished items before the frontier not yet taken to deliver
  // A worker waiting for room for a piece of `need` bytes of its item.
  struct Waiter {
    Ticket ticket;
    size_t need;
    std::condition_variable* room;  // on the worker's stack
  };
  std::vector<Waiter> waiters_;  // in the order of their items
  int idle_ = 0;                 // workers waiting in take()
  bool closed_ = false, stopped_ = false;
  bool producerWaiting_ = false, consumerWaiting_ = false;
  DeliveryCounters counters_;
  std::vector<Piece> taken_;  // the consumer's thread only: the frontier's pieces it delivers
};

}  // namespace lyr::platform
