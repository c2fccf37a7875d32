// The frame window: creation, commands and shutdown.
#include "frame/frame.h"

#include <algorithm>
#include <cstdio>

#include "frame/about_dialog.h"
#include "app/child_kinds.h"
#include "frame/general_options_dialog.h"
#include "app/history.h"
#include "app/services.h"
#include "app/settings.h"
#include "platform/paths.h"
#include "resources/registry.h"

namespace lyr::frame {

namespace {

struct FrameState {
  FrameOptions options;
  bool firstPaintFocus = false;
  bool shutdownDone = false;
};

FrameState State;

// The frame's dialogs whose window kind has not been registered yet still open with the
// controls of their template; Enter and Escape close them.
intptr_t PlainDialogProc(ui::Dialog* dialog, uint32_t message, uintptr_t wParam, intptr_t) {
  if (message == ui::WM_INITDIALOG) return 1;
  if (message != ui::WM_COMMAND) return 0;
  const uint16_t id = ui::CommandId(wParam);
  if (id == 1 || id == 2) dialog->end(id);
  return 1;
}

// A new modeless dialog owned by the frame, made the current modeless dialog.
void OpenFrameDialog(const char* templateName, ui::DialogProc proc, intptr_t param) {
  const ui::DialogTemplate* templ = res::FindDialog(templateName);
  if (!templ || !app::Services.adapter) return;
  if (!proc) proc = app::ChildKinds::instance().findDialog(templateName);
  if (!proc) proc = PlainDialogProc;
  ui::Dialog* dialog = app::Services.adapter->createDialog(*templ, proc, param, app::Services.frame);
  if (dialog && app::Services.adapter->isDialogOpen(dialog)) app::Services.currentModeless = dialog;
}

ui::Window* ActiveChild() {
  return app::Services.mdiClient ? app::Services.mdiClient->activeChild() : nullptr;
}

bool IsResultsWindow(ui::Window* child) { return child && child->className() == app::kResultsClass; }

void UpdateCommand() {
  ui::Window* child = ActiveChild();
  const app::ChildKind kind = app::KindOf(child);
  if (!kind.update) return;
  if (kind.update(child) == app::kUpdateNoSearch && IsResultsWindow(child))
    app::Services.adapter->messageBox(app::Services.frame, "Can't update", "Lyrgrep Error", ui::MB_ICONERROR);
}

void StopCommand() {
  ui::Window* child = ActiveChild();
  const app::ChildKind kind = app::KindOf(child);
  if (kind.stop) kind.stop(child);
}

bool ResultFileName(ui::Window* child, std::string& path) {
  const app::ChildKind kind = app::KindOf(child);
  return IsResultsWindow(child) && kind.resultFileName && kind.resultFileName(child, path);
}

void EditCommand() {
  ui::Window* child = ActiveChild();
  if (app::InMasterMode()) {
    ui::FileNameRecord& record = app::SharedFileDialog();
    std::string path;
    record.fileName = ResultFileName(child, path) ? path : std::string();
    if (!app::Services.adapter->openFileName(record)) return;
    const app::ChildKind editor = app::ChildKinds::instance().fileOpener();
    if (editor.openFile) editor.openFile(record.fileName);
    return;
  }
  const std::string editor = FindProgram(app::General.editor);
  if (editor.empty() || !IsResultsWindow(child)) return;
  std::vector<std::string> arguments{editor};
  if (std::string path; ResultFileName(child, path)) arguments.push_back(path);
  if (!State.options.startProcess(arguments))
    app::Services.adapter->messageBox(nullptr, CommandLineText(arguments), "message", ui::MB_ICONERROR);
}

void PrintCommand() {
  ui::Window* child = ActiveChild();
  const app::ChildKind kind = app::KindOf(child);
  if (!IsResultsWindow(child) || !kind.print) return;
  ui::FileNameRecord& record = app::SharedFileDialog();
  record.owner = app::Services.frame;
  record.title = "Save";
  if (!app::Services.adapter->saveFileName(record)) return;
  std::FILE* file = std::fopen(record.fileName.c_str(), "w");
  if (!file) return;
  kind.print(child, file);
  std::fclose(file);
}

void HelpCommand() {
  const std::string editor = FindProgram(app::General.editor);
  if (editor.empty()) {
    app::Services.adapter->messageBox(nullptr, "", "Error", ui::MB_ICONERROR);
    return;
  }
  std::string help = State.options.places.helpFile;
  if (help.find('/') == std::string::npos) {
    const std::string found = platform::SearchPath(help);
    if (!found.empty() && editor.size() + found.size() + 6 < kProgramPathRoom) help = found;
  }
  const std::vector<std::string> arguments{editor, help};
  if (!State.options.startProcess(arguments))
    app::Services.adapter->messageBox(nullptr, CommandLineText(arguments), "Error", ui::MB_ICONERROR);
}

void AboutCommand() {
  if (const ui::DialogTemplate* templ = res::FindDialog("dlgAbout"))
    app::Services.adapter->runModal(*templ, DlgAboutProc, 0, app::Services.frame);
}

void OnCreate(ui::FrameWindow* frame) {
  app::LoadHistories(State.options.places.historyFile.c_str());
  app::Services.frame = frame;
  ui::FileNameRecord& record = app::Services.sharedFileDialog;
  record = {};
  record.owner = frame;
  record.title = "Save";
  record.flags = ui::OFN_OVERWRITEPROMPT | ui::OFN_HIDEREADONLY | ui::OFN_NOTESTFILECREATE |
                 ui::OFN_EXPLORER | ui::OFN_LONGNAMES;
  app::Services.mdiClient = frame->mdiClient();
  app::Services.textLineHeight = frame->textLineHeight();
  State.firstPaintFocus = true;
  switch (app::GeneralOptions.load() & app::kStartMask) {
    case app::kStartSearch:
      FrameCommandValue(kCmdNewSearch);
      break;
    case app::kStartReplace:
      FrameCommandValue(kCmdNewReplace);
      break;
    case app::kStartNone:
      State.firstPaintFocus = false;
      break;
    default:
      break;
  }
}

void OnFirstPaint() {
  if (!State.firstPaintFocus) return;
  State.firstPaintFocus = false;
  ui::Dialog* d = app::Services.currentModeless;
  if (d && app::Services.adapter->isDialogOpen(d)) d->setControlFocus(0);
}

}  // namespace

bool FrameCommandValue(uintptr_t value) {
  // Menu and toolbar give the number; the accelerator table gives 65536 plus the number, which
  // only the six commands with an accelerator accept.
  const bool accelerated = value > 0xFFFF;
  const uintptr_t command = value & 0xFFFF;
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
      OpenFrameDialog("dlgConfig", nullptr, 1);
      return true;
    case kCmdGrepDefaults:
      OpenFrameDialog("dlgConfig", nullptr, 2);
      return true;
    case kCmdNewReplace:
      OpenFrameDialog("dlgConfRepl", nullptr, 0);
      return true;
    case kCmdReplaceDefaults:
      OpenFrameDialog("dlgReplOpt", nullptr, 0);
      return true;
    case kCmdGeneralOptions:
      OpenFrameDialog("dlgGenOpt", dlgGenOptProc, 2);
      return true;
    case kCmdUpdate:
      UpdateCommand();
      return true;
    case kCmdEdit:
      EditCommand();
      return true;
    case kCmdPrint:
      PrintCommand();
      return true;
    case kCmdStop:
      StopCommand();
      return true;
    case kCmdTile:
      if (app::Services.mdiClient) app::Services.mdiClient->tile();
      return true;
    case kCmdCascade:
      if (app::Services.mdiClient) app::Services.mdiClient->cascade();
      return true;
    case kCmdArrange:
      if (app::Services.mdiClient) app::Services.mdiClient->arrangeIcons();
      return true;
    // Next Search asks the MDI client for the previous child, Previous Search for the next.
    case kCmdNextSearch:
      if (app::Services.mdiClient) app::Services.mdiClient->next(true);
      return true;
    case kCmdPreviousSearch:
      if (app::Services.mdiClient) app::Services.mdiClient->next(false);
      return true;
    case kCmdCloseAll:
      CloseAllChildren();
      return true;
    case kCmdHelp:
      HelpCommand();
      return true;
    case kCmdAbout:
      AboutCommand();
      return true;
    case kCmdExit:
      ShutdownFrame();
      return true;
    default:
      return false;
  }
}

