// The replace window (class "MdiReplace"): one replace run with its status text and log list.
#pragma once

#include <cstdint>
#include <memory>
#include <thread>

#include "platform/ui/window.h"
#include "replace/replace_request.h"
#include "replace/replace_sink.h"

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

// Forwards a run's title, status text and log lines to the window and its controls. Once the
// window is abandoned (closed while the run goes on) every call returns at once and asks the
// run to stop.
class ReplaceWindowSink : public ReplaceSink {
 public:
  ui::Window* window = nullptr;
  ui::StaticText* statusText = nullptr;
  ui::ListBox* logList = nullptr;

  bool logLine(std::string_view line) override;
  bool setTitle(std::string_view text) override;
  bool setStatusText(std::string_view text) override;
};

// The record a replace window keeps as its user data: it owns the run's request and the worker
// thread, which lives no longer than the record.
struct ReplaceWindow {
  std::unique_ptr<ReplaceRequest> request;
  ReplaceWindowSink sink;
  std::thread thread;
};

// The replace window's record; null for another window or once the window was closed.
ReplaceWindow* ReplaceWindowOf(ui::Window* window);

// The procedure of class "MdiReplace". WM_CREATE takes the ReplaceRequest* of the creation data
// (the window owns it from then on), makes the two controls with the replace windows' font and
// starts RunReplace on a worker thread, or shows "not Enough memory" when the request has no rule
// array. WM_SIZE lays the controls out again. WM_CLOSE asks a running run to stop, abandons the
// window so that the worker no longer waits for it, joins the worker (which finishes the file it
// is rewriting, so no file is left half-written), then releases the request and destroys the
// window. WM_DESTROY without a WM_CLOSE before does the same clean-up.
intptr_t MdiReplProc(ui::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// The frame's Stop on a replace window: asks its run to stop (a finished run does not change).
void StopReplaceWindow(ui::Window* window);

// A results font chosen anew (null: the system font) goes onto the window's log list.
void SetReplaceWindowFont(ui::Window* window, const ui::FontDescription* font);

}  // namespace lyr::replace
