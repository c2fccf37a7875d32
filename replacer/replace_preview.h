// The preview state of a replace window: what a run would change, file by file, before it writes.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "replace/run_texts.h"
#include "replace/unified_diff.h"

namespace lyr::replace {

struct ReplaceWindow;
class ReplaceWindowSink;

// The buttons of the preview state (WM_COMMAND to the replace window).
enum PreviewWindowControl : int {
  kApplyButton = 200,
  kClosePreviewButton = 201,
};

// The worker tells the window that the preview run has ended (lParam: the PreviewState).
constexpr uint32_t kPreviewReadyMessage = 0x8010;

// The colours of the diff view (0xRRGGBB, on a light background; the Qt adapter makes them
// light on a dark one): removed lines, added lines, hunk heads. Other lines: the text colour.
constexpr uint32_t kRemovedColor = 0xB00000;
constexpr uint32_t kAddedColor = 0x007000;
constexpr uint32_t kHunkColor = 0x0000B0;

// The runs of the diff view for one file's diff: one run per line, coloured by its kind.
std::vector<ui::TextRun> DiffRuns(const std::vector<DiffLine>& lines);

// Where the preview state's controls stand in a client area of `client` pixels with text line
// height H: the status text as in a run; below it, at the left a third of the width, the list
// of files (two thirds of the height) above the log list; at the right the diff view; under
// them the buttons "Apply" and "Close" at the right, H + 12 high.
struct PreviewLayout {
  ui::Rect statusText, files, logList, diffView, apply, close;
};
PreviewLayout LayoutPreview(ui::Size client, int lineHeight);

// One file the preview run would change.
struct PreviewedFile {
  std::string path;
  uint32_t changes = 0;
  std::vector<DiffLine> diff;
};

// A replace window in its preview state: the preview run's files (filled when the run ends, each
// item "PATH   N word(s) to replace", PATH from the base directory on), the diff of the selected
// one, and the buttons. "Apply", offered once the preview went to its end (not stopped) and would
// change something, turns the window into the run's window and starts the apply run
// (PreviewMode::Apply: files changed since the preview are left and named in the log); "Close"
// closes the window, writing nothing. GUI thread, except the sink, which the run's thread calls.
class PreviewState {
 public:
  // The preview run's sink: its texts (title "preview of replace in DIR MASK") go to the
  // window's sink; each file that would change is kept with its diff.
  class Sink : public RunTexts {
   public:
    Sink(PreviewState& state, ReplaceWindowSink& to);
    bool filePreview(std::string_view path, std::string_view oldText, std::string_view newText,
                     uint32_t changes) override;

   private:
    PreviewState& state_;
  };

  explicit PreviewState(ReplaceWindowSink& to) : sink_(*this, to) {}
  ReplaceSink& sink() { return sink_; }

  ui::Tree* files = nullptr;
  ui::RichText* diffView = nullptr;
  ui::PushButton* apply = nullptr;
  ui::PushButton* close = nullptr;

  // GUI thread, once the run has ended: the files, in the run's order.
  const std::vector<PreviewedFile>& shown() const { return shown_; }
  // Takes the files the run kept (GUI thread, once the run's thread has ended or is ending).
  void takeFiles();
  // Shows the diff of the file of tree item `item` (none: an empty view).
  void showDiffOf(ui::TreeItem item);
  // The preview run has ended and its files are shown. Any thread.
  bool ready() const { return ready_.load(); }
  void setReady() { ready_.store(true); }

 private:
  Sink sink_;
  std::mutex mutex_;
  std::vector<PreviewedFile> kept_;  // guarded by mutex_
  std::vector<PreviewedFile> shown_;
  std::atomic<bool> ready_{false};
};

// The hooks of the replace window (replacer/replace_window.cpp) for its preview state.
// On WM_CREATE with a request in PreviewMode::Preview: makes the preview controls and starts the
// preview run. False when the request is no preview (nothing done).
bool StartPreviewWindow(ui::Window* window, ReplaceWindow& record);
// Lays the preview controls out again; false when the window is not in its preview state.
bool LayOutPreviewWindow(ui::Window* window, ReplaceWindow& record);
// WM_COMMAND, WM_NOTIFY and kPreviewReadyMessage of a window in its preview state; 0 when the
// message is not the preview's.
intptr_t PreviewWindowMessage(ui::Window* window, ReplaceWindow& record, uint32_t message,
                              uintptr_t wParam, intptr_t lParam);

}  // namespace lyr::replace
