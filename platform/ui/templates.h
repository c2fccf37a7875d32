// Resource templates as plain data: dialogs (controls in dialog units), menus, accelerator
// tables, toolbars and small images. The program's own templates live in resources/.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace lyr::ui {

// ---- Dialogs ----------------------------------------------------------------------------------

enum class ControlKind : uint8_t {
  Static,       // a text label
  Edit,         // a one-line edit (kMultiline: a multi-line edit, usable as a ScriptBox)
  CheckBox,     // automatic; kPushLike shows it as a toggle button
  RadioButton,  // automatic; radios between two group boxes (or kGroup) form one group
  PushButton,
  GroupBox,
  ComboBox,  // drop-down with an edit field (kDropDownList: without one)
  ListBox,
};

// Control styles (a bit set).
enum : uint32_t {
  kHidden = 1u << 0,
  kDisabled = 1u << 1,
  kDefaultButton = 1u << 2,
  kAutoHScroll = 1u << 3,
  kVScroll = 1u << 4,
  kHScroll = 1u << 5,
  kSorted = 1u << 6,  // list box or combo box list kept sorted
  kNotify = 1u << 7,  // list box: double click sends LBN_DBLCLK; check box: BN_CLICKED
  kSunken = 1u << 8,
  kCentered = 1u << 9,
  kPushLike = 1u << 10,
  kBorder = 1u << 11,
  kMultiline = 1u << 12,
  kReadOnly = 1u << 13,
  kDropDownList = 1u << 14,
  kGroup = 1u << 15,       // starts a new group of radio buttons
  kWantReturn = 1u << 16,  // multi-line edit: Enter breaks the line instead of command 1
};

// Control number of controls the program never addresses.
constexpr int kNoControl = -1;

struct ControlTemplate {
  ControlKind kind;
  int id;
  const char* text;  // may be null
  int x, y, cx, cy;  // dialog units
  uint32_t style = 0;
};

// Dialog styles.
enum : uint32_t {
  kCaption = 1u << 0,
  kSysMenu = 1u << 1,
  kModalFrame = 1u << 2,
  kVisible = 1u << 3,
};

struct DialogTemplate {
  const char* name;      // "dlgGenOpt"; looked up without regard to case
  const char* caption;   // may be empty
  const char* fontFace;  // "Helv"
  int fontSize;          // points
  int x, y, cx, cy;      // dialog units, relative to the owner's client area
  uint32_t style;
  std::span<const ControlTemplate> controls;
};

// ---- Menus ------------------------------------------------------------------------------------

enum : uint32_t {
  MF_SEPARATOR = 1u << 0,
  MF_GRAYED = 1u << 1,
};

struct MenuItem {
  int command;       // 0 for a separator
  const char* text;  // "&" marks the mnemonic
  uint32_t flags = 0;
};

struct MenuPopup {
  const char* text;
  std::span<const MenuItem> items;
};

struct MenuTemplate {
  const char* name;
  std::span<const MenuPopup> popups;
};

// ---- Accelerators -----------------------------------------------------------------------------

enum : uint8_t {
  FVIRTKEY = 0x01,
  FSHIFT = 0x04,
  FCONTROL = 0x08,
  FALT = 0x10,
};

struct Accelerator {
  uint8_t flags;  // FVIRTKEY with the modifiers
  uint16_t key;   // virtual key: 'A'..'Z', '0'..'9'
  int command;
};

struct AcceleratorTable {
  const char* name;
  std::span<const Accelerator> entries;
};

// The command an accelerator gives: the platform sets the upper half of the value to 1.
constexpr uintptr_t AcceleratorCommand(int command) {
  return 0x10000u | static_cast<uintptr_t>(command);
}

// ---- Images and toolbars ----------------------------------------------------------------------

// A small image as text rows of palette letters (one character a pixel).
struct Image {
  const char* name;
  int width, height;
  std::span<const uint32_t> palette;  // 0xAARRGGBB, indexed by letter: '0'..'9' then 'a'..'z'
  std::span<const char* const> rows;  // `height` rows of `width` characters; ' ' is transparent
};

// The standard small images a toolbar can use (numbers as the platform's standard set).
enum : int {
  STD_CUT = 0,
  STD_COPY,
  STD_PASTE,
  STD_UNDO,
  STD_REDOW,
  STD_DELETE,
  STD_FILENEW,
  STD_FILEOPEN,
  STD_FILESAVE,
  STD_PRINTPRE,
  STD_PROPERTIES,
  STD_HELP,
  STD_FIND,
  STD_REPLACE,
  STD_PRINT,
  kStandardImageCount  // 15; the program's own images follow from this number
};

struct ToolbarButton {
  int image;    // -1: a separator
  int command;  // 0 for a separator
  int label;    // index into the labels; -1: none
  bool enabled = true;
};

struct ToolbarTemplate {
  std::span<const ToolbarButton> buttons;
  std::span<const char* const> labels;
  // The program's own image strips: each is cut into square images of imageSize pixels, left to
  // right, numbered from kStandardImageCount on in this order.
  std::span<const Image* const> images;
  int imageSize = 16;
};

}  // namespace lyr::ui
