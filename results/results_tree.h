// What a results window does with its tree: the file and line an item stands for, the modified
// mark, the Delete key and the activation of an item.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/controls.h"
#include "results/results_record.h"

namespace lyr::ui {
class Window;
}

namespace lyr::results {

// The file a file item stands for, as the run listed it (the empty text for any other item).
std::string GetItemFileName(const ResultsRecord* record, ui::TreeItem item);
// Whether the search of a file item's file has ended (its text then has its final count).
bool IsFileSearched(const ResultsRecord* record, ui::TreeItem item);
// The line number a line item stands for (counted from 1); 0 for an offset or any other item.
int64_t GetItemLineNumber(const ResultsRecord* record, ui::TreeItem item);
// The file of the selected item (of its file item when a line item is selected); false, with
// `path` unchanged, when nothing is selected.
bool GetSelectedFileName(const ResultsRecord* record, std::string& path);

// The Delete key: deletes the selected items (a file item with its line items); a line item's
// file item then counts the lines left. The first deletion in a window sets the record's
// alteredNote, which the status text then shows where the run puts its note (", results
// altered" before the final period of the end text). modifiedCount never changes. True when an
// item was deleted.
bool DeleteSelectedResult(ResultsRecord* record);

// Activation of the selected item (double click or Enter). Outside master mode a line item opens
// the modify dialog, except an offset item of a binary search, which cannot be edited; in
// master mode the file opens in an editor window (scrolled to the line for a line item).
void ActivateResult(ui::Window* window, ResultsRecord* record);

// The modify dialog on a line item: on OK the item takes the edited text, becomes bold (counted
// once in modifiedCount), its file item becomes bold, and the Update command is enabled. True on
// OK. A line item whose data says it cannot be edited (its text is cut, or its line has zero
// bytes: see IsLineEditable) opens no dialog but a message box with kLineNotEditableText, so
// that Update never writes back a line the item does not hold whole.
bool EditResultLine(ui::Window* window, ResultsRecord* record, ui::TreeItem item);
inline constexpr const char* kLineNotEditableText =
    "This line can't be edited here: it is longer than the modify dialog holds, or it has zero "
    "bytes (shown as ^@), and Update writes back only whole lines. Open the file with Edit "
    "(Ctrl+E) to change it.";

}  // namespace lyr::results
