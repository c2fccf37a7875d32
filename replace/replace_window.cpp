// The replace window (class "MdiReplace"): one replace run with its status text and log list.
#include "replace/replace_window.h"

#include <algorithm>
#include <system_error>

#include "frame/child_kinds.h"
#include "frame/services.h"
#include "platform/ui/controls.h"
#include "replace/replace_run.h"

namespace lyr::replace {

ReplaceWindowLayout LayoutReplaceWindow(ui::Size client, int lineHeight) {
  const int width = client.width - 20;
  const int listHeight = std::max(client.height - lineHeight - 30, lineHeight);
  return {{10, 10, width, lineHeight}, {10, lineHeight + 20, width, listHeight}};
}

bool ReplaceWindowSink::logLine(std::string_view line) {
  if (window->isAbandoned()) return false;
  if (logList) logList->addString(line);
  return !window->isAbandoned();
}

bool ReplaceWindowSink::setTitle(std::string_view text) {
  if (window->isAbandoned()) return false;
  window->setCaption(text);
  return !window->isAbandoned();
}

bool ReplaceWindowSink::setStatusText(std::string_view text) {
  if (window->isAbandoned()) return false;
  if (statusText) statusText->setText(text);
  return !window->isAbandoned();
}

ReplaceWindow* ReplaceWindowOf(ui::Window* window) {
  if (!window || window->className() != frame::kReplaceClass) return nullptr;
  return static_cast<ReplaceWindow*>(window->userData());
}

namespace {

void CreateReplaceWindow(ui::Window* window, ReplaceRequest* request) {
  auto* record = new ReplaceWindow;
  record->request.reset(request);
  window->setUserData(record);

  const ReplaceWindowLayout layout =
      LayoutReplaceWindow(window->clientSize(), frame::TextLineHeight());
  ReplaceWindowSink& sink = record->sink;
  sink.window = window;
  sink.statusText = window->createStaticText(layout.statusText);
  sink.logList = window->createListBox(layout.logList);
  if (sink.logList) sink.logList->setFont(frame::CurrentFont(frame::kReplaceFontSlot));

  if (!request || !request->rules) {
    if (sink.statusText) sink.statusText->setText("not Enough memory");
    return;
  }
  request->sink = &sink;
  try {
    record->thread = std::thread([request] { RunReplace(*request); });
  } catch (const std::system_error&) {
    // No worker: the window stays empty, like a run that never began.
  }
}

void LayOut(ui::Window* window) {
  ReplaceWindow* record = ReplaceWindowOf(window);
  if (!record) return;
  const ReplaceWindowLayout layout =
      LayoutReplaceWindow(window->clientSize(), frame::TextLineHeight());
  if (record->sink.statusText) record->sink.statusText->move(layout.statusText);
  if (record->sink.logList) record->sink.logList->move(layout.logList);
}

// Ends a run that still goes on and releases the record with its request. The worker is told to
// stop and the window abandoned before the join, so a worker waiting for the window returns at
// once and the file it is rewriting is finished (or left as it was) before the request goes.
void ReleaseReplaceWindow(ui::Window* window) {
  ReplaceWindow* record = ReplaceWindowOf(window);
  if (!record) return;
  window->setUserData(nullptr);
  if (record->thread.joinable()) {
    StopReplace(*record->request);
    window->markAbandoned();
    record->thread.join();
  }
  delete record;
}

}  // namespace

intptr_t MdiReplProc(ui::Window* window, uint32_t message, uintptr_t, intptr_t lParam) {
  switch (message) {
    case ui::WM_CREATE:
      CreateReplaceWindow(window, reinterpret_cast<ReplaceRequest*>(lParam));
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
    default:
      return 0;
  }
}

void StopReplaceWindow(ui::Window* window) {
  if (ReplaceWindow* record = ReplaceWindowOf(window)) StopReplace(*record->request);
}

void SetReplaceWindowFont(ui::Window* window, const ui::FontDescription* font) {
  ReplaceWindow* record = ReplaceWindowOf(window);
  if (record && record->sink.logList) record->sink.logList->setFont(font);
}

namespace {
const frame::ChildKindRegistrar kRegister{{.className = frame::kReplaceClass,
                                           .proc = MdiReplProc,
                                           .iconFile = "repl.ico",
                                           .stop = StopReplaceWindow,
                                           .setFont = SetReplaceWindowFont}};
}  // namespace

}  // namespace lyr::replace
