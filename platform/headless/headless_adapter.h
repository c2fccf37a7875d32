// The in-memory adapter of the ports, for tests: records every caption, text, message box and
// chooser, answers boxes and choosers from a script the test gives, and lets the test click,
// type, press keys and send commands.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/ui/adapter.h"
#include "platform/ui/controls.h"
#include "platform/ui/script_box.h"

namespace lyr::headless {

class HeadlessAdapter;
class HeadlessFrame;
class HeadlessMdi;
class TemplateDialog;

// What a window and its controls share: the adapter and the window's life. A call from another
// thread than the adapter's own (the GUI thread) does nothing once the window is abandoned; a
// call on a destroyed window does nothing on any thread.
struct WindowLife {
  HeadlessAdapter* adapter = nullptr;
  std::atomic<bool> abandoned{false};
  std::atomic<bool> destroyed{false};
  std::string name;  // the class or template name, used in the log
};

// Locks the adapter for one port call and tells whether the call may act. The GUI thread holds
// the lock while it runs a window procedure, so a worker's call waits until the procedure has
// returned (as the platform carries worker calls out between its events); while it waits, an
// abandonment of its window makes it give up without acting.
class CallGuard {
 public:
  explicit CallGuard(const WindowLife& life);
  explicit operator bool() const { return ok_; }

 private:
  std::unique_lock<std::recursive_mutex> lock_;
  bool ok_ = false;
};

struct MessageBoxRecord {
  ui::Window* owner = nullptr;
  std::string text;
  std::string caption;
  uint32_t flags = 0;
  int answer = 0;
};

struct FileDialogRecord {
  bool save = false;
  ui::Window* owner = nullptr;
  std::string title;
  std::string proposed;  // the record's file name when the chooser opened
  uint32_t flags = 0;
  std::optional<std::string> answer;  // the chosen name; empty when cancelled
};

struct FontDialogRecord {
  ui::Window* owner = nullptr;
  ui::FontDescription initial;
  bool fixedPitchOnly = false;
  std::optional<ui::FontDescription> answer;
};

class HeadlessAdapter : public ui::Adapter {
 public:
  HeadlessAdapter();
  ~HeadlessAdapter() override;
  HeadlessAdapter(const HeadlessAdapter&) = delete;
  HeadlessAdapter& operator=(const HeadlessAdapter&) = delete;

  // ---- The ports ----
  bool registerClass(const ui::WindowClass& windowClass) override;
  void unregisterClass(std::string_view name) override;
  ui::FrameWindow* createFrame(const ui::FrameSpec& spec) override;
  ui::Dialog* createDialog(const ui::DialogTemplate& templ, ui::DialogProc proc, intptr_t param,
                           ui::Window* owner) override;
  intptr_t runModal(const ui::DialogTemplate& templ, ui::DialogProc proc, intptr_t param,
                    ui::Window* owner) override;
  int messageBox(ui::Window* owner, std::string_view text, std::string_view caption,
                 uint32_t flags) override;
  bool openFileName(ui::FileNameRecord& record) override;
  bool saveFileName(ui::FileNameRecord& record) override;
  bool chooseFont(ui::Window* owner, ui::FontDescription& font, bool fixedPitchOnly) override;
  // Returns at once with the code given to quit() (the test drives everything else), or -1 when
  // quit() was never called.
  int run() override;
  void quit(int code) override;
  bool isDialogOpen(const ui::Dialog* dialog) const override;
  int popupMenu(ui::Window* owner, int x, int y, std::span<const ui::MenuItem> items) override;
  void setClipboardText(std::string_view text) override;

  // ---- The script ----
  // The answers of the next message boxes, in order. Without one, a box gives its first button.
  void answerMessageBox(int answer);
  // The next file choosers: a name is chosen, nullopt cancels. Without one, a chooser cancels.
  void answerFileDialog(std::optional<std::string> fileName);
  // The next font choosers. Without one, a chooser cancels.
  void answerFont(std::optional<ui::FontDescription> font);
  // The command chosen in the next popup menus (0: none); one that is grayed or not in the menu
  // chooses nothing. Without one, a menu closes without a choice.
  void answerPopupMenu(int command);
  // Runs each time a modal dialog of that template opens, after WM_INITDIALOG. A dialog the
  // script leaves open (or one without a script) then gets Escape (command 2); if it is still
  // open after that, it ends with 2.
  using ModalScript = std::function<void(TemplateDialog&)>;
  void onModal(std::string templateName, ModalScript script);

