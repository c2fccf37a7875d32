// The context menu of a results tree and the copy of results to the clipboard.
#pragma once

#include "results/results_record.h"

namespace lyr::ui {
class Window;
}

namespace lyr::results {

// The commands of the context menu.
enum ResultsMenuCommand : int {
  kMenuOpenInEditor = 1,  // the frame's Edit command (Ctrl+E) on the selection
  kMenuCopyLine = 2,      // the line of the selected line item
  kMenuCopyPath = 3,      // the file of the selection
  kMenuCopySelected = 4,  // the selected items as Print to file writes them (Ctrl+C)
  kMenuDelete = 5,        // the Delete key
};

// Shows the context menu at (x, y) of the tree (an item of the selection under the point, or
// none) and carries the chosen command out. With nothing selected every command is grayed; on a
// file item or an offset item "Copy line" is.
void ShowResultsMenu(ui::Window* window, ResultsRecord* record, int x, int y);

// Ctrl+C: puts the selected items on the clipboard as Print to file writes them, in display order;
// nothing selected changes nothing.
void CopySelectedResults(ui::Window* window, ResultsRecord* record);

}  // namespace lyr::results
