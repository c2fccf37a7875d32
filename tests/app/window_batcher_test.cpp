// The window batcher on the headless adapter: order, slices, urgent events, back-pressure,
// abandonment while the worker waits, the final flush, calls that need an answer, the hold.
#include "app/window_batcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include "platform/headless/headless_adapter.h"
#include "platform/headless/headless_windows.h"

namespace lyr::app {
namespace {

using namespace std::chrono_literals;

// A batch of numbers, full at kLimit of them.
template <std::size_t kLimit>
struct Numbers {
  std::vector<int> values;
  bool empty() const { return values.empty(); }
  bool full() const { return values.size() >= kLimit; }
  void clear() { values.clear(); }
};

// The window answers kBatchMessage by calling the std::function<void()> its lParam points to.
intptr_t KidProc(ui::Window*, uint32_t message, uintptr_t, intptr_t lParam) {
  if (message == kBatchMessage) (*reinterpret_cast<std::function<void()>*>(lParam))();
  return 0;
}
// The same window, asking for a hold at the worker's third event.
intptr_t HeldKidProc(ui::Window* w, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (message == kBatchHoldMessage) return 3;
  return KidProc(w, message, wParam, lParam);
}
intptr_t FrameProc(ui::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

// Waits for `done`, at most ten seconds (a limit that no correct run comes near).
template <class F>
bool WaitUntil(F done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done())
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    else
      std::this_thread::sleep_for(1ms);
  return true;
}

std::vector<int> Range(int from, int to) {
  std::vector<int> v(static_cast<std::size_t>(to - from + 1));
  std::iota(v.begin(), v.end(), from);
  return v;
}

class WindowBatcherTest : public ::testing::Test {
 protected:
  WindowBatcherTest() {
    adapter_.registerClass({"Kid", KidProc, ""});
    adapter_.registerClass({"HeldKid", HeldKidProc, ""});
    ui::FrameSpec spec;
    spec.className = "F";
    spec.proc = FrameProc;
    mdi_ = adapter_.createFrame(spec)->mdiClient();
    window_ = mdi_->createChild("Kid", 0);
  }

  template <std::size_t kLimit>
  std::unique_ptr<WindowBatcher<Numbers<kLimit>>> make(BatcherOptions options,
                                                       ui::Window* window = nullptr) {
    auto batcher = std::make_unique<WindowBatcher<Numbers<kLimit>>>(
        window ? window : window_, reinterpret_cast<intptr_t>(&deliverCurrent_),
        [this](Numbers<kLimit>& batch) {
          std::lock_guard lock(mutex_);
          shown_.push_back(batch.values);
        },
        options);
    deliverCurrent_ = [raw = batcher.get()] { raw->deliver(); };
    return batcher;
  }
  // The batches the window showed, in order, and all their numbers.
  std::vector<std::vector<int>> shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  std::vector<int> all() const {
    std::vector<int> out;
    for (const auto& batch : shown()) out.insert(out.end(), batch.begin(), batch.end());
    return out;
  }

