// What a results window does with its tree: file names and line numbers read back from item
// texts, the modified mark, the Delete key and the activation of an item.
#pragma once

#include <string>

#include "platform/ui/controls.h"
#include "search/search_request.h"

namespace lyr::ui {
class Window;
}

namespace lyr::results {

// The file of a file item (its text without the final count, see ItemFileName).
std::string GetItemFileName(const ui::Tree* tree, ui::TreeItem item);
// The file of the selected item (of its file item when a line item is selected); false, with
// `path` unchanged, when nothing is selected.
bool GetSelectedFileName(const ui::Tree* tree, std::string& path);

// The Delete key: deletes the selected item (a file item with its line items). The first deletion
// in a window sets the request's alteredNote and appends ", results altered." to the status text.
// modifiedCount never changes. True when an item was deleted.
bool DeleteSelectedResult(search::SearchRequest* request);

// Activation of the selected item (double click or Enter). Outside master mode a line item opens
// the modify dialog, except an offset item of a binary search, which cannot be edited; in
// master mode the file opens in an editor window (scrolled to the line for a line item).
void ActivateResult(ui::Window* window, search::SearchRequest* request);

// The modify dialog on a line item: on OK the item takes the edited text, becomes bold (counted
// once in modifiedCount), its file item becomes bold, and the Update command is enabled. True on
// OK.
bool EditResultLine(ui::Window* window, search::SearchRequest* request, ui::TreeItem item);

}  // namespace lyr::results