void CloseAllChildren() {
  if (!app::Services.mdiClient) return;
  while (ui::Window* child = app::Services.mdiClient->activeChild()) {
    child->close();
    if (app::Services.mdiClient->activeChild() == child) app::Services.mdiClient->destroyChild(child);
  }
}

void StoreFrameRectangle(const ui::Rect& restored) {
  app::General.lastX = std::max(restored.x, 0);
  app::General.lastCx = restored.width;
  app::General.lastY = std::max(restored.y, 0);
  app::General.lastCy = restored.height;
}

void ShutdownFrame() {
  if (State.shutdownDone || !app::Services.frame) return;
  State.shutdownDone = true;
  CloseAllChildren();
  app::SaveHistories(State.options.places.historyFile.c_str());
  StoreFrameRectangle(app::Services.frame->restoredRect());
  app::SaveSettings(State.options.places.settingsFile.c_str());
  for (auto& slot : app::Services.fonts) slot.reset();
  app::Services.adapter->quit(0);
}

intptr_t FrameProc(ui::Window* window, uint32_t message, uintptr_t wParam, intptr_t) {
  switch (message) {
    case ui::WM_CREATE:
      OnCreate(static_cast<ui::FrameWindow*>(window));
      return 1;
    case ui::WM_PAINT:
      OnFirstPaint();
      return 0;
    case ui::WM_SIZE:
      return 1;  // the adapter keeps the toolbar band and the MDI client in place
    case ui::WM_COMMAND:
      return FrameCommandValue(wParam) ? 1 : 0;
    case ui::WM_DESTROY:
      ShutdownFrame();
      return 1;
    default:
      return 0;
  }
}

ui::FrameWindow* CreateFrame(ui::Adapter& adapter, const std::string& title,
                             const FrameOptions& options) {
  State = FrameState{};
  State.options = options;
  if (!State.options.startProcess) State.options.startProcess = StartProcess;
  app::Services.adapter = &adapter;
  ui::FrameSpec spec;
  spec.className = "Lyrshell";
  spec.title = title;
  spec.rect = {app::General.lastX, app::General.lastY, app::General.lastCx, app::General.lastCy};
  spec.menu = &res::MasterMenu();
  spec.windowMenu = 2;
  spec.firstChildCommand = 30;
  spec.toolbar = &res::FrameToolbar();
  spec.accelerators = &res::ShellAccelerators();
  if (!options.places.iconDirectory.empty())
    spec.iconFile = options.places.iconDirectory + "/shell.ico";
  spec.proc = FrameProc;
  return adapter.createFrame(spec);
}

void ResetFrame() {
  State = FrameState{};
  app::Services = app::FrameServices{};
}

}  // namespace lyr::frame
