// The program's start-up, loop and end.
#include "frame/startup.h"

#include "app/child_kinds.h"
#include "frame/master_mode.h"
#include "frame/results_font.h"
#include "app/services.h"
#include "app/settings.h"
#include "platform/paths.h"

namespace lyr::frame {

namespace {
std::vector<std::string> RegisteredClasses;
}

ui::FrameWindow* StartProgram(ui::Adapter& adapter, const std::vector<std::string>& arguments,
                              const FrameOptions& options) {
  ResetFrame();
  app::MasterMode = MasterModeFromArguments(arguments);
  ApplyLoadedResultsFont(app::LoadSettings(options.places.settingsFile.c_str()));

  FrameOptions opts = options;
  if (opts.places.iconDirectory.empty()) opts.places.iconDirectory = platform::CurrentDirectory();
  RegisteredClasses.clear();
  for (const app::ChildKind& kind : app::ChildKinds::instance().all()) {
    ui::WindowClass c;
    c.name = kind.className;
    c.proc = kind.proc;
    if (kind.iconFile) c.iconFile = opts.places.iconDirectory + "/" + kind.iconFile;
    if (!adapter.registerClass(c)) {
      EndProgram(adapter);
      adapter.messageBox(nullptr, "can't initialize API", "FATAL ERROR", ui::MB_ICONERROR);
      return nullptr;
    }
    RegisteredClasses.push_back(c.name);
  }

  std::string title = kTitle;
  if (app::InMasterMode()) title += kMasterTitleSuffix;
  ui::FrameWindow* frame = CreateFrame(adapter, title, opts);
  if (!frame) {
    EndProgram(adapter);
    return nullptr;
  }
  frame->show();
  return frame;
}

void EndProgram(ui::Adapter& adapter) {
  for (const std::string& name : RegisteredClasses) adapter.unregisterClass(name);
  RegisteredClasses.clear();
}

int RunProgram(ui::Adapter& adapter, const std::vector<std::string>& arguments,
               const FrameOptions& options) {
  if (!StartProgram(adapter, arguments, options)) return kStartFailed;
  const int code = adapter.run();
  EndProgram(adapter);
  return code;
}

}  // namespace lyr::frame
