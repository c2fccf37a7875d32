// The in-memory adapter: the ports' factory, the script of answers and the records.
#include "platform/headless/headless_adapter.h"

#include <algorithm>

#include "platform/ascii.h"
#include "platform/headless/headless_windows.h"

namespace lyr::headless {

// Plays a GUI platform in memory: requests are carried out on plain objects, answered from queues
// and written to a log. A message box, chooser or popup menu takes the front answer of its own
// queue, notes the request and returns without waiting for a user. Ended dialogs move from
// dialogs_ to kept_ instead of being freed, so pointers to them stay usable. The mutex is
// recursive, so a method that holds it can still call record or another locking method. Answers
// and modal scripts have to be set before the call that uses them.
CallGuard::CallGuard(const WindowLife& life) : lock_(life.adapter->mutex(), std::defer_lock) {
  // The GUI thread may already hold the lock from an outer call; locking the recursive mutex again
  // then succeeds at once. An abandoned window does not stop calls from this thread, only a
  // destroyed one does.
  if (life.adapter->onGuiThread()) {
    lock_.lock();
    ok_ = !life.destroyed;
    return;
  }
  // A worker's call waits while the GUI thread runs a window procedure, as the GUI thread carries
  // such calls out between its events; an abandonment of the window ends the wait at once.
  if (!lock_.try_lock()) {
    // The count is atomic and changed without the lock, so the GUI thread can see that a worker is
    // waiting while it holds the lock itself. Each way out of the wait takes the 1 back.
    life.adapter->countWaitingCall(1);
    while (!lock_.try_lock()) {
      if (life.abandoned || life.destroyed) {
        life.adapter->countWaitingCall(-1);
        // Leaves with ok_ false and the lock not taken, so the caller must test the guard before
        // touching any state.
        return;
      }
      std::this_thread::yield();
    }
    life.adapter->countWaitingCall(-1);
  }
  // Checked again under the lock, because the window may have been destroyed or abandoned just
  // before the lock was won.
  ok_ = !life.destroyed && !life.abandoned;
}

// The thread that constructs the adapter becomes its GUI thread, which CallGuard treats
// differently from the others.
HeadlessAdapter::HeadlessAdapter() : guiThread_(std::this_thread::get_id()) {}

// Defined here because the members own HeadlessFrame and TemplateDialog through unique_ptr, and
// the header only declares those types.
HeadlessAdapter::~HeadlessAdapter() = default;

bool HeadlessAdapter::registerClass(const ui::WindowClass& windowClass) {
  std::lock_guard lock(mutex_);
  // A class needs a name and a procedure, and a name already registered is refused rather than
  // replaced. The comparison is exact, so names differing in case count as two classes.
  if (windowClass.name.empty() || !windowClass.proc) return false;
  for (const auto& c : classes_)
    if (c.name == windowClass.name) return false;
  classes_.push_back(windowClass);
  return true;
}

void HeadlessAdapter::unregisterClass(std::string_view name) {
  std::lock_guard lock(mutex_);
  std::erase_if(classes_, [&](const ui::WindowClass& c) { return c.name == name; });
}

const ui::WindowClass* HeadlessAdapter::findClass(std::string_view name) const {
  std::lock_guard lock(mutex_);
  for (const auto& c : classes_)
    if (c.name == name) return &c;
  return nullptr;
}

ui::FrameWindow* HeadlessAdapter::createFrame(const ui::FrameSpec& spec) {
  // There is one frame at a time: a second request gets null and leaves the first untouched.
  if (frame_) return nullptr;
  frame_ = std::make_unique<HeadlessFrame>(*this, spec);
  record("create " + spec.className);
  // frame_ is set before this message goes out, so a procedure that asks the adapter for its frame
  // or MDI area during WM_CREATE finds it. WM_SIZE follows so that a layout can rely on what
  // WM_CREATE made.
  frame_->send(ui::WM_CREATE, 0, spec.createData);
  frame_->send(ui::WM_SIZE);
  return frame_.get();
}

HeadlessMdi* HeadlessAdapter::mdi() const { return frame_ ? &frame_->mdi() : nullptr; }

ui::Dialog* HeadlessAdapter::createDialog(const ui::DialogTemplate& templ, ui::DialogProc proc,
                                          intptr_t param, ui::Window* owner) {
  auto dialog = std::make_unique<TemplateDialog>(*this, templ, proc, param, owner, false);
  // Taken before the move below empties the unique_ptr.
  TemplateDialog* raw = dialog.get();
  {
    std::lock_guard lock(mutex_);
    dialogs_.push_back(std::move(dialog));
  }
  record("dialog " + std::string(templ.name));
  // The focus is set before WM_INITDIALOG, so a choice of focus made by the procedure is not
  // overwritten.
  setFocus(raw, nullptr);
  raw->send(ui::WM_INITDIALOG, 0, param);
  return raw;
}

// Runs the whole life of a modal dialog inside this call, with no event loop: WM_INITDIALOG, the
// script for the template, then Escape, then a forced end. Each later stage is skipped once the
// dialog has ended, so the result of whichever stage ended it is the one returned.
intptr_t HeadlessAdapter::runModal(const ui::DialogTemplate& templ, ui::DialogProc proc,
                                   intptr_t param, ui::Window* owner) {
  TemplateDialog* dialog = static_cast<TemplateDialog*>(nullptr);
  {
    auto made = std::make_unique<TemplateDialog>(*this, templ, proc, param, owner, true);
    dialog = made.get();
    std::lock_guard lock(mutex_);
    dialogs_.push_back(std::move(made));
  }
  record("dialog " + std::string(templ.name));
  ui::Window* focusBefore = focusWindow();
  setFocus(dialog, nullptr);
  dialog->send(ui::WM_INITDIALOG, 0, param);
  ModalScript script;
  {
    std::lock_guard lock(mutex_);
    // The loop does not stop at a match, so of names differing only in case the last in map order
    // wins: with "ABOUT" and "About" it is "About", as 'B' sorts before 'b'. The script is copied
    // out and run after this lock is released.
    for (const auto& [name, s] : modalScripts_)
      if (platform::AsciiEqualFolded(name, templ.name)) script = s;
  }
  if (script && !dialog->ended()) script(*dialog);
  if (!dialog->ended()) dialog->pressEscape();
  if (!dialog->ended()) dialog->end(2);
  // Focus goes back to the window that had it, but to no control in it.
  setFocus(focusBefore, nullptr);
  // The dialog can still be read after its end because dialogEnded keeps the object.
  return dialog->result();
}

void HeadlessAdapter::dialogEnded(TemplateDialog* dialog) {
  std::unique_ptr<TemplateDialog> owned;
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(dialogs_.begin(), dialogs_.end(),
                           [&](const auto& d) { return d.get() == dialog; });
    // A dialog that is no longer in the open list is left alone, so a repeated call has no effect.
    if (it == dialogs_.end()) return;
    // Ownership is taken out first; erasing the entry while it still owned the dialog would
    // destroy it.
    owned = std::move(*it);
    dialogs_.erase(it);
    if (focusWindow_ == dialog) {
      focusWindow_ = nullptr;
      focusControl_ = nullptr;
    }
  }
  keep(std::move(owned));
}

