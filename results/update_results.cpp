// The Update command on a results window: edited lines are written into their files.
#include "results/update_results.h"

#include <vector>

#include "app/program.h"
#include "app/services.h"
#include "results/item_text.h"
#include "results/line_update.h"
#include "results/results_tree.h"
#include "results/results_window.h"

namespace lyr::results {

int UpdateResults(ui::Window* window) {
  ResultsRecord* record = RecordOf(window);
  if (!record) return 1;
  ui::Tree* tree = TreeOf(record);
  const bool keepBackup = (app::SettingsOf(window).generalOptions.load() & app::kKeepBackup) != 0;
  const bool binary = (record->query.flags & search::kBinary) != 0;
  for (ui::TreeItem file = tree && !binary ? tree->root() : ui::kNoItem;
       file != ui::kNoItem && record->modifiedCount != 0; file = tree->nextSibling(file)) {
    if (!tree->isBold(file)) continue;
    // A file the worker may still be searching is left alone until its search has ended (or
    // the window ended the run as it closes).
    if (!IsFileSearched(record, file) && !record->runEnded) continue;

    std::vector<LineEdit> edits;
    std::vector<ui::TreeItem> edited;
    for (ui::TreeItem line = tree->firstChild(file); line != ui::kNoItem;
         line = tree->nextSibling(line)) {
      if (!tree->isBold(line)) continue;
      const std::string lineText = tree->itemText(line);
      edits.push_back({GetItemLineNumber(record, line), std::string(LineOfItem(lineText))});
      edited.push_back(line);
    }
    std::size_t applied = 0;
    if (RewriteFileLines(GetItemFileName(record, file), edits, keepBackup, &applied) !=
        kLineUpdateWritten)
      continue;
    for (std::size_t i = 0; i < applied; ++i) {
      tree->setBold(edited[i], false);
      if (record->modifiedCount != 0) --record->modifiedCount;
    }
    tree->setBold(file, false);
  }
  if (record->modifiedCount != 0)
    app::EnableUpdateCommand(window);
  else
    app::DisableUpdateCommand(window);
  return 0;
}

}  // namespace lyr::results
