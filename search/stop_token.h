// StopToken: how the owner of a run asks it to stop at its next file or to end at once.
#pragma once

#include <atomic>
#include <cstdint>

namespace lyr::search {

// Values of a stop token.
enum StopValue : int32_t {
  kGoOn = 0,
  kStop = 1,     // the user's Stop: the run ends before the next file, with its end text
  kAbandon = 2,  // the results are no longer wanted: the run ends between lines or blocks
};

// Written by any thread, read by the run. A Stop given before a run starts is forgotten when it
// starts; an abandon is not.
class StopToken {
 public:
  StopToken() = default;
  // A token that is also abandoned when `also` is (a run's own token beside its owner's).
  explicit StopToken(const StopToken* also) : also_(also) {}
  // The user's Stop; has no effect once the run is abandoned.
  void stop() {
    int32_t expected = kGoOn;
    value_.compare_exchange_strong(expected, kStop);
  }
  void abandon() { value_.store(kAbandon); }
  // Called by the run as it starts.
  void forgetStop() {
    int32_t expected = kStop;
    value_.compare_exchange_strong(expected, kGoOn);
  }
  StopValue value() const { return static_cast<StopValue>(value_.load()); }
  bool abandoned() const {
    return value_.load(std::memory_order_relaxed) == kAbandon || (also_ && also_->abandoned());
  }

 private:
  std::atomic<int32_t> value_{kGoOn};
  const StopToken* also_ = nullptr;
};

}  // namespace lyr::search
