// The results window (class "MdiGrep"): status text, results tree and progress bar over one
// search that runs on a worker thread of its own.
#pragma once

#include <cstdint>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "results/results_record.h"

namespace lyr::results {

// The window procedure of "MdiGrep". WM_CREATE's parameter points to the SearchQuery, which the
// window copies into its record: it starts the run at once and releases the record when it
// closes (after the worker has ended). Handles WM_CREATE, WM_SIZE, WM_SETFOCUS, WM_CLOSE (with
// corrected lines not written it asks kUnsavedText first, and answers 1 when it stays open),
// WM_DESTROY (a window destroyed without closing ends its run and releases its record too) and
// WM_NOTIFY of its tree (Delete key, Ctrl+C, the context menu, activation by double click or
// Enter).
intptr_t MdiChildProc(ui::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Asks the window's search to stop at its next file; does not wait. Returns 0.
int StopSearch(ui::Window* window);

// A bordered one-line status text at (x, y) of `parent`, with `text` when given.
ui::StaticText* CreateStaticText(ui::Window* parent, int x, int y, int width, int height,
                                 const char* text);

// The record of a results window (null when it has none), and its controls.
ResultsRecord* RecordOf(ui::Window* window);
ui::Tree* TreeOf(const ResultsRecord* record);
ui::StaticText* StatusOf(const ResultsRecord* record);
ui::ProgressBar* ProgressOf(const ResultsRecord* record);

// The places of the three controls for a client area of `client` and a text line height `line`.
struct ResultsLayout {
  ui::Rect status, tree, progress;
};
ResultsLayout LayoutFor(ui::Size client, int line);

// The question when the window closes with corrected lines not yet written ("%u": how many):
// Yes writes them into their files (as Update does) and closes, No closes without writing,
// Cancel keeps the window open with its corrections (and ends Close all and the shutdown).
inline constexpr const char* kUnsavedText =
    "%u corrected line(s) not written into their files yet.\n\nWrite them now, before the window "
    "closes?";
inline constexpr const char* kUnsavedCaption = "Lyrgrep blague";
// Said after Yes when some corrected lines could not be written; the window then stays open.
inline constexpr const char* kNotWrittenText =
    "Some corrected lines could not be written into their files (a file could not be rewritten, "
    "or the line lies beyond its end). The window stays open: Update tries again, and closing "
    "without writing lets them go.";

}  // namespace lyr::results
