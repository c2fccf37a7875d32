// The editor window of master mode: its record and list, opening, finding and saving, and its
// window procedure.
#include "editor/editor_window.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "app/close_question.h"
#include "app/program.h"
#include "editor/editor_stream.h"
#include "editor/rich_stream.h"
#include "platform/file_output.h"
#include "platform/ui/adapter.h"
#include "platform/ui/message_box.h"
#include "replace/run_journal.h"

namespace lyr::editor {

namespace {

void Unlink(app::Program& program, EditorWindow* e) {
  for (EditorWindow** p = &EditorListOf(program); *p; p = &(*p)->next)
    if (*p == e) {
      *p = e->next;
      e->next = nullptr;
      return;
    }
}

bool InList(app::Program& program, const EditorWindow* e) {
  for (const EditorWindow* p = EditorListOf(program); p; p = p->next)
    if (p == e) return true;
  return false;
}

void Release(app::Program& program, EditorWindow* e) {
  Unlink(program, e);
  if (e->stream) std::fclose(e->stream);
  delete e;
}

EditorWindow* RecordOf(ui::Window* window) {
  return window ? static_cast<EditorWindow*>(window->userData()) : nullptr;
}

void ShowSaveText(EditorWindow* e, std::string_view text) {
  if (e->statusBar) e->statusBar->setText(1, text);
}

// The place of the text control in a client area of `size`.
ui::Rect TextPlace(ui::Size size, int statusHeight) {
  return {10, 10, std::max(size.width - 20, 0), std::max(size.height - 20 - statusHeight, 0)};
}

void Layout(EditorWindow* e) {
  const ui::Size size = e->window->clientSize();
  if (e->richEdit) e->richEdit->move(TextPlace(size, e->statusHeight));
  if (e->statusBar)
    e->statusBar->move({0, size.height - e->statusHeight, size.width, e->statusHeight});
}

void ShowPosition(EditorWindow* e) {
  if (!e->richEdit || !e->statusBar) return;
  e->statusBar->setText(0, PositionText(*e->richEdit));
}

// The results font, else the system's fixed-pitch font (a description without a face).
const ui::FontDescription* EditorFont(ui::Window* window) {
  static const ui::FontDescription kSystemFixed{"", 0, 0, true};
  const ui::FontDescription* font = app::CurrentFont(window, app::kEditorFontSlot);
  return font ? font : &kSystemFixed;
}

intptr_t OnCreate(ui::Window* window, intptr_t lParam) {
  auto* e = reinterpret_cast<EditorWindow*>(lParam);
  if (!e) return -1;
  const ui::Size size = window->clientSize();
  e->window = window;
  e->statusBar = window->createStatusBar(kPositionLabel);
  if (e->statusBar) {
    e->statusHeight = static_cast<uint16_t>(std::clamp(e->statusBar->height(), 0, 0xFFFF));
    e->statusBar->setParts({100, -1});
  }
  e->richEdit = window->createRichText(TextPlace(size, e->statusHeight));
  window->setUserData(e);
  if (e->richEdit) e->richEdit->setFont(EditorFont(window));
  window->setCaption(e->fileName);
  if (LoadFile(*e, (app::SettingsOf(window).generalOptions.load() & app::kSyntaxHighlight) != 0) ==
      kBytesChanged)
    e->refused = true;
  ShowPosition(e);
  return 0;
}

// The record goes with its window, however the window is destroyed.
void OnDestroy(ui::Window* window) {
  EditorWindow* e = RecordOf(window);
  if (!e) return;
  window->setUserData(nullptr);
  Release(app::ProgramOf(window), e);
}

// Whether the window may close: a view with changes not saved asks first. Cancel, or a save that
// fails (the status bar says why), keeps the window open.
bool MayClose(ui::Window* window, EditorWindow* e) {
  if (!e || !e->richEdit || !e->richEdit->isModified()) return true;
  char text[2048];
  std::snprintf(text, sizeof text, kUnsavedText, e->fileName.c_str());
  return app::MayCloseWithChanges(window, text, kUnsavedCaption,
                                  [e] { return SaveEditorWindow(e); });
}

// Answers WM_CLOSE: 1 when the window stays open, 0 when it was destroyed.
intptr_t OnClose(ui::Window* window) {
  EditorWindow* e = RecordOf(window);
  if (!MayClose(window, e)) return 1;
  if (e) {
    if (e->richEdit) window->destroyControl(e->richEdit);
    if (e->statusBar) window->destroyControl(e->statusBar);
    e->richEdit = nullptr;
    e->statusBar = nullptr;
  }
  app::DisableUpdateCommand(window);
  OnDestroy(window);
  if (ui::MdiClient* mdi = app::MdiClient(window))
    mdi->destroyChild(window);
  else
    window->destroy();
  return 0;
}

// The file a save rewrites: the target of a symbolic link, so that the link stays.
std::string SaveTarget(const std::string& fileName) {
  std::error_code ec;
  if (std::filesystem::is_symlink(fileName, ec)) {
    const auto target = std::filesystem::canonical(fileName, ec);
    if (!ec) return target.string();
  }
  return fileName;
}

}  // namespace

EditorWindow* OpenEditorWindow(app::Program& program, std::string_view fileName) {
  ui::MdiClient* mdi = program.services.mdiClient;
  if (!mdi) return nullptr;
  auto* e = new EditorWindow;
  e->fileName = std::string(fileName);
  e->next = EditorListOf(program);
  EditorListOf(program) = e;
  ui::Window* window = mdi->createChild(app::kEditorClass, reinterpret_cast<intptr_t>(e));
  if (!window) {
    if (InList(program, e))
      Release(program, e);  // unless a failed creation destroyed the window with its record
    return nullptr;
  }
  if (InList(program, e) && e->refused) {
    char text[2048];
    std::snprintf(text, sizeof text, kRefusedText, e->fileName.c_str());
    ui::Adapter& adapter = window->adapter();
    window->close();  // releases the record
    adapter.messageBox(program.services.frame, text, kRefusedCaption, ui::MB_OK | ui::MB_ICONERROR);
    return nullptr;
  }
  return e;
}

EditorWindow* FindEditorWindow(app::Program& program, std::string_view fileName) {
  const std::string name(fileName);
  struct stat wanted;
  const bool exists = ::stat(name.c_str(), &wanted) == 0;
  for (EditorWindow* e = EditorListOf(program); e; e = e->next) {
    if (e->fileName == fileName) return e;
    struct stat st;
    if (exists && ::stat(e->fileName.c_str(), &st) == 0 && st.st_dev == wanted.st_dev &&
        st.st_ino == wanted.st_ino)
      return e;
  }
  return nullptr;
}

bool SaveEditorWindow(EditorWindow* e) {
  if (!e || !e->richEdit) return false;
  ShowSaveText(e, kUpdatingText);
  if (e->loadFailed) {
    ShowSaveText(e, kNotLoadedText);
    return false;
  }
  const std::string target = SaveTarget(e->fileName);
  platform::FileOutput out(target);
  e->stream = out.stream();
  const bool written = out.ok() && StreamOut(*e->richEdit, FileWriter, e);
  e->stream = nullptr;
  if (!written) {
    out.discard();
    ShowSaveText(e, kNotUpdatedText);
    return false;
  }
  // The file as it is now: locked against another rewrite of ours (a replace run, an Update)
  // until it is replaced, and replaced only while it is still that file; its owner and extended
  // attributes go to the new one, and with "keep .bak" it stays as the ".bak" (a hard link, made
  // without the file ever leaving its name).
  const int old = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st;
  const bool exists =
      old >= 0 && ::flock(old, LOCK_EX) == 0 && ::fstat(old, &st) == 0 && S_ISREG(st.st_mode);
  if (exists) {
    [[maybe_unused]] const int owned = ::fchown(out.descriptor(), st.st_uid, st.st_gid);
    ::fchmod(out.descriptor(), st.st_mode & 07777);
    platform::CopyExtendedAttributes(old, out.descriptor());
    out.expect(platform::FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim});
  }
  const std::string backup = target + ".bak";
  struct stat taken;
  if ((app::SettingsOf(e->window).generalOptions.load() & app::kKeepBackup) && exists &&
      ((::lstat(backup.c_str(), &taken) == 0 && S_ISDIR(taken.st_mode)) ||
       !out.keepBackup(backup))) {
    out.discard();
    ::close(old);
    ShowSaveText(e, kBackupFailedText);
    return false;
  }
  std::error_code journalError;  // the save is journaled like a run (none: it goes on without)
  auto journal = replace::RunJournal::Begin(
      replace::DefaultJournalPlace(
          app::JournalLimitBytes(app::SettingsOf(e->window).general.journalLimit),
          app::ProgramOf(e->window).journalRuns),
      std::filesystem::path(target).parent_path().string(), "save in the editor", journalError);
  out.journal(journal.get());
  out.inject(app::ProgramOf(e->window).commitFault);
  const bool committed = out.commit();
  if (old >= 0) ::close(old);
  if (!committed) {
    ShowSaveText(e, kNotUpdatedText);
    return false;
  }
  e->richEdit->setModified(false);
  ShowSaveText(e, kUpdatedText);
  return true;
}

