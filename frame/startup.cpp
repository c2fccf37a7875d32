// The program's start-up, loop and end.
#include "frame/startup.h"

#include "editor/editor_kind.h"
#include "frame/master_mode.h"
#include "frame/results_font.h"
#include "app/places.h"
#include "platform/paths.h"
#include "replacer/replace_dialog.h"
#include "replacer/replace_window.h"
#include "results/results_kind.h"

namespace lyr::frame {

// Carries the program from start to end: StartProgram loads the settings, registers the window
// classes and creates the frame, RunProgram then runs the adapter's loop, and EndProgram
// unregisters the classes. The classes are made from program.kinds, so the kinds must be
// registered before StartProgram, which does not do it itself.
void RegisterWindowKinds(app::Program& program) {
  results::RegisterResultsKind(program);
  replace::RegisterReplaceWindow(program.kinds);
  replace::RegisterReplaceDialogs(program.kinds);
  editor::RegisterEditorKind(program);
}

ui::FrameWindow* StartProgram(ui::Adapter& adapter, app::Program& program,
                              const std::vector<std::string>& arguments,
                              const FrameOptions& options) {
  app::AttachProgram(adapter, program);
  FrameState& state = FrameStateOf(program);
  // Clears what an earlier run with the same program left behind; a shutdownDone still set would
  // make ShutdownFrame return without saving.
  state = FrameState{};
  program.masterMode = MasterModeFromArguments(arguments);
  FrameOptions opts = options;
  opts.places.settingsFile = app::LocateSettingsFile(opts.places.settingsFile);
  // Needs the settings path already located by the line above, as the history file is placed
  // relative to it.
  opts.places.historyFile = app::HistoryFileBeside(opts.places.settingsFile, opts.places.historyFile);
  ApplyLoadedResultsFont(program,
                         app::LoadSettings(program.settings, opts.places.settingsFile.c_str()));

  if (opts.places.iconDirectory.empty()) opts.places.iconDirectory = platform::DataDirectory();
  for (const app::ChildKind& kind : program.kinds.all()) {
    ui::WindowClass c;
    c.name = kind.className;
    c.proc = kind.proc;
    if (kind.iconFile) c.iconFile = opts.places.iconDirectory + "/" + kind.iconFile;
    if (!adapter.registerClass(c)) {
      EndProgram(adapter);
      adapter.messageBox(nullptr, "can't initialize API", "FATAL ERROR", ui::MB_ICONERROR);
      return nullptr;
    }
    // Noted right after each success, so when a later class fails, EndProgram unregisters just
    // those that were registered.
    state.registeredClasses.push_back(c.name);
  }

  std::string title = kTitle;
  if (program.masterMode & 1) title += kMasterTitleSuffix;
  ui::FrameWindow* frame = CreateFrame(adapter, title, opts);
  if (!frame) {
    EndProgram(adapter);
    return nullptr;
  }
  frame->show();
  return frame;
}

void EndProgram(ui::Adapter& adapter) {
  FrameState& state = FrameStateOf(app::ProgramOf(adapter));
  for (const std::string& name : state.registeredClasses) adapter.unregisterClass(name);
  // With the list empty, a second call has nothing to unregister.
  state.registeredClasses.clear();
}

int RunProgram(ui::Adapter& adapter, app::Program& program,
               const std::vector<std::string>& arguments, const FrameOptions& options) {
  // On failure StartProgram has already called EndProgram itself, so the code is returned directly
  // and the loop is not run.
  if (!StartProgram(adapter, program, arguments, options)) return kStartFailed;
  const int code = adapter.run();
  EndProgram(adapter);
  return code;
}

}  // namespace lyr::frame