  headless::HeadlessAdapter adapter_;
  ui::MdiClient* mdi_ = nullptr;
  ui::Window* window_ = nullptr;
  std::function<void()> deliverCurrent_;
  mutable std::mutex mutex_;  // guards shown_
  std::vector<std::vector<int>> shown_;
};

TEST_F(WindowBatcherTest, KeepsTheOrderAndFinishShowsEverything) {
  auto batcher = make<7>({.slice = 0ms, .room = 2});
  std::vector<int> whenFinished;
  std::thread worker([&] {
    for (int i = 1; i <= 5000; ++i)
      EXPECT_TRUE(batcher->post([i](auto& b) { b.values.push_back(i); }));
    batcher->finish();
    whenFinished = all();
  });
  worker.join();
  EXPECT_EQ(whenFinished, Range(1, 5000));
  const auto batches = shown();
  EXPECT_GT(batches.size(), 1u);
  for (const auto& batch : batches) {
    EXPECT_FALSE(batch.empty());
    EXPECT_LE(batch.size(), 7u);
  }
  // A later post starts another courier.
  std::thread again([&] {
    batcher->post([](auto& b) { b.values.push_back(5001); });
    batcher->finish();
  });
  again.join();
  EXPECT_EQ(all(), Range(1, 5001));
}

// The first event after a quiet spell goes at once; what follows within the slice goes together,
// when the slice has passed, without another post.
TEST_F(WindowBatcherTest, EventsOfOneSliceGoTogether) {
  auto batcher = make<1000>({.slice = 1h, .room = 2});
  batcher->post([](auto& b) { b.values.push_back(1); });
  ASSERT_TRUE(WaitUntil([&] { return shown().size() == 1; }));
  for (int i = 2; i <= 4; ++i) batcher->post([i](auto& b) { b.values.push_back(i); });
  batcher->drain();
  EXPECT_EQ(shown(), (std::vector<std::vector<int>>{{1}, {2, 3, 4}}));

  batcher->setSlice(20ms);
  batcher->post([](auto& b) { b.values.push_back(5); });
  ASSERT_TRUE(WaitUntil([&] { return shown().size() == 3; }));
  EXPECT_EQ(shown().back(), std::vector<int>{5});
  batcher->finish();
}

// Full batches wait for the slice too, unless the worker needs room; what waits then goes over in
// one call to the GUI thread, in order, batch by batch, after `prepare` made each ready.
TEST_F(WindowBatcherTest, WhatWaitsGoesOverInOneTurn) {
  using Batch = Numbers<2>;
  std::atomic<int> turns{0}, prepared{0};
  auto batcher = std::make_unique<WindowBatcher<Batch>>(
      window_, reinterpret_cast<intptr_t>(&deliverCurrent_),
      [this](Batch& batch) {
        std::lock_guard lock(mutex_);
        shown_.push_back(batch.values);
      },
      BatcherOptions{.slice = 1h, .room = 4},
      [&](Batch& batch) {
        ++prepared;
        for (int& v : batch.values) v = -v;
      });
  deliverCurrent_ = [&, raw = batcher.get()] {
    ++turns;
    raw->deliver();
  };
  batcher->post([](auto& b) { b.values.push_back(1); });  // the first goes at once
  ASSERT_TRUE(WaitUntil([&] { return turns.load() == 1; }));
  for (int i = 2; i <= 8; ++i) batcher->post([i](auto& b) { b.values.push_back(i); });
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(turns.load(), 1);  // three full batches and one begun wait for the slice
  batcher->drain();
  EXPECT_EQ(turns.load(), 2);
  EXPECT_EQ(prepared.load(), 5);
  EXPECT_EQ(shown(), (std::vector<std::vector<int>>{{-1}, {-2, -3}, {-4, -5}, {-6, -7}, {-8}}));
  // A worker that needs room does not wait for the slice.
  std::thread worker([&] {
    for (int i = 9; i <= 30; ++i) batcher->post([i](auto& b) { b.values.push_back(i); });
  });
  worker.join();
  EXPECT_GE(turns.load(), 3);
  batcher->finish();
  EXPECT_EQ(all().size(), 30u);
}

// An urgent event goes at once while nothing else waits to be shown, with what waits before it.
TEST_F(WindowBatcherTest, AnUrgentEventGoesAtOnce) {
  auto batcher = make<1000>({.slice = 1h, .room = 2});
  batcher->post([](auto& b) { b.values.push_back(1); });
  ASSERT_TRUE(WaitUntil([&] { return shown().size() == 1; }));
  batcher->post([](auto& b) { b.values.push_back(2); });
  batcher->post([](auto& b) { b.values.push_back(3); }, true);
  ASSERT_TRUE(WaitUntil([&] { return shown().size() == 2; }));
  EXPECT_EQ(shown(), (std::vector<std::vector<int>>{{1}, {2, 3}}));
  batcher->finish();
}

// While the GUI thread is busy, the worker goes on until `room` full batches wait, then waits;
// everything goes over in order once the GUI thread is free again.
TEST_F(WindowBatcherTest, BackPressureBoundsWhatWaits) {
  auto batcher = make<1>({.slice = 0ms, .room = 2});
  std::atomic<int> posted{0};
  std::unique_lock gui(adapter_.mutex());  // the GUI thread runs a long procedure
  std::thread worker([&] {
    for (int i = 1; i <= 20; ++i) {
      batcher->post([i](auto& b) { b.values.push_back(i); });
      ++posted;
    }
    batcher->finish();
  });
  ASSERT_TRUE(WaitUntil([&] { return batcher->workerWaits(); }));
  // One batch with the courier, `room` handed over, one full batch in the worker's hands.
  EXPECT_LE(posted.load(), 3);
  EXPECT_TRUE(shown().empty());
  gui.unlock();
  worker.join();
  EXPECT_EQ(posted.load(), 20);
  EXPECT_EQ(all(), Range(1, 20));
}

// A window closed while its worker waits for room: the worker's call returns at once, and so does
// every later call; nothing more is shown. Either the batcher's abandonment or the window's
// mark alone is enough.
TEST_F(WindowBatcherTest, AbandonWhileTheWorkerWaits) {
  for (const bool markWindowOnly : {false, true}) {
    SCOPED_TRACE(markWindowOnly);
    ui::Window* window = mdi_->createChild("Kid", 0);
    auto batcher = make<1>({.slice = 0ms, .room = 2}, window);
    std::atomic<int> accepted{0};
    std::unique_lock gui(adapter_.mutex());
    std::thread worker([&] {
      for (int i = 1; i <= 20; ++i)
        if (batcher->post([i](auto& b) { b.values.push_back(i); })) ++accepted;
      batcher->finish();
      EXPECT_EQ(batcher->ask(-1, [] { return 1; }), -1);
    });
    ASSERT_TRUE(WaitUntil([&] { return batcher->workerWaits(); }));
    if (!markWindowOnly) batcher->abandon();
    window->markAbandoned();
    worker.join();
    EXPECT_LE(accepted.load(), 3);
    EXPECT_TRUE(batcher->abandoned());
    gui.unlock();
    batcher.reset();
    EXPECT_TRUE(shown().empty());
  }
}

// A call that needs an answer comes after everything posted before it.
TEST_F(WindowBatcherTest, AskComesAfterWhatWasPosted) {
  auto batcher = make<1000>({.slice = 1h, .room = 2});
  std::thread worker([&] {
    for (int i = 1; i <= 3; ++i) batcher->post([i](auto& b) { b.values.push_back(i); });
    EXPECT_EQ(batcher->ask(std::vector<int>{}, [&] { return all(); }), Range(1, 3));
    batcher->finish();
  });
  worker.join();
}

// The window's answer to kBatchHoldMessage holds the worker where its owner counts it, until the
// test lets it go on (or the window is abandoned).
TEST_F(WindowBatcherTest, HoldStopsTheWorkerAtAKnownPoint) {
  for (const bool abandon : {false, true}) {
    SCOPED_TRACE(abandon);
    ui::Window* window = mdi_->createChild("HeldKid", 0);
    auto batcher = make<1000>({.slice = 0ms, .room = 2}, window);
    ASSERT_EQ(batcher->holdPoint(), 3u);
    std::atomic<int> posted{0};
    std::thread worker([&] {
      for (int i = 1; i <= 5; ++i) {
        if (static_cast<std::size_t>(i) == batcher->holdPoint()) batcher->hold();
        if (batcher->post([i](auto& b) { b.values.push_back(i); })) ++posted;
      }
      batcher->finish();
    });
    batcher->waitUntilHeld();
    EXPECT_TRUE(batcher->workerWaits());
    EXPECT_EQ(posted.load(), 2);
    if (abandon) {
      batcher->abandon();
      window->markAbandoned();
    } else {
      batcher->release();
    }
    worker.join();
    EXPECT_EQ(posted.load(), abandon ? 2 : 5);
    if (!abandon) {
      EXPECT_EQ(all(), Range(1, 5));
    }
    batcher.reset();
    std::lock_guard lock(mutex_);
    shown_.clear();
  }
  auto plain = make<1000>({});
  EXPECT_EQ(plain->holdPoint(), 0u);
}

}  // namespace
}  // namespace lyr::app
