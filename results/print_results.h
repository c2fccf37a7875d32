// Print to file and the file name for the editor, on a results window.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/controls.h"

namespace lyr::ui {
class Window;
}

namespace lyr::results {

enum PrintResult : int {
  kPrinted = 0,
  kPrintNoSearch = 2,     // the window has no search (or no stream): nothing written
  kPrintWriteFailed = 3,  // a write to the stream failed
};

// Writes what the window shows into `out`: the caption (the search header), the status text,
// then every visible item of the tree in display order (line items after three blanks), each
// line ended by '\n' — the same bytes lyrgrep prints for a fully expanded tree.
int PrintResults(ui::Window* window, std::FILE* out);

// The lines Print to file writes for `items` of `tree`, in the order given (each ended by '\n':
// a file item flush left, a line item after three blanks), without the two header lines.
std::string ResultItemsText(const ui::Tree* tree, const std::vector<ui::TreeItem>& items);

// The file of the selected result (the file its file item stands for); the empty text when
// nothing is selected. Returns 1 when the window has no search, else 0.
int GetResultFileName(std::string& path, ui::Window* window);

}  // namespace lyr::results
