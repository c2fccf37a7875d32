// The program object: everything the windows of one program share — settings, histories, the
// frame's services, the registry of child kinds, master mode. main builds one and attaches it to
// the adapter; a window reaches it through its handle (its adapter knows the program). A test
// builds its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/child_kinds.h"
#include "app/history.h"
#include "app/services.h"
#include "app/settings.h"
#include "platform/ui/adapter.h"
#include "platform/ui/window.h"

namespace lyr::platform {
struct CommitFault;
}  // namespace lyr::platform

namespace lyr::app {

// A part of the program that a higher layer defines and the program owns, one of each type (the
// frame keeps its state so, the search dialog the host it works with), released with the program.
struct ProgramPart {
  virtual ~ProgramPart() = default;
};

struct Program {
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Settings settings;
  Histories histories;
  FrameServices services;
  ChildKinds kinds;
  // Bit 0: master mode, set by the command line at start-up and never changed afterwards.
  uint32_t masterMode = 0;
  // Where the run journals are kept; empty: the user's state directory (platform::StateDirectory).
  std::string journalRuns;
  // The fault that every commit of a file the windows rewrite meets (platform::CommitFault):
  // null in the program; tests of the windows set it. Not owned.
  const platform::CommitFault* commitFault = nullptr;
  // The parts of higher layers, in the order they were first asked for (see PartOf).
  std::vector<std::unique_ptr<ProgramPart>> parts;
};

// The part of type `Part` of `program`, made (value-initialised) when absent. GUI thread only.
template <class Part>
Part& PartOf(Program& program) {
  for (const std::unique_ptr<ProgramPart>& p : program.parts)
    if (auto* part = dynamic_cast<Part*>(p.get())) return *part;
  program.parts.push_back(std::make_unique<Part>());
  return static_cast<Part&>(*program.parts.back());
}

// Makes `program` the one every window of `adapter` belongs to, and services.adapter the
// adapter. The program must outlive the adapter: windows reach it until they are destroyed.
void AttachProgram(ui::Adapter& adapter, Program& program);

// The program of an adapter or of a window (through its adapter). The program must have been
// attached; calling these without one ends the process with a message.
Program& ProgramOf(ui::Adapter& adapter);
Program& ProgramOf(ui::Window* window);

inline Settings& SettingsOf(ui::Window* window) { return ProgramOf(window).settings; }
inline Histories& HistoriesOf(ui::Window* window) { return ProgramOf(window).histories; }

}  // namespace lyr::app
