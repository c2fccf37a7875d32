// The program object and how a window finds it.
#include "app/program.h"

#include <cstdio>
#include <cstdlib>

namespace lyr::app {

// Links a program and its adapter in both directions, so that a window can reach the shared state
// through its adapter. AttachProgram must come before any lookup: the window lookups end in the
// adapter overload of ProgramOf, which aborts when nothing is attached.
void AttachProgram(ui::Adapter& adapter, Program& program) {
  adapter.setProgram(&program);
  program.services.adapter = &adapter;
}

Program& ProgramOf(ui::Adapter& adapter) {
  auto* program = static_cast<Program*>(adapter.program());
  if (!program) {
    std::fputs("lyrshell: a window was used without a program attached to its adapter\n", stderr);
    std::abort();
  }
  return *program;
}

Program& ProgramOf(ui::Window* window) { return ProgramOf(window->adapter()); }

FrameServices& ServicesOf(ui::Window* window) { return ProgramOf(window).services; }

bool InMasterMode(ui::Window* window) { return (ProgramOf(window).masterMode & 1) != 0; }

ChildKind KindOf(ui::Window* child) {
  if (!child) return {};
  return ProgramOf(child).kinds.find(child->className());
}

}  // namespace lyr::app
