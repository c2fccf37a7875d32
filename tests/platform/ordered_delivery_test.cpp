// The ordered delivery: items worked on by N threads in any order come to the consumer in the
// order they were added, within the window and the byte bounds; stop, refusal and abandon.
#include "platform/ordered_delivery.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace lyr::platform {
namespace {

// An item of the tests: its number, how many pieces its worker makes of it (the last one with the
// finish) and how long each piece's bytes are; `work` false: a note without work.
struct Job {
  int id = -1;
  int pieces = 0;
  size_t size = 8;
  bool work = true;
};

// Takes the last item not taken: the items are finished far out of their order.
class LastFirst {
 public:
  template <class Items>
  void added(const Items&, uint64_t) {}
  template <class Items>
  std::optional<uint64_t> choose(const Items& items) {
    for (uint64_t i = items.end(); i > items.first(); --i)
      if (items.untaken(i - 1)) return i - 1;
    return std::nullopt;
  }
  template <class Items>
  void finished(const Items&, uint64_t) {}
};

// "ID.K", filled up with '-' to the job's size.
std::string PieceOf(const Job& job, int k) {
  std::string piece = std::to_string(job.id) + "." + std::to_string(k);
  piece.resize(std::max(piece.size(), job.size), '-');
  return piece;
}
std::string Label(const std::string& piece) { return piece.substr(0, piece.find('-')); }

// What the consumer saw, as text: "ID.K" per piece, "ID end" per item.
std::string Expected(const std::vector<Job>& jobs) {
  std::string text;
  for (const Job& job : jobs) {
    for (int k = 0; k < job.pieces; ++k) text += Label(PieceOf(job, k)) + "\n";
    text += std::to_string(job.id) + " end\n";
  }
  return text;
}

// Some work of a random length, so that the workers finish their items in a random order.
void Busy(std::mt19937& random, unsigned most) {
  volatile unsigned sink = 0;
  const unsigned n = most == 0 ? 0 : random() % most;
  for (unsigned i = 0; i < n; ++i) sink = sink + i;
  if (random() % 16 == 0) std::this_thread::yield();
}

std::vector<Job> Jobs(int count, uint32_t seed, size_t maxSize = 24, int maxPieces = 4) {
  std::mt19937 random(seed);
  std::vector<Job> jobs(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    Job& job = jobs[static_cast<size_t>(i)];
    job.id = i;
    job.work = random() % 10 != 0;
    job.pieces = job.work ? static_cast<int>(random() % (maxPieces + 1)) : 0;
    job.size = 1 + random() % maxSize;
  }
  return jobs;
}

template <class Delivery>
void Work(Delivery& d, uint32_t seed, unsigned busy,
          std::vector<std::atomic<bool>>* taken = nullptr) {
  std::mt19937 random(seed);
  std::optional<uint64_t> t = d.take();
  while (t) {
    const Job& job = d.item(*t);
    if (taken) (*taken)[static_cast<size_t>(job.id)] = true;
    bool go = true;
    for (int k = 0; go && k + 1 < job.pieces; ++k) {
      Busy(random, busy);
      std::string piece = PieceOf(job, k);
      const size_t bytes = piece.size();
      go = d.handOver(*t, std::move(piece), bytes);
    }
    Busy(random, busy);
    if (!go) return;
    if (job.pieces > 0) {
      std::string last = PieceOf(job, job.pieces - 1);
      const size_t bytes = last.size();
      t = d.finish(*t, 1, &last, bytes);
    } else {
      t = d.finish(*t, 1);
    }
  }
}

// Records what it is given; answers false at its event number `refuseAt` (from 0), calls `onEnd`
// after each item's end, and works `busy` per piece (a slow consumer).
struct Recorder {
  bool piece(uint64_t index, const Job& job, std::string& piece) {
    check(index, job);
    text += Label(piece) + "\n";
    Busy(random, busy);
    return events++ != refuseAt;
  }
  bool end(uint64_t index, const Job& job) {
    check(index, job);
    text += std::to_string(job.id) + " end\n";
    ids.push_back(job.id);
    if (onEnd) onEnd(ids.size());
    return events++ != refuseAt;
  }
  void check(uint64_t index, const Job& job) { EXPECT_EQ(index, static_cast<uint64_t>(job.id)); }
  std::string text;
  std::vector<int> ids;  // the items ended, in order
  long events = 0;
  long refuseAt = -1;
  unsigned busy = 0;
  std::mt19937 random{7};
  std::function<void(size_t)> onEnd;
};

template <class Policy = InAddedOrder>
using Delivery = OrderedDelivery<Job, std::string, Policy>;

// Runs the producer and `workers` workers on threads of their own and the consumer here; false
// when the consumer's deliver() answered false. The producer stops at the first add() refused.
template <class Policy>
bool RunAll(Delivery<Policy>& d, const std::vector<Job>& jobs, int workers, Recorder& consumer,
            uint32_t seed, unsigned busy = 2000, std::vector<std::atomic<bool>>* taken = nullptr,
            int* added = nullptr, size_t batch = 0) {
  std::vector<std::thread> threads;
  for (int w = 0; w < workers; ++w)
    threads.emplace_back([&, w] { Work(d, seed * 31 + static_cast<uint32_t>(w), busy, taken); });
  std::thread producer([&] {
    int n = 0;
    std::vector<Job> gathered;  // with `batch`: added several at a time, at once when hungry
    const auto flush = [&] {
      const size_t count = gathered.size();
      const bool all = d.add(gathered) == count;
      n += all ? static_cast<int>(count) : 0;
      gathered.clear();
      return all;
    };
    for (const Job& job : jobs) {
      if (batch > 0 && job.work) {
        gathered.push_back(job);
        if ((gathered.size() < batch && !d.hungry()) || flush()) continue;
        break;
      }
      if (!flush() || !d.add(job, job.work)) break;
      ++n;
    }
    flush();
    if (added) *added = n;
    d.close();
  });
  const bool delivered = d.deliver(consumer);
  producer.join();
  for (std::thread& t : threads) t.join();
  return delivered;
}

TEST(OrderedDelivery, WorkersFinishingInRandomOrderDeliverInOrder) {
  const struct {
    int workers;
    size_t window;
    uint64_t batchWeight;
    bool lastFirst;
    uint32_t seed;
    size_t batch;  // items the producer adds at a time
  } cases[] = {
      {1, 64, 0, false, 1, 0},    {4, 8, 0, false, 2, 0},    {8, 256, 0, false, 3, 0},
      {8, 256, 40, false, 4, 0},  {3, 1, 0, false, 5, 0},    {8, 16, 0, true, 6, 0},
      {5, 300, 1000, true, 7, 0}, {16, 32, 10, false, 8, 0}, {8, 100, 1000, false, 9, 32},
      {6, 20, 0, true, 10, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("workers " + std::to_string(c.workers) + " window " + std::to_string(c.window) +
                 " seed " + std::to_string(c.seed));
    const std::vector<Job> jobs = Jobs(1500, c.seed);
    const DeliveryLimits limits{c.window, 1 << 20, 1 << 16, c.batchWeight};
    Recorder consumer;
    DeliveryCounters counters;
    bool delivered;
    if (c.lastFirst) {
      Delivery<LastFirst> d(limits);
      delivered = RunAll(d, jobs, c.workers, consumer, c.seed, 2000, nullptr, nullptr, c.batch);
      counters = d.counters();
      EXPECT_TRUE(d.done());
    } else {
      Delivery<InAddedOrder> d(limits);
      delivered = RunAll(d, jobs, c.workers, consumer, c.seed, 2000, nullptr, nullptr, c.batch);
      counters = d.counters();
      EXPECT_TRUE(d.done());
    }
    EXPECT_TRUE(delivered);
    EXPECT_EQ(consumer.text, Expected(jobs));
    EXPECT_LE(counters.peakItems, c.window);
    EXPECT_EQ(counters.items, 0u);
    EXPECT_EQ(counters.heldBytes, 0u);
  }
}

// Stop once the consumer has had `after` items: every item taken is delivered whole and in order,
// no item never taken is, nor any note after the first of those; the producer is refused.
TEST(OrderedDelivery, StopDeliversTheItemsTakenAndDropsTheRest) {
  const struct {
    int workers;
    size_t after;
    bool lastFirst;
    uint32_t seed;
  } cases[] = {{4, 1, false, 11}, {8, 200, false, 12}, {8, 50, true, 13}, {2, 0, true, 14}};
  for (const auto& c : cases) {
    SCOPED_TRACE("workers " + std::to_string(c.workers) + " after " + std::to_string(c.after));
    const std::vector<Job> jobs = Jobs(3000, c.seed);
    const DeliveryLimits limits{128, 1 << 20, 1 << 16, 0};
    std::vector<std::atomic<bool>> taken(jobs.size());
    Recorder consumer;
    int added = 0;
    bool delivered;
    const auto run = [&](auto& d) {
      consumer.onEnd = [&](size_t ended) {
        if (ended == c.after) d.stop();
      };
      if (c.after == 0) d.stop();
      delivered = RunAll(d, jobs, c.workers, consumer, c.seed, 2000, &taken, &added);
      EXPECT_FALSE(d.add(Job{}));
      EXPECT_EQ(d.take(), std::nullopt);
    };
    if (c.lastFirst) {
      Delivery<LastFirst> d(limits);
      run(d);
    } else {
      Delivery<InAddedOrder> d(limits);
      run(d);
    }
    EXPECT_TRUE(delivered);
    EXPECT_LT(added, static_cast<int>(jobs.size()));  // the producer was refused
    // What should have come: the items taken, and the notes before the first item never taken.
    std::vector<Job> expected;
    bool dropping = false;
    for (int i = 0; i < added; ++i) {
      const Job& job = jobs[static_cast<size_t>(i)];
      if (job.work && !taken[static_cast<size_t>(i)]) dropping = true;
      if (job.work ? taken[static_cast<size_t>(i)].load() : !dropping) expected.push_back(job);
    }
    EXPECT_EQ(consumer.text, Expected(expected));
    EXPECT_GE(consumer.ids.size(), c.after);
  }
}

// A consumer that answers false ends the run there: nothing more comes, every thread ends.
TEST(OrderedDelivery, RefusingConsumerEndsTheRun) {
  for (const long refuseAt : {0L, 1L, 37L, 700L}) {
    for (const bool lastFirst : {false, true}) {
      SCOPED_TRACE("refuse at " + std::to_string(refuseAt) + (lastFirst ? " last first" : ""));
      const std::vector<Job> jobs = Jobs(2000, 21);
      Recorder consumer;
      consumer.refuseAt = refuseAt;
      bool delivered;
      const auto run = [&](auto& d) {
        delivered = RunAll(d, jobs, 6, consumer, 21);
        EXPECT_TRUE(d.abandoned());
        EXPECT_FALSE(d.add(Job{}));
        EXPECT_EQ(d.take(), std::nullopt);
        EXPECT_FALSE(d.deliver(consumer));
      };
      if (lastFirst) {
        Delivery<LastFirst> d({64, 1 << 20, 1 << 16, 0});
        run(d);
      } else {
        Delivery<InAddedOrder> d({64, 1 << 20, 1 << 16, 0});
        run(d);
      }
      EXPECT_FALSE(delivered);
      EXPECT_EQ(consumer.events, refuseAt + 1);
      // What came is the start of what a whole run delivers.
      EXPECT_EQ(Expected(jobs).rfind(consumer.text, 0), 0u);
    }
  }
}

// A slow consumer: the items and bytes held never pass the bounds, and the bounds are reached.
TEST(OrderedDelivery, HeldPiecesStayWithinTheBounds) {
  const struct {
    int workers;
    size_t window, held, head;
  } cases[] = {{6, 32, 4096, 1024}, {12, 200, 20000, 512}, {3, 8, 1000, 600}};
  for (const auto& c : cases) {
    SCOPED_TRACE("workers " + std::to_string(c.workers) + " held " + std::to_string(c.held));
    const size_t largest = std::min<size_t>(512, c.head);
    const std::vector<Job> jobs = Jobs(1500, 31, largest, 6);
    Delivery<InAddedOrder> d({c.window, c.held, c.head, 0});
    Recorder consumer;
    consumer.busy = 20000;
    EXPECT_TRUE(RunAll(d, jobs, c.workers, consumer, 31, 200));
    EXPECT_EQ(consumer.text, Expected(jobs));
    const DeliveryCounters counters = d.counters();
    EXPECT_LE(counters.peakItems, c.window);
    EXPECT_LE(counters.peakAheadBytes, c.held);
    EXPECT_LE(counters.peakHeldBytes, c.held + c.head);
    // The consumer was slow enough for the bounds to hold the workers back.
    EXPECT_EQ(counters.peakItems, c.window);
    EXPECT_GE(counters.peakHeldBytes + largest, c.held);
  }
}

// Waits (a bounded time) until `ready` holds of the delivery's counters.
template <class D, class F>
bool AwaitCounters(const D& d, F ready) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!ready(d.counters())) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

// The first unfinished item's pieces come while its worker still works (whatever the batch
// weight), and a piece larger than every bound comes through once its item is the first.
TEST(OrderedDelivery, FirstItemStreamsAndOversizedPiecesPass) {
  Delivery<InAddedOrder> d({16, 100, 50, uint64_t{1} << 40});
  std::atomic<int> seen{0};
  struct Streamed {
    bool piece(uint64_t index, const Job&, std::string& piece) {
      text += std::to_string(index) + ":" + std::to_string(piece.size()) + " ";
      ++*seen;
      return true;
    }
    bool end(uint64_t index, const Job&) {
      text += std::to_string(index) + " end ";
      return true;
    }
    std::atomic<int>* seen;
    std::string text;
  } consumer{&seen, {}};
  ASSERT_TRUE(d.add(Job{0, 2, 8, true}));
  ASSERT_TRUE(d.add(Job{1, 1, 8, true}));
  d.close();
  std::atomic<bool> streamed{false};
  std::thread first([&] {
    const std::optional<uint64_t> t = d.take();
    ASSERT_EQ(t, std::optional<uint64_t>(0));
    EXPECT_TRUE(d.handOver(*t, std::string(10, 'a'), 10));
    // Nothing else goes on: the consumer has it before the item is finished.
    EXPECT_TRUE(AwaitCounters(d, [&](const DeliveryCounters&) { return seen.load() == 1; }));
    streamed = true;
    // Item 1's worker waits with its oversized piece until this one is finished.
    EXPECT_TRUE(AwaitCounters(d, [](const DeliveryCounters& c) { return c.waitingWorkers == 1; }));
    EXPECT_EQ(d.finish(*t, 0, nullptr, 0, false), std::nullopt);
  });
  std::thread second([&] {
    ASSERT_TRUE(AwaitCounters(d, [&](const DeliveryCounters&) { return streamed.load(); }));
    std::optional<uint64_t> t = d.take();
    ASSERT_EQ(t, std::optional<uint64_t>(1));
    std::string big(1000, 'b');
    EXPECT_EQ(d.finish(*t, 0, &big, big.size()), std::nullopt);
  });
  EXPECT_TRUE(d.deliver(consumer));
  first.join();
  second.join();
  EXPECT_EQ(consumer.text, "0:10 0 end 1:1000 1 end ");
}

// abandon() wakes every thread that waits: the producer for the window, the workers for room or
// for an item, the consumer for something to deliver; each call answers at once.
TEST(OrderedDelivery, AbandonWakesEveryWaitingThread) {
  for (const bool withItems : {true, false}) {
    SCOPED_TRACE(withItems ? "workers waiting for room" : "workers waiting for an item");
    Delivery<InAddedOrder> d({4, 100, 40, 0});
    constexpr int kWorkers = 3;
    std::vector<std::thread> threads;
    std::atomic<int> refused{0};
    for (int w = 0; w < kWorkers; ++w) {
      threads.emplace_back([&] {
        const std::optional<uint64_t> t = d.take();
        if (!t) {
          ++refused;
          return;
        }
        // Pieces until there is no room: the consumer is not there yet.
        while (d.handOver(*t, std::string(30, 'x'), 30)) {
        }
        ++refused;
        EXPECT_EQ(d.finish(*t), std::nullopt);
      });
    }
    bool added = true;
    std::thread producer([&] {
      if (!withItems) return;
      for (int i = 0; added && i < 100; ++i) added = d.add(Job{i, 1, 8, true});
    });
    if (withItems) {
      ASSERT_TRUE(AwaitCounters(d, [](const DeliveryCounters& c) {
        return c.producerWaiting && c.waitingWorkers == kWorkers;
      }));
    } else {
      ASSERT_TRUE(
          AwaitCounters(d, [](const DeliveryCounters& c) { return c.idleWorkers == kWorkers; }));
    }
    // The consumer waits too when there is nothing to deliver; with items it comes only after.
    Recorder consumer;
    bool delivered = true;
    std::thread consumerThread;
    if (!withItems) {
      consumerThread = std::thread([&] { delivered = d.deliver(consumer); });
      ASSERT_TRUE(AwaitCounters(d, [](const DeliveryCounters& c) { return c.consumerWaiting; }));
    }
    d.abandon();
    producer.join();
    for (std::thread& t : threads) t.join();
    if (withItems) delivered = d.deliver(consumer);
    if (consumerThread.joinable()) consumerThread.join();
    EXPECT_EQ(refused.load(), kWorkers);
    EXPECT_FALSE(added && withItems);
    EXPECT_FALSE(delivered);
    EXPECT_EQ(consumer.events, 0);
  }
}

}  // namespace
}  // namespace lyr::platform
