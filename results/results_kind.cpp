// The results window and the search dialog plugged into the frame: the "MdiGrep" kind with its
// Stop, Update, Print to file and Edit operations, and the "dlgConfig" dialog with its settings.
#include "results/results_kind.h"

#include <cstdio>
#include <string>

#include "frame/child_kinds.h"
#include "frame/history.h"
#include "frame/services.h"
#include "frame/settings.h"
#include "results/print_results.h"
#include "results/results_window.h"
#include "results/update_results.h"
#include "search/search_dialog.h"

namespace lyr::results {
namespace {

search::SearchFields FieldsOf(frame::SearchSettings& s) {
  return {s.dir, s.mask, s.word1, s.word2, &s.option, &s.wordLink, sizeof s.dir};
}

void Stop(ui::Window* child) { StopSearch(child); }

frame::UpdateOutcome Update(ui::Window* child) {
  return UpdateResults(child) == 0 ? frame::kUpdated : frame::kUpdateNoSearch;
}

void Print(ui::Window* child, std::FILE* file) { PrintResults(child, file); }

bool ResultFileName(ui::Window* child, std::string& path) {
  return GetResultFileName(path, child) == 0 && !path.empty();
}

void SetFont(ui::Window* child, const ui::FontDescription* font) {
  if (ui::Tree* tree = TreeOf(RequestOf(child))) tree->setFont(font);
}

bool OpenResults(search::SearchRequest* request) {
  ui::MdiClient* client = frame::MdiClient();
  return client && client->createChild(frame::kResultsClass, reinterpret_cast<intptr_t>(request));
}

}  // namespace

void RegisterResultsKind() {
  frame::ChildKinds::instance().add({.className = frame::kResultsClass,
                                     .proc = MdiChildProc,
                                     .iconFile = "grep.ico",
                                     .stop = Stop,
                                     .update = Update,
                                     .print = Print,
                                     .resultFileName = ResultFileName,
                                     .setFont = SetFont});
  frame::ChildKinds::instance().addDialog("dlgConfig", search::DlgConfigProc);
  search::SearchDialogHost host;
  host.last = FieldsOf(frame::LastSearch);
  host.defaults = FieldsOf(frame::DefaultSearch);
  host.excludeMask = [] { return static_cast<const char*>(frame::General.exMask); };
  host.fillHistories = [](ui::Dialog* dialog) {
    frame::FillHistoryCombo(frame::DirHistory, dialog, search::kCtlDir);
    frame::FillHistoryCombo(frame::MaskHistory, dialog, search::kCtlMask);
    frame::FillHistoryCombo(frame::Word1History, dialog, search::kCtlWord1);
    frame::FillHistoryCombo(frame::Word2History, dialog, search::kCtlWord2);
  };
  host.addHistories = [](const char* dir, const char* mask, const char* word1, const char* word2) {
    frame::AddHistory(frame::DirHistory, dir);
    frame::AddHistory(frame::MaskHistory, mask);
    frame::AddHistory(frame::Word1History, word1);
    frame::AddHistory(frame::Word2History, word2);
  };
  host.openResults = OpenResults;
  search::SetSearchDialogHost(std::move(host));
}

namespace {
const bool kRegistered = (RegisterResultsKind(), true);
}  // namespace

}  // namespace lyr::results
