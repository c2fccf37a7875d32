// The frame window: its creation, its commands and its shutdown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/commands.h"
#include "app/program.h"
#include "platform/process.h"
#include "platform/ui/adapter.h"
#include "platform/ui/window.h"

namespace lyr::frame {

// Where the frame reads and writes its files. The defaults are the program's: start-up looks the
// settings file up (app::LocateSettingsFile) and puts the history file beside it; tests give
// paths in a temporary directory (a name holding a separator is taken as a path).
struct FramePlaces {
  std::string settingsFile = "Lyrgrep.ini";
  std::string historyFile = "lyrgrep.his";
  std::string helpFile = "lyrshell.hlp";
  // Where the class icons are read; empty: the program's data directory (platform::DataDirectory).
  std::string iconDirectory;
};

struct FrameOptions {
  FramePlaces places;
  // Starts the external editor; platform::StartProcess unless a test puts its own.
  platform::ProcessStarter startProcess = platform::StartProcess;
};

// What the frame keeps while it runs, a part of the program.
struct FrameState : app::ProgramPart {
  FrameOptions options;
  bool firstPaintFocus = false;
  bool shutdownDone = false;
  // The window classes start-up registered, unregistered at the end.
  std::vector<std::string> registeredClasses;
};

// The frame's state in `program`; made when absent.
FrameState& FrameStateOf(app::Program& program);

// The frame's commands, by name.
using enum app::FrameCommand;

// Paths dropped on the frame: the first one that names a directory opens the search dialog (as
// New search does) with that directory, ending with "/", as its base directory; the settings
// are left as they are until the user starts the search. True when a dialog opened; nothing
// happens when no path is a directory.
bool DropOnFrame(app::Program& program, const std::vector<std::string>& paths);

// The frame's window procedure (class "Lyrshell"). WM_DROPFILES goes to DropOnFrame.
intptr_t FrameProc(ui::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Creates the frame of the program attached to `adapter` from the saved rectangle with the menu
// MASTER, the toolbar and SHELL_ACC; its creation loads the histories, sets up the shared file
// record, measures the text line height and runs the start-up action. Null when the frame cannot
// be made.
ui::FrameWindow* CreateFrame(ui::Adapter& adapter, const std::string& title,
                             const FrameOptions& options);

// Runs one command value as the frame's WM_COMMAND does; false when the value is none of the
// frame's (it then goes to the default frame processing).
bool FrameCommandValue(app::Program& program, uintptr_t value);

// How the children are closed: a child that stays after its WM_CLOSE (its user kept it open)
// either ends the closing or is destroyed all the same.
enum class ChildThatStays { kEndsTheClosing, kIsDestroyed };

// Sends WM_CLOSE to the active child until none is left; the loop always ends. True when no
// child is left.
bool CloseAllChildren(app::Program& program,
                      ChildThatStays stays = ChildThatStays::kEndsTheClosing);

// The shutdown sequence, once: children closed, histories saved, restored rectangle stored,
// settings saved, quit with 0. Later calls do nothing. With kEndsTheClosing a child the user
// keeps open ends the sequence before anything is saved (false: the program goes on, and a later
// call runs the sequence again); true when the sequence ran now or before.
bool ShutdownFrame(app::Program& program, ChildThatStays stays = ChildThatStays::kEndsTheClosing);

// The message of Help when the editor setting names no program that can be found, and its
// caption.
std::string EditorNotFoundText(std::string_view editor);
inline constexpr const char* kEditorNotFoundCaption = "Lyrgrep Error";

// The settings' rectangle from the frame's restored rectangle: left and top clamped at 0, width
// and height as they are (from the unclamped edges).
void StoreFrameRectangle(app::GeneralSettings& general, const ui::Rect& restored);

}  // namespace lyr::frame
