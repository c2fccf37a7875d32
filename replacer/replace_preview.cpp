// The preview state of a replace window: its controls, the preview run, Apply and Close.
#include "replacer/replace_preview.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <thread>

#include "app/services.h"
#include "platform/ui/controls.h"
#include "replacer/replace_window.h"

namespace lyr::replace {

std::vector<ui::TextRun> DiffRuns(const std::vector<DiffLine>& lines) {
  std::vector<ui::TextRun> runs;
  runs.reserve(lines.size());
  for (const DiffLine& line : lines) {
    ui::TextRun run;
    run.text = line.text + "\n";
    switch (line.kind) {
      case DiffLine::Removed:
        run.color = kRemovedColor;
        break;
      case DiffLine::Added:
        run.color = kAddedColor;
        break;
      case DiffLine::Hunk:
        run.color = kHunkColor;
        break;
      case DiffLine::OldHeader:
      case DiffLine::NewHeader:
        run.bold = true;
        break;
      default:
        break;
    }
    // Runs of one colour are joined: a long diff makes fewer runs.
    if (!runs.empty() && runs.back().color == run.color && runs.back().bold == run.bold)
      runs.back().text += run.text;
    else
      runs.push_back(std::move(run));
  }
  return runs;
}

PreviewLayout LayoutPreview(ui::Size client, int lineHeight) {
  const int width = std::max(client.width - 20, 0);
  const int buttonHeight = lineHeight + 12;
  const int buttonWidth = 90;
  const int top = lineHeight + 20;
  const int buttonsY = std::max(client.height - buttonHeight - 10, top + 3 * lineHeight + 20);
  const int bodyHeight = buttonsY - 10 - top;
  const int left = std::max(width / 3, lineHeight);
  const int filesHeight = std::max((bodyHeight - 10) * 2 / 3, lineHeight);
  const int logHeight = std::max(bodyHeight - 10 - filesHeight, lineHeight);
  PreviewLayout l;
  l.statusText = {10, 10, width, lineHeight};
  l.files = {10, top, left, filesHeight};
  l.logList = {10, top + filesHeight + 10, left, logHeight};
  l.diffView = {10 + left + 10, top, std::max(width - left - 10, lineHeight), bodyHeight};
  l.close = {10 + width - buttonWidth, buttonsY, buttonWidth, buttonHeight};
  l.apply = {l.close.x - 10 - buttonWidth, buttonsY, buttonWidth, buttonHeight};
  return l;
}

// ---- The preview run's sink (run's thread) -----------------------------------------------------

PreviewState::Sink::Sink(PreviewState& state, ReplaceWindowSink& to)
    : RunTexts(to), state_(state) {}

bool PreviewState::Sink::filePreview(std::string_view path, std::string_view oldText,
                                     std::string_view newText, uint32_t changes) {
  PreviewedFile file{std::string(path), changes, DiffLines(oldText, newText, path, path)};
  std::lock_guard<std::mutex> lock(state_.mutex_);
  state_.kept_.push_back(std::move(file));
  return true;
}

// ---- The state (GUI thread) -------------------------------------------------------------------

void PreviewState::takeFiles() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (PreviewedFile& f : kept_) shown_.push_back(std::move(f));
  kept_.clear();
}

void PreviewState::showDiffOf(ui::TreeItem item) {
  if (!diffView) return;
  const int64_t index = files && item != ui::kNoItem ? files->itemData(item) - 1 : -1;
  if (index < 0 || static_cast<size_t>(index) >= shown_.size()) {
    diffView->setContent({});
    return;
  }
  diffView->setContent(DiffRuns(shown_[static_cast<size_t>(index)].diff));
}

