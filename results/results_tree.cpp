// What a results window does with its tree: the file and line an item stands for, the modified
// mark, the Delete key and the activation of an item.
#include "results/results_tree.h"

#include "app/program.h"
#include "platform/ui/adapter.h"
#include "resources/registry.h"
#include "results/item_text.h"
#include "results/match_marks.h"
#include "results/modify_dialog.h"
#include "results/results_feed.h"
#include "results/results_window.h"

namespace lyr::results {
namespace {

// Maps tree items to files and line numbers, and carries out deleting, editing and activating
// them. A root item is a file, and its data is the key to the feed's entry for it; a child's data
// yields its line number and whether it may be edited. FileOf answers null for children, so a
// caller that starts from a line climbs to its parent first. Edits here change only the tree, its
// bold marks and modifiedCount, not the files.
const ResultsFeed::File* FileOf(const ResultsRecord* record, ui::TreeItem item) {
  const ui::Tree* tree = TreeOf(record);
  if (!tree || !record->feed || item == ui::kNoItem || tree->parent(item) != ui::kNoItem)
    return nullptr;
  return record->feed->file(tree->itemData(item));
}

}  // namespace

std::string GetItemFileName(const ResultsRecord* record, ui::TreeItem item) {
  const ResultsFeed::File* file = FileOf(record, item);
  return file ? file->path : std::string();
}

bool IsFileSearched(const ResultsRecord* record, ui::TreeItem item) {
  const ResultsFeed::File* file = FileOf(record, item);
  return file && file->ended;
}

int64_t GetItemLineNumber(const ResultsRecord* record, ui::TreeItem item) {
  const ui::Tree* tree = TreeOf(record);
  if (!tree || item == ui::kNoItem || tree->parent(item) == ui::kNoItem) return 0;
  return LineNumberOfData(tree->itemData(item));
}

bool GetSelectedFileName(const ResultsRecord* record, std::string& path) {
  const ui::Tree* tree = TreeOf(record);
  if (!tree) return false;
  ui::TreeItem item = tree->selection();
  if (item == ui::kNoItem) return false;
  if (const ui::TreeItem parent = tree->parent(item); parent != ui::kNoItem) item = parent;
  // True means that something is selected, not that a file was found: the path becomes empty when
  // the feed has no file for the item.
  path = GetItemFileName(record, item);
  return true;
}

bool DeleteSelectedResult(ResultsRecord* record) {
  ui::Tree* tree = TreeOf(record);
  if (!tree) return false;
  const std::vector<ui::TreeItem> items = tree->selectedItems();
  if (items.empty()) return false;
  // The last first: an item goes before its parent, so that each still exists when it goes.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    // Read before the deletion, while the item can still be asked for its parent.
    const ui::TreeItem fileItem = tree->parent(*it);
    tree->deleteItem(*it);
    // With a file and one of its lines both selected, the line goes first, so the file item still
    // exists when the feed is told.
    if (fileItem != ui::kNoItem && record->feed) record->feed->lineDeleted(fileItem);
  }
  const char* note = record->alteredNote.load();
  if (note == nullptr || note[0] == '\0') {
    // Stored before showStatus, since the feed was given the address of this note. A second
    // deletion finds it set and leaves this block alone.
    record->alteredNote.store(kResultsAlteredNote);
    if (record->feed)
      record->feed->showStatus();  // the note goes where the run puts it: before the period
    else if (ui::StaticText* status = StatusOf(record))
      status->setText(status->text() + kResultsAlteredNote + ".");
  }
  return true;
}

bool EditResultLine(ui::Window* window, ResultsRecord* record, ui::TreeItem item) {
  ui::Tree* tree = TreeOf(record);
  if (!tree || item == ui::kNoItem) return false;
  if (!IsEditableData(tree->itemData(item))) {
    window->adapter().messageBox(window, kLineNotEditableText, "Lyrshell",
                                 ui::MB_OK | ui::MB_ICONINFORMATION);
    return false;
  }
  const ui::DialogTemplate* templ = res::FindDialog("dlgModify");
  if (!templ) return false;
  std::string text = tree->itemText(item);
  // The dialog gets the address of the local text, and the tree takes that text only when the
  // result is 1.
  if (window->adapter().runModal(*templ, DlgModifyProc, reinterpret_cast<intptr_t>(&text),
                                 window) != 1)
    return false;
  tree->setItemText(item, text);
  // Bold doubles as the mark of a line already counted: editing one line twice leaves
  // modifiedCount at 1, editing two lines makes it 2.
  if (!tree->isBold(item)) {
    ++record->modifiedCount;
    tree->setBold(item, true);
  }
  tree->setBold(tree->parent(item), true);
  app::EnableUpdateCommand(window);
  return true;
}

void ActivateResult(ui::Window* window, ResultsRecord* record) {
  ui::Tree* tree = TreeOf(record);
  if (!tree) return;
  const ui::TreeItem item = tree->selection();
  if (item == ui::kNoItem) return;
  const bool lineItem = tree->parent(item) != ui::kNoItem;
  // Master mode is tested first, so there even an offset item leads to its file instead of being
  // ignored.
  if (app::InMasterMode(window)) {
    std::string path;
    GetSelectedFileName(record, path);
    app::Program& program = app::ProgramOf(window);
    if (const app::ChildKind editor = program.kinds.fileOpener(); editor.showFile)
      editor.showFile(
          program, path, lineItem, lineItem ? GetItemLineNumber(record, item) : 0,
          [&query = record->query](std::string_view line) { return FindWordSpans(query, line); });
    return;
  }
  // Offset items of a binary search are not lines: they cannot be edited.
  if (lineItem && !(record->query.flags & search::kBinary)) EditResultLine(window, record, item);
}

}  // namespace lyr::results
