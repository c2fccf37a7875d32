// Calls from worker threads into the GUI thread: each call waits until the GUI thread has carried
// it out, or until its window is abandoned, whichever comes first.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace lyr::qt {

// The life of one window and its controls.
struct WindowLife {
  std::atomic<bool> abandoned{false};
  std::atomic<bool> destroyed{false};
  std::mutex mutex;  // guards the done flags of waiting calls; never held across a GUI call
  std::condition_variable wake;

  // Marks the window abandoned and wakes every worker waiting on it. GUI thread.
  void abandon();
};

bool IsGuiThread();

// On the GUI thread: runs `call` now (not on a destroyed window). On another thread: hands a copy
// of it to the GUI thread and waits; returns false at once when the window is abandoned, also
// while waiting, and then `call` never runs. True when `call` ran. A call that runs a loop of its
// own (a message box) can see its waiter leave while it runs: such a call must own everything it
// uses (captures by value, its result in shared storage).
bool OnGui(const std::shared_ptr<WindowLife>& life, const std::function<void()>& call);

// The same for a call with a result; `fallback` when it did not run.
template <class R, class F>
R OnGuiResult(const std::shared_ptr<WindowLife>& life, R fallback, F&& call) {
  R result = fallback;
  OnGui(life, [&] { result = call(); });
  return result;
}

}  // namespace lyr::qt