namespace {

void PlaceControls(ui::Window* window, ReplaceWindow& record) {
  const PreviewLayout l = LayoutPreview(window->clientSize(), app::TextLineHeight(window));
  PreviewState& p = *record.preview;
  if (ui::StaticText* s = record.sink.statusText()) s->move(l.statusText);
  if (ui::ListBox* list = record.sink.logList()) list->move(l.logList);
  if (p.files) p.files->move(l.files);
  if (p.diffView) p.diffView->move(l.diffView);
  if (p.apply) p.apply->move(l.apply);
  if (p.close) p.close->move(l.close);
}

// The preview run has ended: its files go into the list, the first one's diff is shown, and
// Apply is offered when the run went to its end and something would change.
void ShowPreview(ReplaceWindow& record) {
  PreviewState& p = *record.preview;
  p.takeFiles();
  if (!p.files) {
    p.setReady();
    return;
  }
  char count[64];
  // Paths are shown from the base directory, which the title names.
  const std::string_view base = record.run->request().baseDir;
  for (size_t i = 0; i < p.shown().size(); ++i) {
    const PreviewedFile& f = p.shown()[i];
    std::snprintf(count, sizeof count, "   %u word(s) to replace", f.changes);
    std::string_view path = f.path;
    if (path.size() > base.size() && path.compare(0, base.size(), base) == 0)
      path.remove_prefix(base.size());
    const ui::TreeItem item = p.files->insertLast(ui::kNoItem, std::string(path) + count);
    p.files->setItemData(item, static_cast<int64_t>(i) + 1);
  }
  // A preview that was stopped, or whose directory could not be listed, saw only part of the
  // run: there is nothing exact to apply.
  const bool whole = record.run->outcome().status == ReplaceStatus::Finished;
  if (p.apply) p.apply->setEnabled(whole && !p.shown().empty());
  if (const ui::TreeItem first = p.files->root(); first != ui::kNoItem) {
    p.files->select(first);
    p.showDiffOf(first);
    p.files->setFocus();  // the arrow keys go from file to file
  }
  p.setReady();
}

// Apply: the preview controls go, the window becomes the run's window, and the apply run starts.
void Apply(ui::Window* window, ReplaceWindow& record) {
  if (record.thread.joinable()) record.thread.join();  // the preview run has ended
  std::unique_ptr<ReplaceRun> apply = record.run->applyRun();
  if (!apply) {
    if (ui::StaticText* s = record.sink.statusText()) s->setText("not Enough memory");
    return;
  }
  std::unique_ptr<PreviewState> preview = std::move(record.preview);
  for (ui::Control* c :
       {static_cast<ui::Control*>(preview->files), static_cast<ui::Control*>(preview->diffView),
        static_cast<ui::Control*>(preview->apply), static_cast<ui::Control*>(preview->close)})
    if (c) window->destroyControl(c);
  preview.reset();

  ui::StaticText* status = record.sink.statusText();
  ui::ListBox* log = record.sink.logList();
  if (log) log->clear();
  const ReplaceWindowLayout layout =
      LayoutReplaceWindow(window->clientSize(), app::TextLineHeight(window));
  if (status) status->move(layout.statusText);
  if (log) log->move(layout.logList);
  record.sink.stop();
  record.sink.start(window, status, log);
  record.run = std::move(apply);
  StartReplaceWorker(record, nullptr);
}

}  // namespace

bool StartPreviewWindow(ui::Window* window, ReplaceWindow& record) {
  if (!record.run || record.run->kind() != RunKind::Preview) return false;
  record.preview = std::make_unique<PreviewState>(record.sink);
  PreviewState& p = *record.preview;
  const PreviewLayout l = LayoutPreview(window->clientSize(), app::TextLineHeight(window));
  p.files = window->createTree(l.files);
  p.diffView = window->createRichText(l.diffView);
  if (p.diffView) {
    p.diffView->setReadOnly(true);
    // The results font, else the system's fixed-pitch font: a diff's columns line up.
    const ui::FontDescription* font = app::CurrentFont(window, app::kReplaceFontSlot);
    ui::FontDescription fixed;
    fixed.fixedPitch = true;
    p.diffView->setFont(font ? font : &fixed);
  }
  p.apply = window->createPushButton(l.apply, "&Apply", kApplyButton);
  p.close = window->createPushButton(l.close, "C&lose", kClosePreviewButton);
  if (p.apply) p.apply->setEnabled(false);  // until the preview run has ended
  PlaceControls(window, record);
  PreviewState* cookie = &p;
  StartReplaceWorker(record, &p.sink(), [window, cookie] {
    window->send(kPreviewReadyMessage, 0, reinterpret_cast<intptr_t>(cookie));
  });
  return true;
}

bool LayOutPreviewWindow(ui::Window* window, ReplaceWindow& record) {
  if (!record.preview) return false;
  PlaceControls(window, record);
  return true;
}

intptr_t PreviewWindowMessage(ui::Window* window, ReplaceWindow& record, uint32_t message,
                              uintptr_t wParam, intptr_t lParam) {
  if (!record.preview) return 0;
  PreviewState& p = *record.preview;
  switch (message) {
    case kPreviewReadyMessage:
      if (lParam != reinterpret_cast<intptr_t>(&p)) return 0;
      ShowPreview(record);
      return 1;
    case ui::WM_NOTIFY: {
      const auto* n = reinterpret_cast<const ui::Notification*>(lParam);
      if (!n || !p.files || n->from != p.files || n->code != ui::TVN_SELCHANGED) return 0;
      p.showDiffOf(p.files->selection());
      return 1;
    }
    case ui::WM_COMMAND:
      if (ui::CommandCode(wParam) != ui::BN_CLICKED) return 0;
      if (ui::CommandId(wParam) == kApplyButton) {
        if (!p.apply || !p.apply->isEnabled()) return 1;
        Apply(window, record);
        return 1;
      }
      if (ui::CommandId(wParam) == kClosePreviewButton) {
        window->close();  // writes nothing: the preview run wrote nothing either
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace lyr::replace
