// The frame's command numbers: the items of the menu MASTER, the accelerators of SHELL_ACC and the
// toolbar buttons give them (resources/frame_resources.cpp), the frame's procedure carries them out
// and the windows that switch Update or ask for Edit name them. They stand with what every window
// shares, below the resources, since the Update command's state (app/services.h) is one of those.
// The numbers are those of the program's resources and never change. Only integer constants
// stand here, so that a resource script can take them too.
#pragma once

namespace lyr::app {

enum FrameCommand : int {
  kCmdNewSearch = 11,        // "New &Search", Ctrl+F, toolbar "search"
  kCmdUpdate = 12,           // "&Update", Ctrl+U, toolbar "update"; grayed until a child enables it
  kCmdEdit = 13,             // "E&dit", Ctrl+E, toolbar "edit"
  kCmdPrint = 14,            // "Print &to file", Ctrl+S, toolbar "to file"
  kCmdNewReplace = 15,       // "New &Replace", Ctrl+R, toolbar "replace"
  kCmdUndoLastRun = 16,      // "Undo &last run"
  kCmdExit = 19,             // "&Exit", Alt+X
  kCmdTile = 21,             // "&Tile"
  kCmdCascade = 22,          // "&Cascade"
  kCmdArrange = 23,          // "A&rr icon"
  kCmdNextSearch = 24,       // "&Next Search", toolbar "NextS"
  kCmdPreviousSearch = 25,   // "&Previous Search", toolbar "PrevS"
  kCmdCloseAll = 26,         // "C&lose all"
  kCmdFirstChild = 30,       // the Window menu lists the children from this command on
  kCmdGeneralOptions = 41,   // "General &Options"
  kCmdGrepDefaults = 42,     // "&Grep default options"
  kCmdReplaceDefaults = 43,  // "&Replace default options"
  kCmdStop = 100,            // toolbar "Stop" alone
  kCmdAbout = 101,           // "&About"
  kCmdHelp = 102,            // "&Help"
};

}  // namespace lyr::app
