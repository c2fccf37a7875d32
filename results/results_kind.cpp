// The results window and the search dialog plugged into the frame: the "MdiGrep" kind with its
// Stop, Update, Print to file and Edit operations, and the "dlgConfig" dialog with its settings.
#include "results/results_kind.h"

#include <cstdio>
#include <string>

#include "app/child_kinds.h"
#include "app/history.h"
#include "app/services.h"
#include "app/settings.h"
#include "results/print_results.h"
#include "results/results_window.h"
#include "results/search_dialog.h"
#include "results/update_results.h"

namespace lyr::results {
namespace {

search::SearchFields FieldsOf(app::SearchSettings& s) {
  return {s.dir, s.mask, s.word1, s.word2, &s.option, &s.wordLink, sizeof s.dir};
}

void Stop(ui::Window* child) { StopSearch(child); }

app::UpdateOutcome Update(ui::Window* child) {
  return UpdateResults(child) == 0 ? app::kUpdated : app::kUpdateNoSearch;
}

void Print(ui::Window* child, std::FILE* file) { PrintResults(child, file); }

bool ResultFileName(ui::Window* child, std::string& path) {
  return GetResultFileName(path, child) == 0 && !path.empty();
}

void SetFont(ui::Window* child, const ui::FontDescription* font) {
  if (ui::Tree* tree = TreeOf(RecordOf(child))) tree->setFont(font);
}

bool OpenResults(const search::SearchQuery& query) {
  ui::MdiClient* client = app::MdiClient();
  return client && client->createChild(app::kResultsClass, reinterpret_cast<intptr_t>(&query));
}

}  // namespace

void RegisterResultsKind() {
  app::ChildKinds::instance().add({.className = app::kResultsClass,
                                   .proc = MdiChildProc,
                                   .iconFile = "grep.ico",
                                   .stop = Stop,
                                   .update = Update,
                                   .print = Print,
                                   .resultFileName = ResultFileName,
                                   .setFont = SetFont});
  app::ChildKinds::instance().addDialog("dlgConfig", search::DlgConfigProc);
  search::SearchDialogHost host;
  host.last = FieldsOf(app::LastSearch);
  host.defaults = FieldsOf(app::DefaultSearch);
  host.excludeMask = [] { return static_cast<const char*>(app::General.exMask); };
  host.fillHistories = [](ui::Dialog* dialog) {
    app::FillHistoryCombo(app::DirHistory, dialog, search::kCtlDir);
    app::FillHistoryCombo(app::MaskHistory, dialog, search::kCtlMask);
    app::FillHistoryCombo(app::Word1History, dialog, search::kCtlWord1);
    app::FillHistoryCombo(app::Word2History, dialog, search::kCtlWord2);
  };
  host.addHistories = [](const char* dir, const char* mask, const char* word1, const char* word2) {
    app::AddHistory(app::DirHistory, dir);
    app::AddHistory(app::MaskHistory, mask);
    app::AddHistory(app::Word1History, word1);
    app::AddHistory(app::Word2History, word2);
  };
  host.openResults = OpenResults;
  search::SetSearchDialogHost(std::move(host));
}

namespace {
const bool kRegistered = (RegisterResultsKind(), true);
}  // namespace

}  // namespace lyr::results
