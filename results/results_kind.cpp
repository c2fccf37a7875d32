// The results window and the search dialog plugged into the frame: the "MdiGrep" kind with its
// Stop, Update, Print to file and Edit operations, and the "dlgConfig" dialog with its settings.
#include "results/results_kind.h"

#include <cstdio>
#include <string>

#include "app/program.h"
#include "results/print_results.h"
#include "results/results_window.h"
#include "results/search_dialog.h"
#include "results/update_results.h"

namespace lyr::results {
namespace {

// Plugs the results window into the frame by wrapping its functions in the signatures a child kind
// needs, and gives the search dialog its host. The wrappers hold no state: each finds what it
// needs from the window it is handed. The host's callbacks instead keep references into the
// program, so the program has to outlive them. A query handed to openResults becomes the creation
// parameter of a new MDI child, whose window procedure copies it and starts the run.
search::SearchFields FieldsOf(app::SearchSettings& s) {
  return {s.dir, s.mask, s.word1, s.word2, &s.option, &s.wordLink, sizeof s.dir};
}

void Stop(ui::Window* child) { StopSearch(child); }

// Folds the result code: 0 becomes kUpdated, and any other value, whatever its cause, becomes
// kUpdateNoSearch.
app::UpdateOutcome Update(ui::Window* child) {
  return UpdateResults(child) == 0 ? app::kUpdated : app::kUpdateNoSearch;
}

void Print(ui::Window* child, std::FILE* file) { PrintResults(child, file); }

// An empty path counts as no file even when the lookup itself reports 0.
bool ResultFileName(ui::Window* child, std::string& path) {
  return GetResultFileName(path, child) == 0 && !path.empty();
}

void SetFont(ui::Window* child, const ui::FontDescription* font) {
  if (ui::Tree* tree = TreeOf(RecordOf(child))) tree->setFont(font);
}

}  // namespace

void RegisterResultsKind(app::Program& program) {
  program.kinds.add({.className = app::kResultsClass,
                     .proc = MdiChildProc,
                     .iconFile = "grep.ico",
                     .stop = Stop,
                     .update = Update,
                     .print = Print,
                     .resultFileName = ResultFileName,
                     .setFont = SetFont});
  program.kinds.addDialog("dlgConfig", search::DlgConfigProc);
  app::Settings& settings = program.settings;
  app::Histories& histories = program.histories;
  search::SearchDialogHost host;
  // The option and wordLink members go in as addresses, so these fields refer to the program's
  // settings and not to a copy.
  host.last = FieldsOf(settings.lastSearch);
  host.defaults = FieldsOf(settings.defaultSearch);
  host.excludeMask = [&settings] { return static_cast<const char*>(settings.general.exMask); };
  host.fillHistories = [&histories](ui::Dialog* dialog) {
    app::FillHistoryCombo(histories.dir, dialog, search::kCtlDir);
    app::FillHistoryCombo(histories.mask, dialog, search::kCtlMask);
    app::FillHistoryCombo(histories.word1, dialog, search::kCtlWord1);
    app::FillHistoryCombo(histories.word2, dialog, search::kCtlWord2);
  };
  host.addHistories = [&histories](const char* dir, const char* mask, const char* word1,
                                   const char* word2) {
    app::AddHistory(histories.dir, dir);
    app::AddHistory(histories.mask, mask);
    app::AddHistory(histories.word1, word1);
    app::AddHistory(histories.word2, word2);
  };
  host.openResults = [&program](const search::SearchQuery& query) {
    ui::MdiClient* client = program.services.mdiClient;
    // The query is passed by address, so it has to stay alive until WM_CREATE has copied it into
    // the new window's record.
    return client && client->createChild(app::kResultsClass, reinterpret_cast<intptr_t>(&query));
  };
  search::SetSearchDialogHost(program, std::move(host));
}

}  // namespace lyr::results
