// The results window (class "MdiGrep"): status text, results tree and progress bar over one
// search that runs on a worker thread of its own.
#include "results/results_window.h"

#include <system_error>

#include "app/services.h"
#include "platform/ui/adapter.h"
#include "results/results_feed.h"
#include "results/results_tree.h"
#include "search/search_run.h"

namespace lyr::results {
namespace {

ResultsFeed* FeedOf(const search::SearchRequest* request) {
  return request ? static_cast<ResultsFeed*>(request->sink) : nullptr;
}

void Layout(ui::Window* window, search::SearchRequest* request) {
  const ResultsLayout places = LayoutFor(window->clientSize(), app::TextLineHeight(window));
  if (ui::StaticText* status = StatusOf(request)) status->move(places.status);
  if (ui::Tree* tree = TreeOf(request)) tree->move(places.tree);
  if (ui::ProgressBar* progress = ProgressOf(request)) progress->move(places.progress);
}

void Create(ui::Window* window, search::SearchRequest* request) {
  window->setUserData(request);
  if (!request) return;
  request->window = window;
  const ResultsLayout places = LayoutFor(window->clientSize(), app::TextLineHeight(window));
  ui::StaticText* status = CreateStaticText(window, places.status.x, places.status.y,
                                            places.status.width, places.status.height, nullptr);
  request->statusText = status;
  ui::Tree* tree = window->createTree(places.tree);
  request->tree = tree;
  if (tree) tree->setFont(app::CurrentFont(window, app::kResultsFontSlot));
  ui::ProgressBar* progress = window->createProgressBar(places.progress);
  request->progressBar = progress;

  auto* feed = new ResultsFeed(window, tree, status, progress);
  request->sink = feed;
  try {
    request->thread = std::thread([request, feed] {
      search::RunSearch(request);
      feed->finish();
    });
  } catch (const std::system_error&) {
    // No worker: the window stays empty and says nothing.
  }
}

void Close(ui::Window* window, search::SearchRequest* request) {
  if (!request) return;
  // The worker ends first: it is told to abandon the run, its waiting call (if any) returns, and
  // only then is the request released.
  request->stopRequested.store(search::kAbandon);
  ResultsFeed* feed = FeedOf(request);
  if (feed) feed->abandon();
  window->markAbandoned();
  if (request->thread.joinable()) request->thread.join();
  if (request->modifiedCount != 0)
    window->adapter().messageBox(window, kUnsavedText, kUnsavedCaption,
                                 ui::MB_OK | ui::MB_ICONINFORMATION);
  request->sink = nullptr;
  delete feed;
  window->setUserData(nullptr);
  search::DestroySearchRequest(request);
}

intptr_t Notify(ui::Window* window, search::SearchRequest* request, const ui::Notification* n) {
  ui::Tree* tree = TreeOf(request);
  if (!n || !tree || n->from != tree) return 0;
  if (n->code == ui::TVN_KEYDOWN) {
    if (n->key == ui::VK_DELETE) {
      DeleteSelectedResult(request);
      return 1;
    }
    return 0;
  }
  if (n->code == ui::NM_DBLCLK || n->code == ui::NM_RETURN) ActivateResult(window, request);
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

search::SearchRequest* RequestOf(ui::Window* window) {
  return window ? static_cast<search::SearchRequest*>(window->userData()) : nullptr;
}
ui::Tree* TreeOf(const search::SearchRequest* request) {
  return request ? static_cast<ui::Tree*>(request->tree) : nullptr;
}
ui::StaticText* StatusOf(const search::SearchRequest* request) {
  return request ? static_cast<ui::StaticText*>(request->statusText) : nullptr;
}
ui::ProgressBar* ProgressOf(const search::SearchRequest* request) {
  return request ? static_cast<ui::ProgressBar*>(request->progressBar) : nullptr;
}

ui::StaticText* CreateStaticText(ui::Window* parent, int x, int y, int width, int height,
                                 const char* text) {
  if (!parent) return nullptr;
  ui::StaticText* control = parent->createStaticText({x, y, width, height});
  if (control && text) control->setText(text);
  return control;
}

int StopSearch(ui::Window* window) {
  if (search::SearchRequest* request = RequestOf(window))
    if (request->stopRequested.load() == search::kGoOn) request->stopRequested.store(search::kStop);
  return 0;
}

intptr_t MdiChildProc(ui::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  (void)wParam;
  if (!window) return 0;
  search::SearchRequest* request = RequestOf(window);
  switch (message) {
    case ui::WM_CREATE:
      Create(window, reinterpret_cast<search::SearchRequest*>(lParam));
      return 1;
    case ui::WM_SIZE:
      Layout(window, request);
      return 1;
    case ui::WM_SETFOCUS:
      if (ui::Tree* tree = TreeOf(request)) tree->setFocus();
      if (request && request->modifiedCount != 0)
        app::EnableUpdateCommand(window);
      else
        app::DisableUpdateCommand(window);
      return 1;
    case ui::WM_CLOSE:
      Close(window, request);
      return 0;  // the window is destroyed by the default handling
    case ui::WM_NOTIFY:
      return Notify(window, request, reinterpret_cast<const ui::Notification*>(lParam));
    case kFeedMessage:
      if (ResultsFeed* feed = FeedOf(request);
          feed && feed == reinterpret_cast<ResultsFeed*>(lParam))
        feed->deliver();
      return 1;
    default:
      return 0;
  }
}

}  // namespace lyr::results
