// The frame's services to the other windows: the Update command's state, the MDI client, the
// text line height, the shared file record, the current modeless dialog and the current-font
// slots. They live in the program object as long as the frame; GUI thread only. A window reaches
// them through its handle (the accessors below).
#pragma once

#include <cstdint>
#include <optional>

#include "app/commands.h"
#include "platform/ui/adapter.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/font.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/mdi.h"

namespace lyr::app {

// The slots of the results font, one per kind of window that shows results text.
enum FontSlot : int { kResultsFontSlot = 0, kReplaceFontSlot = 1, kEditorFontSlot = 2 };

struct FrameServices {
  ui::Adapter* adapter = nullptr;
  ui::FrameWindow* frame = nullptr;
  ui::MdiClient* mdiClient = nullptr;
  // The dialog the frame opened most recently; null before the first and once it has ended.
  ui::Dialog* currentModeless = nullptr;
  // Height plus external leading of the frame's font, measured once at creation.
  int textLineHeight = 16;
  // The one open/save record shared by Print to file, master-mode Edit and the replace dialog's
  // Load and Save; its file name is kept from one use to the next.
  ui::FileNameRecord sharedFileDialog;
  // Empty: the system font.
  std::optional<ui::FontDescription> fonts[3];
};

// The services of the program `window` belongs to (see ProgramOf in app/program.h); `window`
// is not null.
FrameServices& ServicesOf(ui::Window* window);

// Master mode of the window's program: set by the command line at start-up, never changed.
bool InMasterMode(ui::Window* window);

inline ui::MdiClient* MdiClient(ui::Window* window) { return ServicesOf(window).mdiClient; }
inline int TextLineHeight(ui::Window* window) { return ServicesOf(window).textLineHeight; }
inline ui::FileNameRecord& SharedFileDialog(ui::Window* window) {
  return ServicesOf(window).sharedFileDialog;
}
inline ui::FrameWindow* FrameWindow(ui::Window* window) { return ServicesOf(window).frame; }
// The font of a slot for a new text control; null for the system font.
inline const ui::FontDescription* CurrentFont(ui::Window* window, FontSlot slot) {
  const FrameServices& s = ServicesOf(window);
  return s.fonts[slot] ? &*s.fonts[slot] : nullptr;
}

// The Update command's toolbar button and menu item, always together.
inline void EnableUpdateCommand(ui::Window* window) {
  ui::FrameWindow* frame = FrameWindow(window);
  if (!frame) return;
  frame->enableButton(kCmdUpdate, true);
  frame->enableMenuItem(kCmdUpdate, true);
}
inline void DisableUpdateCommand(ui::Window* window) {
  ui::FrameWindow* frame = FrameWindow(window);
  if (!frame) return;
  frame->enableButton(kCmdUpdate, false);
  frame->enableMenuItem(kCmdUpdate, false);
}

}  // namespace lyr::app
