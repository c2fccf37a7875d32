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
// closes (after the worker has ended). Handles WM_CREATE, WM_SIZE, WM_SETFOCUS, WM_CLOSE and
// WM_NOTIFY of its tree (Delete key, activation by double click or Enter).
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

// The text the window shows when closed with edited lines that were never written.
inline constexpr const char* kUnsavedText = "Vous n'avez pas sauvegardé, il est trop tard";
inline constexpr const char* kUnsavedCaption = "Lyrgrep blague";

}  // namespace lyr::results
