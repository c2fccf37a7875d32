// The frame's services to the other windows: MasterMode, the Update command's state, the MDI
// client, the text line height, the shared file record, the current modeless dialog and the
// current-font slots. All of it lives as long as the frame; GUI thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/ui/adapter.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/font.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/mdi.h"

namespace lyr::app {

// Bit 0: master mode, set by the command line at start-up and never changed afterwards.
inline uint32_t MasterMode = 0;
inline bool InMasterMode() { return (MasterMode & 1) != 0; }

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

// The program's frame services (tests may set them up without a frame).
inline FrameServices Services;

inline ui::MdiClient* MdiClient() { return Services.mdiClient; }
inline int TextLineHeight() { return Services.textLineHeight; }
inline ui::FileNameRecord& SharedFileDialog() { return Services.sharedFileDialog; }
inline ui::FrameWindow* FrameWindow() { return Services.frame; }
// The font of a slot for a new text control; null for the system font.
inline const ui::FontDescription* CurrentFont(FontSlot slot) {
  return Services.fonts[slot] ? &*Services.fonts[slot] : nullptr;
}

// The Update command's toolbar button and menu item, always together.
inline void EnableUpdateCommand() {
  if (!Services.frame) return;
  Services.frame->enableButton(12, true);
  Services.frame->enableMenuItem(12, true);
}
inline void DisableUpdateCommand() {
  if (!Services.frame) return;
  Services.frame->enableButton(12, false);
  Services.frame->enableMenuItem(12, false);
}

}  // namespace lyr::app
