// The frame's resources: menu MASTER, accelerator table SHELL_ACC, the toolbar with its labels,
// and the "BtBmp" strip of three 16 x 16 images (Stop, PrevS, NextS).
#include "app/commands.h"
#include "platform/ui/templates.h"
#include "resources/registry.h"

namespace lyr::res {
namespace {

using ui::MenuItem;
using enum app::FrameCommand;

// Ties the frame's menu, shortcut keys and toolbar to one set of command ids, all as compile-time
// tables. Item arrays are gathered into popups and those into the menu; the toolbar gathers its
// buttons, labels and pictures the same way. Buttons refer to labels and pictures by position, so
// those arrays must keep their order. Callers reach the tables through the accessors at the end.
constexpr MenuItem kControlMenu[] = {
    {kCmdNewSearch, "New &Search      CTL+F"},
    {kCmdNewReplace, "New &Replace    CTL+R"},
    {kCmdUpdate, "&Update               CTL+U", ui::MF_GRAYED},
    {kCmdEdit, "E&dit                       CTL+E"},
    {kCmdPrint, "Print &to file           CTL+S"},
    {kCmdUndoLastRun, "Undo &last run"},
    {0, nullptr, ui::MF_SEPARATOR},
    {kCmdExit, "&Exit                       ALT+X"},
};
// A letter after & need only be unique within its popup, so R can serve here and in the first
// menu.
constexpr MenuItem kOptionMenu[] = {
    {kCmdGeneralOptions, "General &Options"},
    {kCmdGrepDefaults, "&Grep default options"},
    {kCmdReplaceDefaults, "&Replace default options"},
};
// The MDI client appends its list of children after the last separator.
constexpr MenuItem kWindowMenu[] = {
    {kCmdTile, "&Tile"},
    {kCmdCascade, "&Cascade"},
    {kCmdArrange, "A&rr icon"},
    {kCmdCloseAll, "C&lose all"},
    {0, nullptr, ui::MF_SEPARATOR},
    {kCmdNextSearch, "&Next Search"},
    {kCmdPreviousSearch, "&Previous Search"},
    {0, nullptr, ui::MF_SEPARATOR},
};
constexpr MenuItem kHelpMenu[] = {
    {kCmdHelp, "&Help"},
    {0, nullptr, ui::MF_SEPARATOR},
    {kCmdAbout, "&About"},
};
// Alt with the marked letter opens a popup, so C, O, W and H have to stay distinct.
constexpr ui::MenuPopup kPopups[] = {
    {"&Control", kControlMenu},
    {"&Option", kOptionMenu},
    {"&Window", kWindowMenu},
    {"&Help", kHelpMenu},
};
constexpr ui::MenuTemplate kMaster{"master", kPopups};

// The menu captions hold the shortcuts only as text, so a key changed here must be changed there
// too. With FVIRTKEY a letter is given as its upper-case character; a lower-case one would be the
// code of another key.
constexpr ui::Accelerator kAccelerators[] = {
    {ui::FVIRTKEY | ui::FCONTROL, 'F', kCmdNewSearch},
    {ui::FVIRTKEY | ui::FCONTROL, 'R', kCmdNewReplace},
    {ui::FVIRTKEY | ui::FALT, 'X', kCmdExit},
    {ui::FVIRTKEY | ui::FCONTROL, 'U', kCmdUpdate},
    {ui::FVIRTKEY | ui::FCONTROL, 'S', kCmdPrint},
    {ui::FVIRTKEY | ui::FCONTROL, 'E', kCmdEdit},
};
constexpr ui::AcceleratorTable kShellAcc{"shell_acc", kAccelerators};

// 16 colours: 0 black, 1 dark red, 2 red, 3 light red, 4 white, 5 dark blue, 6 blue, 7 light
// blue, 8 dark grey, 9 grey.
constexpr uint32_t kPalette[] = {
    0xFF000000, 0xFF800000, 0xFFE02020, 0xFFFF8080, 0xFFFFFFFF, 0xFF000080, 0xFF2040E0, 0xFF80A0FF,
    0xFF404040, 0xFF808080, 0xFFC0C0C0, 0xFF008000, 0xFF00C000, 0xFFFFFF00, 0xFF808000, 0xFF800080,
};
// Left: Stop, a red octagon with a white bar. Middle: PrevS, a blue arrow pointing left to a
// bar. Right: NextS, the same pointing right.
constexpr const char* kRows[] = {
    "                                                ",
    "     111111                                     ",
    "    12222221              5 55    55 5          ",
    "   1222222221           566 57    75 665        ",
    "  122222222221         5666 57    75 6665       ",
    " 12222222222221       56666 57    75 66665      ",
    " 12244444444221     5666666 57    75 6666665    ",
    " 12244444444221    56666666 57    75 66666665   ",
    " 12244444444221    56666666 57    75 66666665   ",
    " 12244444444221     5666666 57    75 6666665    ",
    " 12222222222221       56666 57    75 66665      ",
    "  122222222221         5666 57    75 6665       ",
    "   1222222221           566 57    75 665        ",
    "    12222221              5 55    55 5          ",
    "     111111                                     ",
    "                                                ",
};
// The width is three cells of 16; kRows must keep 16 strings of 48 characters to agree with it.
constexpr ui::Image kBtBmp{"BtBmp", 48, 16, kPalette, kRows};

constexpr const ui::Image* kImages[] = {&kBtBmp};
// A button's third value is an index into this list: kCmdUpdate has 2, hence "update".
constexpr const char* kLabels[] = {"search", "replace", "update", "to file",
                                   "edit",   "PrevS",   "NextS",  "Stop"};
constexpr int kSeparator = -1;
// Strip pictures are numbered after the standard ones: + 1 is the second cell, columns 16 to 31,
// which holds PrevS. Stop comes last here although its cell is the first. kCmdUpdate also starts
// grayed in the menu, so keep the two entries in step.
constexpr ui::ToolbarButton kButtons[] = {
    {kSeparator, 0, -1},
    {ui::STD_FIND, kCmdNewSearch, 0},
    {ui::STD_REPLACE, kCmdNewReplace, 1},
    {kSeparator, 0, -1},
    {ui::STD_FILESAVE, kCmdUpdate, 2, false},
    {ui::STD_PRINT, kCmdPrint, 3},
    {ui::STD_FILEOPEN, kCmdEdit, 4},
    {kSeparator, 0, -1},
    {ui::kStandardImageCount + 1, kCmdPreviousSearch, 5},
    {ui::kStandardImageCount + 2, kCmdNextSearch, 6},
    {kSeparator, 0, -1},
    {ui::kStandardImageCount + 0, kCmdStop, 7},
};
constexpr ui::ToolbarTemplate kToolbar{kButtons, kLabels, kImages, 16};

}  // namespace

const ui::MenuTemplate& MasterMenu() { return kMaster; }
const ui::AcceleratorTable& ShellAccelerators() { return kShellAcc; }
const ui::ToolbarTemplate& FrameToolbar() { return kToolbar; }
const ui::Image& ButtonBitmap() { return kBtBmp; }

}  // namespace lyr::res
