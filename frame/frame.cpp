// The frame window: creation, commands and shutdown.
#include "frame/frame.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/places.h"
#include "frame/about_dialog.h"
#include "frame/editor_arguments.h"
#include "frame/general_options_dialog.h"
#include "frame/undo_last_run.h"
#include "platform/paths.h"
#include "resources/registry.h"
#include "results/search_dialog.h"

namespace lyr::frame {

namespace {

// The frame's dialogs whose window kind has not been registered yet still open with the
// controls of their template; Enter and Escape close them.
intptr_t PlainDialogProc(ui::Dialog* dialog, uint32_t message, uintptr_t wParam, intptr_t) {
  // Answers 1 for the set-up and for every command, also those it does nothing with; all other
  // messages get 0.
  if (message == ui::WM_INITDIALOG) return 1;
  if (message != ui::WM_COMMAND) return 0;
  const uint16_t id = ui::CommandId(wParam);
  if (id == ui::IDOK || id == ui::IDCANCEL) dialog->end(id);
  return 1;
}

// A new modeless dialog owned by the frame, made the current modeless dialog.
void OpenFrameDialog(app::Program& p, const char* templateName, ui::DialogProc proc,
                     intptr_t param) {
  // An unknown template or a program without an adapter opens nothing and leaves currentModeless
  // as it was. Callers get no result, so DropOnFrame has to compare currentModeless before and
  // after the call.
  const ui::DialogTemplate* templ = res::FindDialog(templateName);
  if (!templ || !p.services.adapter) return;
  // The procedure is chosen in three steps: the caller's own (General Options passes
  // dlgGenOptProc), then the one registered under the template name (the search and replace
  // dialogs pass null), then PlainDialogProc.
  if (!proc) proc = p.kinds.findDialog(templateName);
  if (!proc) proc = PlainDialogProc;
  ui::Dialog* dialog = p.services.adapter->createDialog(*templ, proc, param, p.services.frame);
  // A dialog can already have ended by the time createDialog returns. Only one that is still open
  // becomes the current one, so a closed dialog does not displace the previous pointer.
  if (dialog && p.services.adapter->isDialogOpen(dialog)) p.services.currentModeless = dialog;
}

ui::Window* ActiveChild(app::Program& p) {
  return p.services.mdiClient ? p.services.mdiClient->activeChild() : nullptr;
}

bool IsResultsWindow(ui::Window* child) {
  return child && child->className() == app::kResultsClass;
}

void UpdateCommand(app::Program& p) {
  ui::Window* child = ActiveChild(p);
  const app::ChildKind kind = app::KindOf(child);
  // The entries of a ChildKind may be unset, so each command tests the one it needs before calling
  // it; a child without it makes the command do nothing.
  if (!kind.update) return;
  // The update runs for any kind of child that has one, but the error box is shown only when a
  // results window answers kUpdateNoSearch.
  if (kind.update(child) == app::kUpdateNoSearch && IsResultsWindow(child))
    p.services.adapter->messageBox(p.services.frame, "Can't update", "Lyrgrep Error",
                                   ui::MB_ICONERROR);
}

void StopCommand(app::Program& p) {
  ui::Window* child = ActiveChild(p);
  const app::ChildKind kind = app::KindOf(child);
  if (kind.stop) kind.stop(child);
}

bool ResultFileName(ui::Window* child, std::string& path, int64_t& line) {
  const app::ChildKind kind = app::KindOf(child);
  // The line is reset before any test, so a caller never sees an old number after a false result.
  // The path gets no such reset here; callers must discard it on false.
  line = 0;
  return IsResultsWindow(child) && kind.resultFileName && kind.resultFileName(child, path, line);
}

void EditCommand(app::Program& p) {
  ui::Window* child = ActiveChild(p);
  // Bit 0 of masterMode selects the way of editing: set, a file dialog and the registered file
  // opener are used; clear, the external editor of the settings is started.
  if ((p.masterMode & 1) != 0) {
    ui::FileNameRecord& record = p.services.sharedFileDialog;
    std::string path;
    int64_t line = 0;
    // The record is shared with Print and keeps its last file name, so the name is always
    // overwritten: with the selected result when there is one, otherwise with an empty string.
    record.fileName = ResultFileName(child, path, line) ? path : std::string();
    if (!p.services.adapter->openFileName(record)) return;
    const app::ChildKind editor = p.kinds.fileOpener();
    if (editor.openFile) editor.openFile(p, record.fileName);
    return;
  }
  const std::string editor = platform::FindProgram(p.settings.general.editor);
  if (editor.empty() || !IsResultsWindow(child)) return;
  std::string path;
  int64_t line = 0;
  // An empty path makes EditorArguments return the editor alone, so the editor still starts when
  // the results window has no file to give.
  if (!ResultFileName(child, path, line)) path.clear();
  const std::vector<std::string> arguments =
      EditorArguments(editor, p.settings.general.editorArguments, path, line);
  // On failure the box shows the whole command line that was tried, so a wrong argument setting
  // can be recognised.
  if (!FrameStateOf(p).options.startProcess(arguments))
    p.services.adapter->messageBox(nullptr, platform::CommandLineText(arguments), "message",
                                   ui::MB_ICONERROR);
}

void PrintCommand(app::Program& p) {
  ui::Window* child = ActiveChild(p);
  const app::ChildKind kind = app::KindOf(child);
  if (!IsResultsWindow(child) || !kind.print) return;
  ui::FileNameRecord& record = p.services.sharedFileDialog;
  record.owner = p.services.frame;
  record.title = "Save";
  if (!p.services.adapter->saveFileName(record)) return;
  // Mode "w" empties an existing file. The question before overwriting comes from the file dialog,
  // through the OFN_OVERWRITEPROMPT flag that OnCreate puts into the shared record.
  std::FILE* file = std::fopen(record.fileName.c_str(), "w");
  if (!file) return;
  kind.print(child, file);
  std::fclose(file);
}

void HelpCommand(app::Program& p) {
  const std::string editor = platform::FindProgram(p.settings.general.editor);
  if (editor.empty()) {
    p.services.adapter->messageBox(p.services.frame, EditorNotFoundText(p.settings.general.editor),
                                   kEditorNotFoundCaption, ui::MB_ICONERROR);
    return;
  }
  std::string help = FrameStateOf(p).options.places.helpFile;
  // A name holding a slash is taken as a path and used unchanged; only a bare name such as
  // "lyrshell.hlp" is looked up.
  if (help.find('/') == std::string::npos) {
    // The help file of the program's data first (installed or beside the build), then the places
    // a file is looked up in.
    std::string found = platform::DataDirectory() + help;
    if (!platform::IsRegularFile(found)) found = platform::SearchPath(help);
    // The path found replaces the bare name only when editor and path together stay below
    // kProgramPathRoom. Otherwise, or when nothing was found, the editor is started with the bare
    // name.
    if (!found.empty() && editor.size() + found.size() + 6 < platform::kProgramPathRoom)
      help = found;
  }
  const std::vector<std::string> arguments{editor, help};
  if (!FrameStateOf(p).options.startProcess(arguments))
    p.services.adapter->messageBox(nullptr, platform::CommandLineText(arguments), "Error",
                                   ui::MB_ICONERROR);
}

void AboutCommand(app::Program& p) {
  if (const ui::DialogTemplate* templ = res::FindDialog("dlgAbout"))
    p.services.adapter->runModal(*templ, DlgAboutProc, 0, p.services.frame);
}

void OnCreate(app::Program& p, ui::FrameWindow* frame) {
  FrameState& state = FrameStateOf(p);
  // Everything from here to the switch must come before the start-up action, because that action
  // may already open a dialog, and OpenFrameDialog passes p.services.frame as its owner.
  app::LoadHistories(p.histories, state.options.places.historyFile.c_str());
  p.services.frame = frame;
  ui::FileNameRecord& record = p.services.sharedFileDialog;
  record = {};
  record.owner = frame;
  record.title = "Save";
  record.flags = ui::OFN_OVERWRITEPROMPT | ui::OFN_HIDEREADONLY | ui::OFN_NOTESTFILECREATE |
                 ui::OFN_EXPLORER | ui::OFN_LONGNAMES;
  p.services.mdiClient = frame->mdiClient();
  p.services.textLineHeight = frame->textLineHeight();
  // Set before the start-up action is chosen; only kStartNone takes it back. With any other value
  // the first paint moves the focus into the current dialog, if one is open.
  state.firstPaintFocus = true;
  switch (p.settings.generalOptions.load() & app::kStartMask) {
    case app::kStartSearch:
      FrameCommandValue(p, kCmdNewSearch);
      break;
    case app::kStartReplace:
      FrameCommandValue(p, kCmdNewReplace);
      break;
    case app::kStartNone:
      state.firstPaintFocus = false;
      break;
    default:
      break;
  }
}

void OnFirstPaint(app::Program& p) {
  FrameState& state = FrameStateOf(p);
  if (!state.firstPaintFocus) return;
  // Cleared before the dialog is looked at, so the focus is moved at most once: later paints must
  // not pull it away from where the user put it.
  state.firstPaintFocus = false;
  ui::Dialog* d = p.services.currentModeless;
  if (d && p.services.adapter->isDialogOpen(d)) d->setControlFocus(0);
}

}  // namespace

std::string EditorNotFoundText(std::string_view editor) {
  return "The editor \"" + std::string(editor) +
         "\" was not found in the program's directory, the current directory or PATH, so the "
         "help file cannot be shown.\n\nSet the editor in Option > General Options.";
}

bool FrameCommandValue(app::Program& p, uintptr_t value) {
  // Menu and toolbar give the number; the accelerator table gives 65536 plus the number, which
  // only the six commands with an accelerator accept.
  const bool accelerated = value > 0xFFFF;
  const uintptr_t command = value & 0xFFFF;
  // The part above the low 16 bits must be exactly 1 for an accelerator: 65536 + n runs command n
  // if it is one of the six, while 131072 + n has 2 there and is refused.
  if (accelerated && (value >> 16) != 1) return false;
  switch (command) {
    case kCmdNewSearch:
    case kCmdNewReplace:
    case kCmdUpdate:
    case kCmdEdit:
    case kCmdPrint:
    case kCmdExit:
      break;
    default:
      if (accelerated) return false;
  }
  switch (command) {
    case kCmdNewSearch:
      // New Search and Grep Defaults open the same template; only the parameter tells the dialog
      // procedure which of the two it serves.
      OpenFrameDialog(p, "dlgConfig", nullptr, search::kNewSearch);
      return true;
    case kCmdGrepDefaults:
      OpenFrameDialog(p, "dlgConfig", nullptr, search::kGrepDefaults);
      return true;
    case kCmdNewReplace:
      OpenFrameDialog(p, "dlgConfRepl", nullptr, 0);
      return true;
    case kCmdReplaceDefaults:
      OpenFrameDialog(p, "dlgReplOpt", nullptr, 0);
      return true;
    case kCmdGeneralOptions:
      OpenFrameDialog(p, "dlgGenOpt", dlgGenOptProc, 2);
      return true;
    case kCmdUpdate:
      UpdateCommand(p);
      return true;
    case kCmdEdit:
      EditCommand(p);
      return true;
    case kCmdPrint:
      PrintCommand(p);
      return true;
    case kCmdUndoLastRun:
      UndoLastRun(p);
      return true;
    case kCmdStop:
      StopCommand(p);
      return true;
    case kCmdTile:
      if (p.services.mdiClient) p.services.mdiClient->tile();
      return true;
    case kCmdCascade:
      if (p.services.mdiClient) p.services.mdiClient->cascade();
      return true;
    case kCmdArrange:
      if (p.services.mdiClient) p.services.mdiClient->arrangeIcons();
      return true;
    // Next Search asks the MDI client for the previous child, Previous Search for the next.
    case kCmdNextSearch:
      if (p.services.mdiClient) p.services.mdiClient->next(true);
      return true;
    case kCmdPreviousSearch:
      if (p.services.mdiClient) p.services.mdiClient->next(false);
      return true;
    case kCmdCloseAll:
      CloseAllChildren(p);
      return true;
    case kCmdHelp:
      HelpCommand(p);
      return true;
    case kCmdAbout:
      AboutCommand(p);
      return true;
    case kCmdExit:
      // The command counts as handled even when a child stays open and the shutdown stops; the
      // program then simply goes on.
      ShutdownFrame(p);
      return true;
    default:
      return false;
  }
}

bool CloseAllChildren(app::Program& p, ChildThatStays stays) {
  if (!p.services.mdiClient) return true;
  // The active child is asked for anew on each pass, since closing one makes another active or
  // leaves none.
  while (ui::Window* child = p.services.mdiClient->activeChild()) {
    child->close();
    // After close() the child may no longer exist, so only its address is compared. A different
    // active child, or none, means the loop has moved on.
    if (p.services.mdiClient->activeChild() != child) continue;
    if (stays == ChildThatStays::kEndsTheClosing) return false;
    // Destroying the child that stayed guarantees progress; without it the loop would send
    // WM_CLOSE to the same child forever.
    p.services.mdiClient->destroyChild(child);
  }
  return true;
}

void StoreFrameRectangle(app::GeneralSettings& general, const ui::Rect& restored) {
  // Only the position is clamped: a frame at x = -8 with width 1000 is stored as lastX 0 and
  // lastCx 1000, so its right edge moves from 992 to 1000.
  general.lastX = std::max(restored.x, 0);
  general.lastCx = restored.width;
  general.lastY = std::max(restored.y, 0);
  general.lastCy = restored.height;
}

bool ShutdownFrame(app::Program& p, ChildThatStays stays) {
  FrameState& state = FrameStateOf(p);
  if (state.shutdownDone || !p.services.frame) return true;
  // Children close first, while shutdownDone is still false. If one stays and ends the closing,
  // nothing has been saved or marked, and a later call can start over.
  if (!CloseAllChildren(p, stays)) return false;
  // From here on further calls return true at once, so the WM_DESTROY following a completed
  // WM_CLOSE neither saves nor quits a second time.
  state.shutdownDone = true;
  // The rectangle has to be in the settings before SaveSettings writes them, and it is read while
  // the frame still exists.
  StoreFrameRectangle(p.settings.general, p.services.frame->restoredRect());
  const FramePlaces& places = state.options.places;
  // Each file is written only if PrepareToSave agrees; a refusal for the histories does not keep
  // the settings from being saved, and the shutdown continues either way.
  if (app::PrepareToSave(places.historyFile))
    app::SaveHistories(p.histories, places.historyFile.c_str());
  if (app::PrepareToSave(places.settingsFile))
    app::SaveSettings(p.settings, places.settingsFile.c_str());
  for (auto& slot : p.services.fonts) slot.reset();
  p.services.adapter->quit(0);
  return true;
}

bool DropOnFrame(app::Program& p, const std::vector<std::string>& paths) {
  const auto folder = std::find_if(paths.begin(), paths.end(), [](const std::string& path) {
    std::error_code ec;
    // With the error code overload a path that cannot be examined counts as no directory instead
    // of throwing, and the search goes on to the next path.
    return !path.empty() && std::filesystem::is_directory(path, ec);
  });
  if (folder == paths.end()) return false;
  // Remembered to tell a newly opened dialog from one that was already current; without the
  // comparison the directory could be written into an older dialog.
  const ui::Dialog* before = p.services.currentModeless;
  OpenFrameDialog(p, "dlgConfig", nullptr, search::kNewSearch);
  ui::Dialog* dialog = p.services.currentModeless;
  if (!dialog || dialog == before || !p.services.adapter->isDialogOpen(dialog)) return false;
  // The slash is added only when missing: "/src" becomes "/src/", while "/" stays as it is. Empty
  // paths were skipped above, so back() has a character to read.
  dialog->setText(search::kCtlDir, folder->back() == '/' ? *folder : *folder + '/');
  return true;
}

intptr_t FrameProc(ui::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  app::Program& p = app::ProgramOf(window);
  switch (message) {
    case ui::WM_CREATE:
      OnCreate(p, static_cast<ui::FrameWindow*>(window));
      return 1;
    case ui::WM_PAINT:
      OnFirstPaint(p);
      return 0;
    case ui::WM_SIZE:
      return 1;  // the adapter keeps the toolbar band and the MDI client in place
    case ui::WM_COMMAND:
      return FrameCommandValue(p, wParam) ? 1 : 0;
    case ui::WM_MDIACTIVATE:
      // The last child went: Update follows the active child, and there is none.
      if (!ActiveChild(p)) app::DisableUpdateCommand(window);
      return 1;
    case ui::WM_DROPFILES:
      // For this message lParam carries the address of a vector of paths, which is only read
      // during the call; zero means there is nothing to drop.
      if (lParam) DropOnFrame(p, *reinterpret_cast<const std::vector<std::string>*>(lParam));
      return 1;
    case ui::WM_CLOSE:
      // The close box: the frame goes (0) only when every child let itself be closed.
      return ShutdownFrame(p) ? 0 : 1;
    case ui::WM_DESTROY:
      // The window is going in any case, so a child that refuses to close is destroyed instead of
      // stopping the sequence, and histories and settings still get their chance to be saved.
      ShutdownFrame(p, ChildThatStays::kIsDestroyed);
      return 1;
    default:
      return 0;
  }
}

FrameState& FrameStateOf(app::Program& program) { return app::PartOf<FrameState>(program); }

ui::FrameWindow* CreateFrame(ui::Adapter& adapter, const std::string& title,
                             const FrameOptions& options) {
  app::Program& p = app::ProgramOf(adapter);
  FrameState& state = FrameStateOf(p);
  // The options must be stored before createFrame, because the creation runs OnCreate, which reads
  // the history file's name from them.
  state.options = options;
  // An options value with an empty starter falls back to the platform's, so EditCommand and
  // HelpCommand can call it without a test.
  if (!state.options.startProcess) state.options.startProcess = platform::StartProcess;
  const app::GeneralSettings& general = p.settings.general;
  ui::FrameSpec spec;
  spec.className = "Lyrshell";
  spec.title = title;
  // These are the four values StoreFrameRectangle wrote at the last shutdown, so the frame reopens
  // where its restored rectangle was.
  spec.rect = {general.lastX, general.lastY, general.lastCx, general.lastCy};
  spec.menu = &res::MasterMenu();
  spec.windowMenu = 2;
  spec.firstChildCommand = kCmdFirstChild;
  spec.toolbar = &res::FrameToolbar();
  spec.accelerators = &res::ShellAccelerators();
  if (!options.places.iconDirectory.empty())
    spec.iconFile = options.places.iconDirectory + "/shell.ico";
  spec.proc = FrameProc;
  return adapter.createFrame(spec);
}

}  // namespace lyr::frame
