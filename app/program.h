// The program object: everything the windows of one program share — settings, histories, the
// frame's services, the registry of child kinds, master mode. main builds one and attaches it to
// the adapter; a window reaches it through its handle (its adapter knows the program). A test
// builds its own.
#pragma once

#include <cstdint>
#include <memory>

#include "app/child_kinds.h"
#include "app/history.h"
#include "app/services.h"
#include "app/settings.h"
#include "platform/ui/adapter.h"
#include "platform/ui/window.h"

namespace lyr::app {

// A part of the program that a higher layer defines and the program owns (the frame keeps its
// own state so), released with the program.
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
  // The frame's own state while a frame runs on this program; null before.
  std::unique_ptr<ProgramPart> frame;
};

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
