// The Update command on a results window: edited lines are written into their files.
#include "results/update_results.h"

#include <memory>
#include <system_error>
#include <vector>

#include "app/program.h"
#include "app/services.h"
#include "replace/run_journal.h"
#include "results/item_text.h"
#include "results/line_update.h"
#include "results/results_tree.h"
#include "results/results_window.h"

namespace lyr::results {

namespace {

// The journal of one Update (nothing when it can't be made: the rewrite goes on without one).
std::unique_ptr<replace::RunJournal> BeginUpdateJournal(ui::Window* window, const char* dir) {
  app::Program& p = app::ProgramOf(window);
  std::error_code error;
  return replace::RunJournal::Begin(
      replace::DefaultJournalPlace(app::JournalLimitBytes(p.settings.general.journalLimit),
                                   p.journalRuns),
      dir, "Update of the results window", error);
}

}  // namespace

int UpdateResults(ui::Window* window) {
  ResultsRecord* record = RecordOf(window);
  if (!record) return 1;
  ui::Tree* tree = TreeOf(record);
  const bool keepBackup = (app::SettingsOf(window).generalOptions.load() & app::kKeepBackup) != 0;
  const bool binary = (record->query.flags & search::kBinary) != 0;
  std::unique_ptr<replace::RunJournal> journal;  // begun before the first rewrite
  bool journalTried = false;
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
    if (!journalTried)
      journal = BeginUpdateJournal(window, record->query.baseDir.c_str());  // one a run
    journalTried = true;
    if (RewriteFileLines(GetItemFileName(record, file), edits, keepBackup, &applied,
                         journal.get(), app::ProgramOf(window).commitFault) != kLineUpdateWritten)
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
