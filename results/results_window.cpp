// The results window (class "MdiGrep"): status text, results tree and progress bar over one
// search that runs on a worker thread of its own.
#include "results/results_window.h"

#include <cstdio>
#include <system_error>

#include "app/close_question.h"
#include "app/program.h"
#include "app/services.h"
#include "app/settings.h"
#include "platform/ui/adapter.h"
#include "results/match_marks.h"
#include "results/results_feed.h"
#include "results/results_menu.h"
#include "results/results_tree.h"
#include "results/update_results.h"
#include "search/search_run.h"

namespace lyr::results {
namespace {

void Layout(ui::Window* window, ResultsRecord* record) {
  const ResultsLayout places = LayoutFor(window->clientSize(), app::TextLineHeight(window));
  if (ui::StaticText* status = StatusOf(record)) status->move(places.status);
  if (ui::Tree* tree = TreeOf(record)) tree->move(places.tree);
  if (ui::ProgressBar* progress = ProgressOf(record)) progress->move(places.progress);
}

void Create(ui::Window* window, const search::SearchQuery* query) {
  window->setUserData(nullptr);
  if (!query) return;
  auto* record = new ResultsRecord;
  record->query = *query;
  window->setUserData(record);
  record->window = window;
  const ResultsLayout places = LayoutFor(window->clientSize(), app::TextLineHeight(window));
  ui::StaticText* status = CreateStaticText(window, places.status.x, places.status.y,
                                            places.status.width, places.status.height, nullptr);
  record->status = status;
  ui::Tree* tree = window->createTree(places.tree);
  record->tree = tree;
  if (tree) {
    tree->setFont(app::CurrentFont(window, app::kResultsFontSlot));
    // The words found are marked in each line item (the tree asks only for the items it shows).
    if (!(query->flags & search::kBinary))
      tree->setMarker(
          [query = *query](std::string_view text) { return FindItemSpans(query, text); });
  }
  ui::ProgressBar* progress = window->createProgressBar(places.progress);
  record->progress = progress;

  auto* feed = new ResultsFeed(window, tree, status, progress, &record->alteredNote);
  record->feed = feed;
  const int threads = app::SearchThreadCount(app::SettingsOf(window).general.searchThreads);
  try {
    record->thread = std::thread([record, feed, threads] {
      // The feed shows the run and answers its files that cannot be opened.
      search::RunSearch(record->query, *feed, record->stop, threads, feed);
      feed->finish();
    });
  } catch (const std::system_error&) {
    // No worker: the window stays empty and says nothing.
  }
}

// The worker ends: it is told to abandon the run, its waiting call (if any) returns, and it is
// joined. The window's controls and tree stay as they are.
void EndRun(ui::Window* window, ResultsRecord* record) {
  record->stop.abandon();
  if (ResultsFeed* feed = record->feed) feed->abandon();
  window->markAbandoned();
  if (record->thread.joinable()) record->thread.join();
  record->runEnded = true;
}

// Ends the run, then releases the record.
void Release(ui::Window* window, ResultsRecord* record) {
  if (!record) return;
  EndRun(window, record);
  ResultsFeed* feed = record->feed;
  record->feed = nullptr;
  delete feed;
  window->setUserData(nullptr);
  delete record;
}

// Whether the window may close: corrected lines not written ask first. Yes ends the run and
// writes them; when some could not be written the window says so and stays open.
bool MayClose(ui::Window* window, ResultsRecord* record) {
  if (!record || record->modifiedCount == 0) return true;
  char text[256];
  std::snprintf(text, sizeof text, kUnsavedText, static_cast<unsigned>(record->modifiedCount));
  return app::MayCloseWithChanges(window, text, kUnsavedCaption, [window, record] {
    EndRun(window, record);  // a file still being searched may be rewritten once the run ended
    UpdateResults(window);
    if (record->modifiedCount == 0) return true;
    window->adapter().messageBox(window, kNotWrittenText, kUnsavedCaption,
                                 ui::MB_OK | ui::MB_ICONWARNING);
    return false;
  });
}

intptr_t Notify(ui::Window* window, ResultsRecord* record, const ui::Notification* n) {
  ui::Tree* tree = TreeOf(record);
  if (!n || !tree || n->from != tree) return 0;
  if (n->code == ui::TVN_KEYDOWN) {
    if (n->key == ui::VK_DELETE) {
      DeleteSelectedResult(record);
      return 1;
    }
    if (n->control && (n->key == 'C' || n->key == 'c')) {
      CopySelectedResults(window, record);
      return 1;
    }
    return 0;
  }
  if (n->code == ui::NM_RCLICK) {
    ShowResultsMenu(window, record, n->x, n->y);
    return 1;
  }
  if (n->code == ui::NM_DBLCLK || n->code == ui::NM_RETURN) ActivateResult(window, record);
  return 0;  // the tree's own reaction (expand, collapse) stays
}

}  // namespace

ResultsLayout LayoutFor(ui::Size client, int line) {
  ResultsLayout l;
  l.status = {10, 10, client.width - 20, line};
  int treeHeight = client.height - line - 45;
  if (treeHeight <= line) treeHeight = line;
  l.tree = {10, line + 20, client.width - 20, treeHeight};
  l.progress = {0, client.height - 15, client.width, 15};
  return l;
}

ResultsRecord* RecordOf(ui::Window* window) {
  return window ? static_cast<ResultsRecord*>(window->userData()) : nullptr;
}
ui::Tree* TreeOf(const ResultsRecord* record) { return record ? record->tree : nullptr; }
ui::StaticText* StatusOf(const ResultsRecord* record) { return record ? record->status : nullptr; }
ui::ProgressBar* ProgressOf(const ResultsRecord* record) {
  return record ? record->progress : nullptr;
}

ui::StaticText* CreateStaticText(ui::Window* parent, int x, int y, int width, int height,
                                 const char* text) {
  if (!parent) return nullptr;
  ui::StaticText* control = parent->createStaticText({x, y, width, height});
  if (control && text) control->setText(text);
  return control;
}

int StopSearch(ui::Window* window) {
  if (ResultsRecord* record = RecordOf(window)) record->stop.stop();
  return 0;
}

intptr_t MdiChildProc(ui::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  (void)wParam;
  if (!window) return 0;
  ResultsRecord* record = RecordOf(window);
  switch (message) {
    case ui::WM_CREATE:
      Create(window, reinterpret_cast<const search::SearchQuery*>(lParam));
      return 1;
    case ui::WM_SIZE:
      Layout(window, record);
      return 1;
    case ui::WM_SETFOCUS:
      if (ui::Tree* tree = TreeOf(record)) tree->setFocus();
      if (record && record->modifiedCount != 0)
        app::EnableUpdateCommand(window);
      else
        app::DisableUpdateCommand(window);
      return 1;
    case ui::WM_CLOSE:
      if (!MayClose(window, record)) return 1;  // the window stays open
      Release(window, record);
      return 0;  // the window is destroyed by the default handling
    case ui::WM_DESTROY:
      Release(window, record);
      return 1;
    case ui::WM_NOTIFY:
      return Notify(window, record, reinterpret_cast<const ui::Notification*>(lParam));
    case kFeedMessage:
      if (ResultsFeed* feed = record ? record->feed : nullptr;
          feed && feed == reinterpret_cast<ResultsFeed*>(lParam))
        feed->deliver();
      return 1;
    default:
      return 0;
  }
}

}  // namespace lyr::results
