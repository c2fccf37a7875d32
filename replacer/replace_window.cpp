// The replace window (class "MdiReplace"): one replace run with its status text and log list.
#include "replacer/replace_window.h"

#include <algorithm>
#include <system_error>

#include "app/child_kinds.h"
#include "app/program.h"
#include "app/services.h"
#include "app/settings.h"
#include "platform/ui/controls.h"

namespace lyr::replace {

// Runs one replace request on a worker thread and shows its texts in a child window. WM_CREATE
// puts the request into a heap record kept as the window's user data; the worker reports to the
// record's sink, whose batcher gathers the texts, and app::kBatchMessage brings each batch back to
// the window's procedure, which puts it on the controls. Closing asks the run to stop, abandons
// the window, joins the worker and only then frees the sink and the record. Handlers look the
// record up for each message, so late ones find null and do nothing.
ReplaceWindowLayout LayoutReplaceWindow(ui::Size client, int lineHeight) {
  const int width = client.width - 20;
  // With H = 16, a client 300 high gives a list of 254; one 40 high would give -6 and gets 16
  // instead.
  const int listHeight = std::max(client.height - lineHeight - 30, lineHeight);
  return {{10, 10, width, lineHeight}, {10, lineHeight + 20, width, listHeight}};
}

void ReplaceWindowSink::start(ui::Window* window, ui::StaticText* statusText,
                              ui::ListBox* logList) {
  window_ = window;
  statusText_ = statusText;
  logList_ = logList;
  // The sink's address marks its batches: MdiReplProc delivers only when lParam equals it. The
  // lambda also keeps `this`, so the sink must outlive the batcher.
  batcher_ = std::make_unique<app::WindowBatcher<Batch>>(
      window, reinterpret_cast<intptr_t>(this), [this](Batch& b) { show(b); },
      app::BatcherOptions{.slice = interval_, .room = 2});
}

void ReplaceWindowSink::finish() {
  if (batcher_) batcher_->finish();
}

// With the batcher gone, the other calls find a null pointer and do nothing, and report() answers
// false.
void ReplaceWindowSink::stop() { batcher_.reset(); }

// An interval set before start() is kept and given to the batcher when it is made.
void ReplaceWindowSink::setInterval(std::chrono::milliseconds interval) {
  interval_ = interval;
  if (batcher_) batcher_->setSlice(interval);
}

void ReplaceWindowSink::deliver() {
  if (batcher_) batcher_->deliver();
}

void ReplaceWindowSink::waitUntilHeld() {
  if (batcher_) batcher_->waitUntilHeld();
}

void ReplaceWindowSink::release() {
  if (batcher_) batcher_->release();
}

// Counts first, so the first report is number 1. With a hold point of 3, the third report holds
// before its own text is posted.
bool ReplaceWindowSink::report(bool urgent, const std::function<void(Batch&)>& add) {
  if (!batcher_) return false;
  if (++reports_ == batcher_->holdPoint()) batcher_->hold();
  return batcher_->post(add, urgent);
}

bool ReplaceWindowSink::logLine(std::string_view line) {
  return report(false, [&](Batch& b) { b.lines.emplace_back(line); });
}

bool ReplaceWindowSink::setStatusText(std::string_view text) {
  // Assigned, not appended: of three status texts gathered in one batch, only the third is shown.
  return report(false, [&](Batch& b) { b.status = std::string(text); });
}

bool ReplaceWindowSink::setTitle(std::string_view text) {
  return report(true, [&](Batch& b) { b.title = std::string(text); });
}

// An unset title or status leaves the old text standing, while an empty string that was set
// replaces it.
void ReplaceWindowSink::show(Batch& batch) {
  if (batch.title) window_->setCaption(*batch.title);
  if (!batch.lines.empty() && logList_) logList_->addStrings(batch.lines);
  if (batch.status && statusText_) statusText_->setText(*batch.status);
}

// When no thread can be made, `then` is never called.
void StartReplaceWorker(ReplaceWindow& record, ReplaceSink* sink, std::function<void()> then) {
  ReplaceRun* run = record.run.get();
  ReplaceWindowSink& windowSink = record.sink;
  try {
    // The thread borrows the run and the sink from the record, so the record must stay until the
    // join. An earlier worker must be joined before this assignment, since assigning over a
    // joinable std::thread terminates the program.
    record.thread = std::thread([run, sink, &windowSink, then = std::move(then)] {
      if (sink) {
        RunReplace(*run, *sink);
      } else {
        RunTexts texts(windowSink);
        RunReplace(*run, texts);
      }
      // Comes before `then`, so that `then` finds the run's last texts already handed over.
      windowSink.finish();
      if (then) then();
    });
  } catch (const std::system_error&) {
    // No worker: the window stays empty, like a run that never began.
    windowSink.finish();
  }
}

ReplaceWindow* ReplaceWindowOf(ui::Window* window) {
  // The class is checked before the cast because another kind of window may keep a different type
  // in its user data.
  if (!window || window->className() != app::kReplaceClass) return nullptr;
  return static_cast<ReplaceWindow*>(window->userData());
}

namespace {

void CreateReplaceWindow(ui::Window* window, ReplaceRun* run) {
  auto* record = new ReplaceWindow;
  record->run.reset(run);
  // Must be set before a worker starts: the batches find their sink through this pointer.
  window->setUserData(record);

  const ReplaceWindowLayout layout =
      LayoutReplaceWindow(window->clientSize(), app::TextLineHeight(window));
  ui::StaticText* statusText = window->createStaticText(layout.statusText);
  ui::ListBox* logList = window->createListBox(layout.logList);
  if (logList) logList->setFont(app::CurrentFont(window, app::kReplaceFontSlot));
  ReplaceWindowSink& sink = record->sink;
  // Both ways of starting a run below need the batcher, as a report without one returns false.
  sink.start(window, statusText, logList);

  if (!run) {
    if (statusText) statusText->setText("not Enough memory");
    sink.finish();
    return;
  }
  // The files are rewritten on as many threads as a search uses (setting "SearchThreads").
  run->useThreads(app::SearchThreadCount(app::SettingsOf(window).general.searchThreads));
  // A preview has started its own worker on record->thread, so the plain start must not follow.
  if (StartPreviewWindow(window, *record)) return;
  StartReplaceWorker(*record, nullptr);
}

void LayOut(ui::Window* window) {
  ReplaceWindow* record = ReplaceWindowOf(window);
  if (!record || LayOutPreviewWindow(window, *record)) return;
  const ReplaceWindowLayout layout =
      LayoutReplaceWindow(window->clientSize(), app::TextLineHeight(window));
  if (ui::StaticText* status = record->sink.statusText()) status->move(layout.statusText);
  if (ui::ListBox* list = record->sink.logList()) list->move(layout.logList);
}

// Ends a run that still goes on and releases the record with its request. The worker is told to
// stop and the window abandoned before the joins, so neither the worker nor the hand-over thread
// waits for the window any more, and the file being rewritten is finished before the request
// goes.
void ReleaseReplaceWindow(ui::Window* window) {
  ReplaceWindow* record = ReplaceWindowOf(window);
  if (!record) return;
  // Cleared first, so that a WM_DESTROY after WM_CLOSE finds no record and does not free it twice.
  window->setUserData(nullptr);
  if (record->run) StopReplace(*record->run);
  window->markAbandoned();
  if (record->thread.joinable()) record->thread.join();
  // Only after the join, because the worker reads the batcher pointer without a lock.
  record->sink.stop();
  delete record;
}

}  // namespace

intptr_t MdiReplProc(ui::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case ui::WM_CREATE:
      CreateReplaceWindow(window, reinterpret_cast<ReplaceRun*>(lParam));
      return 0;
    case ui::WM_SIZE:
      LayOut(window);
      return 0;
    case ui::WM_CLOSE:
      // Unhandled afterwards: the window is destroyed by the default processing.
      ReleaseReplaceWindow(window);
      return 0;
    case ui::WM_DESTROY:
      ReleaseReplaceWindow(window);
      return 0;
    case app::kBatchMessage:
      // lParam is compared, never followed, so a message that names another sink is dropped.
      if (ReplaceWindow* record = ReplaceWindowOf(window);
          record && lParam == reinterpret_cast<intptr_t>(&record->sink))
        record->sink.deliver();
      return 1;
    default:
      if (ReplaceWindow* record = ReplaceWindowOf(window))
        return PreviewWindowMessage(window, *record, message, wParam, lParam);
      return 0;
  }
}

// Only asks: the thread and the record stay until the window closes, and the texts already shown
// remain.
void StopReplaceWindow(ui::Window* window) {
  if (ReplaceWindow* record = ReplaceWindowOf(window); record && record->run)
    StopReplace(*record->run);
}

void SetReplaceWindowFont(ui::Window* window, const ui::FontDescription* font) {
  ReplaceWindow* record = ReplaceWindowOf(window);
  if (record && record->sink.logList()) record->sink.logList()->setFont(font);
}

void RegisterReplaceWindow(app::ChildKinds& kinds) {
  kinds.add({.className = app::kReplaceClass,
             .proc = MdiReplProc,
             .iconFile = "repl.ico",
             .stop = StopReplaceWindow,
             .setFont = SetReplaceWindowFont});
}

}  // namespace lyr::replace
