// The Update command on a results window: edited lines are written into their files.
#pragma once

namespace lyr::ui {
class Window;
}

namespace lyr::results {

// Writes every bold (edited) line item into its file, file item by file item in tree order, each
// file rewritten whole (its former content kept as "path.bak" with the general option
// "&keep .bak file"). A written line item loses its mark and its count in modifiedCount; an item
// whose line lies beyond the end of its file stays marked and counted. A file item whose file
// was rewritten, or whose marked lines all lay beyond its end, loses its mark; one whose file
// could not be rewritten (or is still being searched) keeps it, with its line items, so that a
// later Update tries again. Nothing of a binary search is ever rewritten. The Update command
// ends enabled exactly while modifiedCount is not 0.
// Returns 0, or 1 when the window has no search.
int UpdateResults(ui::Window* window);

}  // namespace lyr::results