bool HeadlessAdapter::isDialogOpen(const ui::Dialog* dialog) const {
  // Only addresses are compared, so the pointer asked about is not dereferenced.
  std::lock_guard lock(mutex_);
  return std::any_of(dialogs_.begin(), dialogs_.end(),
                     [&](const auto& d) { return d.get() == dialog; });
}

std::vector<TemplateDialog*> HeadlessAdapter::openDialogs() const {
  std::lock_guard lock(mutex_);
  std::vector<TemplateDialog*> out;
  for (const auto& d : dialogs_) out.push_back(d.get());
  return out;
}

TemplateDialog* HeadlessAdapter::findDialog(std::string_view templateName) const {
  std::lock_guard lock(mutex_);
  // New dialogs are appended, so going backwards meets the newest first.
  for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it)
    if (platform::AsciiEqualFolded((*it)->templateName(), templateName)) return it->get();
  return nullptr;
}

int HeadlessAdapter::messageBox(ui::Window* owner, std::string_view text, std::string_view caption,
                                uint32_t flags) {
  std::lock_guard lock(mutex_);
  int buttons[3];
  const int n = ui::MessageBoxButtons(flags, buttons);
  // The first button is the default; a queued answer replaces it as given, whatever buttons the
  // flags ask for.
  int answer = buttons[0];
  if (!boxAnswers_.empty()) {
    answer = boxAnswers_.front();
    boxAnswers_.erase(boxAnswers_.begin());
  }
  (void)n;
  boxes_.push_back({owner, std::string(text), std::string(caption), flags, answer});
  record("box " + std::string(caption) + ": " + std::string(text));
  return answer;
}

bool HeadlessAdapter::chooseFile(ui::FileNameRecord& record, bool save) {
  std::optional<std::string> answer;
  {
    std::lock_guard lock(mutex_);
    if (!fileAnswers_.empty()) {
      answer = fileAnswers_.front();
      fileAnswers_.erase(fileAnswers_.begin());
    }
    // Noted before record.fileName is overwritten, so the entry holds the name proposed by the
    // program. The answer is noted even when it is refused below.
    files_.push_back({save, record.owner, record.title, record.fileName, record.flags, answer});
  }
  // The parameter hides the method of the same name, hence this->.
  this->record(std::string(save ? "save " : "open ") + record.title + ": " +
               (answer ? *answer : std::string("(cancelled)")));
  // A name must be shorter than kFileNameCapacity. An empty or too long one counts as a cancel,
  // and record keeps its old name.
  if (!answer || answer->empty() || answer->size() >= ui::kFileNameCapacity) return false;
  record.fileName = *answer;
  return true;
}