std::string PositionText(const ui::RichText& view) {
  const int caret = std::max(view.caretPosition(), 0);
  const int line = std::max(view.lineFromChar(caret), 0);
  const int start = view.lineIndex(line);
  const int column = caret - std::clamp(start, 0, caret);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s%i:%i", std::string(kPositionLabel).c_str(), line + 1,
                column + 1);
  return buffer;
}

intptr_t MdiEditProc(ui::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  (void)wParam;
  switch (message) {
    case ui::WM_CREATE:
      return OnCreate(window, lParam);
    case ui::WM_SIZE:
      if (EditorWindow* e = RecordOf(window)) Layout(e);
      return 1;
    case ui::WM_SETFOCUS:
      if (EditorWindow* e = RecordOf(window); e && e->richEdit) e->richEdit->setFocus();
      app::EnableUpdateCommand(window);
      return 1;
    case ui::WM_KILLFOCUS:
      app::DisableUpdateCommand(window);
      return 1;
    case ui::WM_MDIACTIVATE:
      if (lParam == reinterpret_cast<intptr_t>(window)) window->send(ui::WM_SETFOCUS);
      return 1;
    case ui::WM_NOTIFY: {
      const auto* n = reinterpret_cast<const ui::Notification*>(lParam);
      EditorWindow* e = RecordOf(window);
      if (n && e && n->from == e->richEdit &&
          (n->code == ui::NM_RCLICK || n->code == ui::EN_SELCHANGE))
        ShowPosition(e);
      return 1;
    }
    case ui::WM_CLOSE:
      OnClose(window);  // the window is destroyed, or stays when the user keeps it
      return 1;
    case ui::WM_DESTROY:
      OnDestroy(window);
      return 0;
    default:
      return 0;
  }
}

}  // namespace lyr::editor
