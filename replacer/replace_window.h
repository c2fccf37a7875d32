// The replace window (class "MdiReplace"): one replace run with its status text and log list.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/window_batcher.h"
#include "platform/ui/window.h"
#include "replace/replace_run.h"
#include "replace/run_texts.h"
#include "replacer/replace_preview.h"

namespace lyr::app {
class ChildKinds;
}
namespace lyr::ui {
class ListBox;
class StaticText;
struct FontDescription;
}  // namespace lyr::ui

namespace lyr::replace {

// Where the status text and the log list stand in a client area of `client` pixels, with the
// frame's text line height H: the status text at 10, 10, W − 20 wide and H high; the log list at
// 10, H + 20, W − 20 wide and B − H − 30 high, but never lower than H.
struct ReplaceWindowLayout {
  ui::Rect statusText;
  ui::Rect logList;
};
ReplaceWindowLayout LayoutReplaceWindow(ui::Size client, int lineHeight);

// Shows a run's title, status text and log lines (RunTexts) on the window and its controls through
// a batcher (app::WindowBatcher), one batch at most every interval (a run that changes thousands of
// files would otherwise wait for the window thousands of times): lines keep their order, the
// status text shown is the latest, the title goes at once while nothing else waits, and the run's
// last texts are handed over as soon as it ends. Once the window is abandoned (closed while the
// run goes on) every call returns at once and asks the run to stop.
//
// Test seam: a window whose procedure answers app::kBatchHoldMessage with N holds the run at its
// N-th report (title, status text or log line) until release().
class ReplaceWindowSink : public RunTextTarget {
 public:
  static constexpr std::chrono::milliseconds kDefaultInterval{20};

  ReplaceWindowSink() = default;
  ReplaceWindowSink(const ReplaceWindowSink&) = delete;
  ReplaceWindowSink& operator=(const ReplaceWindowSink&) = delete;
  ~ReplaceWindowSink() override { stop(); }

  // Makes the batcher. GUI thread, before the run starts.
  void start(ui::Window* window, ui::StaticText* statusText, ui::ListBox* logList);
  // The run has ended: what is left is handed over now; returns once it has been shown (or
  // dropped by the window going away). Run's thread (the GUI thread only when the run reported
  // nothing).
  void finish();
  // Drops what was not shown and ends the batcher's courier. GUI thread, after the run's thread
  // ended and the window was marked abandoned (or everything was shown); idempotent.
  void stop();
  // The longest a text waits before it is handed over; 0 hands each over as soon as possible.
  void setInterval(std::chrono::milliseconds interval);
  // Shows the batch being handed over (the window's procedure, on app::kBatchMessage).
  void deliver();

  bool logLine(std::string_view line) override;
  bool setTitle(std::string_view text) override;
  bool setStatusText(std::string_view text) override;

  ui::StaticText* statusText() const { return statusText_; }
  ui::ListBox* logList() const { return logList_; }

  // ---- Test seam ----
  // Waits until the run waits at its held report (or the window is abandoned); lets it go on.
  void waitUntilHeld();
  void release();

 private:
  struct Batch {
    std::optional<std::string> title;
    std::vector<std::string> lines;
    std::optional<std::string> status;  // the latest
    bool empty() const { return !title && lines.empty() && !status; }
    bool full() const { return lines.size() >= kMaxLines; }
    void clear() {
      title.reset();
      lines.clear();
      status.reset();
    }
  };
  static constexpr std::size_t kMaxLines = 16384;
  bool report(bool urgent, const std::function<void(Batch&)>& add);
  void show(Batch& batch);  // GUI thread

  ui::Window* window_ = nullptr;
  ui::StaticText* statusText_ = nullptr;
  ui::ListBox* logList_ = nullptr;
  std::chrono::milliseconds interval_{kDefaultInterval};
  std::size_t reports_ = 0;  // run's thread only
  std::unique_ptr<app::WindowBatcher<Batch>> batcher_;
};

// The record a replace window keeps as its user data: it owns the run and the worker thread,
// which lives no longer than the record.
struct ReplaceWindow {
  std::unique_ptr<ReplaceRun> run;  // null: the window shows "not Enough memory"
  ReplaceWindowSink sink;
  std::thread thread;
  std::unique_ptr<PreviewState> preview;  // the preview state (replace_preview.h); null: none
};

// The replace window's record; null for another window or once the window was closed.
ReplaceWindow* ReplaceWindowOf(ui::Window* window);

// Starts the record's run on the window's worker thread, its events going to `sink` (null: the
// run's texts on the window, RunTexts over the window's sink), and `then` on that thread once the
// run has ended and its last texts are shown. GUI thread; no worker may be running.
void StartReplaceWorker(ReplaceWindow& record, ReplaceSink* sink,
                        std::function<void()> then = {});

// The procedure of class "MdiReplace". WM_CREATE takes the ReplaceRun* of the creation data (the
// window owns it from then on: a replace run, a preview, or an undo), makes the two controls with
// the replace windows' font and starts the run on a worker thread (its files rewritten on the
// threads the setting "SearchThreads" gives, as for a search), or shows "not Enough memory" when
// it was given no run. WM_SIZE lays the controls out again. WM_CLOSE asks a running run to stop, abandons the
// window so that the worker no longer waits for it, joins the worker (which finishes the file it
// is rewriting, so no file is left half-written), then releases the request and destroys the
// window. WM_DESTROY without a WM_CLOSE before does the same clean-up.
intptr_t MdiReplProc(ui::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The frame's Stop on a replace window: asks its run to stop (a finished run does not change).
void StopReplaceWindow(ui::Window* window);

// A results font chosen anew (null: the system font) goes onto the window's log list.
void SetReplaceWindowFont(ui::Window* window, const ui::FontDescription* font);

// Registers the "MdiReplace" kind (procedure, icon "repl.ico", Stop, the results font).
void RegisterReplaceWindow(app::ChildKinds& kinds);

}  // namespace lyr::replace