bool HeadlessAdapter::openFileName(ui::FileNameRecord& record) { return chooseFile(record, false); }
bool HeadlessAdapter::saveFileName(ui::FileNameRecord& record) { return chooseFile(record, true); }

bool HeadlessAdapter::chooseFont(ui::Window* owner, ui::FontDescription& font,
                                 bool fixedPitchOnly) {
  std::optional<ui::FontDescription> answer;
  {
    std::lock_guard lock(mutex_);
    if (!fontAnswers_.empty()) {
      answer = fontAnswers_.front();
      fontAnswers_.erase(fontAnswers_.begin());
    }
    // The entry copies the font before the answer replaces it, so initial is what the program
    // passed in.
    fonts_.push_back({owner, font, fixedPitchOnly, answer});
  }
  record("font");
  if (!answer) return false;
  font = *answer;
  return true;
}

int HeadlessAdapter::run() { return quitCode(); }

void HeadlessAdapter::quit(int code) {
  std::lock_guard lock(mutex_);
  // Only the code is stored; a later quit overwrites it, and run returns the last one.
  quit_ = code;
  record("quit " + std::to_string(code));
}

int HeadlessAdapter::popupMenu(ui::Window*, int, int, std::span<const ui::MenuItem> items) {
  std::lock_guard lock(mutex_);
  menus_.emplace_back(items.begin(), items.end());
  record("menu");
  if (menuAnswers_.empty()) return 0;
  const int command = menuAnswers_.front();
  // The answer is used up even if it matches no item, so it cannot slip into the next menu. With 5
  // queued and item 5 grayed, the call returns 0.
  menuAnswers_.erase(menuAnswers_.begin());
  for (const ui::MenuItem& item : items)
    if (item.command == command && !(item.flags & (ui::MF_GRAYED | ui::MF_SEPARATOR)))
      return command;
  return 0;
}
void HeadlessAdapter::setClipboardText(std::string_view text) {
  std::lock_guard lock(mutex_);
  clipboard_.assign(text);
}
void HeadlessAdapter::answerPopupMenu(int command) {
  std::lock_guard lock(mutex_);
  menuAnswers_.push_back(command);
}
std::vector<std::vector<ui::MenuItem>> HeadlessAdapter::popupMenus() const {
  std::lock_guard lock(mutex_);
  return menus_;
}
std::string HeadlessAdapter::clipboard() const {
  std::lock_guard lock(mutex_);
  return clipboard_;
}

void HeadlessAdapter::answerMessageBox(int answer) {
  std::lock_guard lock(mutex_);
  boxAnswers_.push_back(answer);
}
void HeadlessAdapter::answerFileDialog(std::optional<std::string> fileName) {
  std::lock_guard lock(mutex_);
  fileAnswers_.push_back(std::move(fileName));
}
void HeadlessAdapter::answerFont(std::optional<ui::FontDescription> font) {
  std::lock_guard lock(mutex_);
  fontAnswers_.push_back(std::move(font));
}
void HeadlessAdapter::onModal(std::string templateName, ModalScript script) {
  std::lock_guard lock(mutex_);
  // A second script under exactly the same name replaces the first.
  modalScripts_[std::move(templateName)] = std::move(script);
}

std::vector<std::string> HeadlessAdapter::log() const {
  std::lock_guard lock(mutex_);
  return log_;
}
void HeadlessAdapter::clearLog() {
  std::lock_guard lock(mutex_);
  log_.clear();
}
std::vector<MessageBoxRecord> HeadlessAdapter::messageBoxes() const {
  std::lock_guard lock(mutex_);
  return boxes_;
}
std::vector<FileDialogRecord> HeadlessAdapter::fileDialogs() const {
  std::lock_guard lock(mutex_);
  return files_;
}
std::vector<FontDialogRecord> HeadlessAdapter::fontDialogs() const {
  std::lock_guard lock(mutex_);
  return fonts_;
}

void HeadlessAdapter::record(std::string line) {
  std::lock_guard lock(mutex_);
  log_.push_back(std::move(line));
}

void HeadlessAdapter::keep(std::unique_ptr<ui::Window> window) {
  if (!window) return;
  std::lock_guard lock(mutex_);
  kept_.push_back(std::move(window));
}

void HeadlessAdapter::setFocus(ui::Window* window, ui::Control* control) {
  std::lock_guard lock(mutex_);
  // Window and control change together under one lock. Neither is owned here, which is why
  // dialogEnded clears both when the focused dialog ends.
  focusWindow_ = window;
  focusControl_ = control;
}
ui::Window* HeadlessAdapter::focusWindow() const {
  std::lock_guard lock(mutex_);
  return focusWindow_;
}
ui::Control* HeadlessAdapter::focusControl() const {
  std::lock_guard lock(mutex_);
  return focusControl_;
}

}  // namespace lyr::headless