  // ---- The records ----
  // One line per event, in order: "caption NAME: TEXT", "text NAME: TEXT" (a status text or a
  // dialog control), "status NAME[PART]: TEXT", "list NAME: TEXT", "box CAPTION: TEXT",
  // "open TITLE: NAME", "save TITLE: NAME", "font", "mdi tile", "mdi cascade", "mdi arrange",
  // "create NAME", "destroy NAME", "dialog NAME", "end NAME RESULT", "quit CODE".
  std::vector<std::string> log() const;
  void clearLog();
  std::vector<MessageBoxRecord> messageBoxes() const;
  std::vector<FileDialogRecord> fileDialogs() const;
  std::vector<FontDialogRecord> fontDialogs() const;
  // The items of each popup menu shown, in order (grayed ones with their MF_GRAYED flag).
  std::vector<std::vector<ui::MenuItem>> popupMenus() const;
  // What the program last put on the clipboard.
  std::string clipboard() const;

  // ---- The windows ----
  HeadlessFrame* frame() const { return frame_.get(); }
  HeadlessMdi* mdi() const;
  // Dialogs not yet ended, oldest first.
  std::vector<TemplateDialog*> openDialogs() const;
  // The newest open dialog of that template (compared without regard to case), or null.
  TemplateDialog* findDialog(std::string_view templateName) const;
  const ui::WindowClass* findClass(std::string_view name) const;
  bool hasQuit() const { return quit_.has_value(); }
  int quitCode() const { return quit_.value_or(-1); }

  // ---- For the adapter's own objects ----
  bool onGuiThread() const { return std::this_thread::get_id() == guiThread_; }
  // Calls of other threads that wait while the GUI thread runs a window procedure.
  int waitingCalls() const { return waitingCalls_.load(); }
  void countWaitingCall(int delta) { waitingCalls_ += delta; }
  std::recursive_mutex& mutex() const { return mutex_; }
  void record(std::string line);
  // Keeps an ended dialog or destroyed window until the adapter goes (tests may still look).
  void keep(std::unique_ptr<ui::Window> window);
  void dialogEnded(TemplateDialog* dialog);
  // The keyboard focus: a window, and within it a control (or none).
  void setFocus(ui::Window* window, ui::Control* control);
  ui::Window* focusWindow() const;
  ui::Control* focusControl() const;

 private:
  friend class HeadlessMdi;
  std::thread::id guiThread_;
  std::atomic<int> waitingCalls_{0};
  mutable std::recursive_mutex mutex_;  // guards everything below and every port object's state
  std::vector<std::string> log_;
  std::vector<ui::WindowClass> classes_;
  std::vector<int> boxAnswers_;
  std::vector<std::optional<std::string>> fileAnswers_;
  std::vector<std::optional<ui::FontDescription>> fontAnswers_;
  std::map<std::string, ModalScript> modalScripts_;
  std::vector<MessageBoxRecord> boxes_;
  std::vector<FileDialogRecord> files_;
  std::vector<FontDialogRecord> fonts_;
  std::vector<int> menuAnswers_;
  std::vector<std::vector<ui::MenuItem>> menus_;
  std::string clipboard_;
  std::unique_ptr<HeadlessFrame> frame_;
  std::vector<std::unique_ptr<TemplateDialog>> dialogs_;  // open ones
  std::vector<std::unique_ptr<ui::Window>> kept_;
  std::optional<int> quit_;
  ui::Window* focusWindow_ = nullptr;
  ui::Control* focusControl_ = nullptr;
  bool chooseFile(ui::FileNameRecord& record, bool save);
};

}  // namespace lyr::headless
