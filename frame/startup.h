// The program's start-up, loop and end.
#pragma once

#include <string>
#include <vector>

#include "app/program.h"
#include "frame/frame.h"
#include "platform/ui/adapter.h"

namespace lyr::frame {

// The window title without and with master mode.
inline constexpr const char* kTitle = "Lyrshell";
inline constexpr const char* kMasterTitleSuffix = ", Welcome Master";

// Exit code when the window classes cannot be registered.
inline constexpr int kStartFailed = 1;

// Registers every window kind and dialog of the program into its registry, in a fixed order:
// results window and search dialog, replace window, replace dialogs, editor window.
void RegisterWindowKinds(app::Program& program);

// Start-up up to the loop: `program` attached to `adapter` (its frame state made anew), master
// mode from `arguments` (without the program's name), the settings loaded with the
// GeneralOptions fix-up and the results font, the classes of every child kind registered in the
// program registered with their icons, the frame created and shown. Null when a class could not
// be registered (after the "FATAL ERROR" box) or the frame could not be made.
ui::FrameWindow* StartProgram(ui::Adapter& adapter, app::Program& program,
                              const std::vector<std::string>& arguments,
                              const FrameOptions& options = {});

// After the loop: the classes unregistered.
void EndProgram(ui::Adapter& adapter);

// StartProgram, the adapter's loop, EndProgram. Returns the loop's code, or kStartFailed.
int RunProgram(ui::Adapter& adapter, app::Program& program,
               const std::vector<std::string>& arguments, const FrameOptions& options = {});

}  // namespace lyr::frame
