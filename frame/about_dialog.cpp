// The About dialog.
#include "frame/about_dialog.h"

#include <cstdio>

#include "platform/ui/message_box.h"

namespace lyr::frame {

namespace {
// snprintf writes at most 263 bytes and the closing NUL into this size, so a longer version or
// credit text would lose its end instead of running past the buffer.
constexpr size_t kAboutBufferSize = 264;
}

std::string AboutText() {
  char buffer[kAboutBufferSize];
  std::snprintf(buffer, sizeof buffer,
                "\n==== Lyrshell v%s =====\ngrep v%s\nreplace v%s\nedit v%s\n\n=====\n\n"
                "Search and replace in file trees\n\n"
                "Free to use, share and change\n\n"
                "=====",
                "1.01.02", "1.01.05", "1.00.01", "test Beta 1");
  return buffer;
}

intptr_t DlgAboutProc(ui::Dialog* dialog, uint32_t message, uintptr_t wParam, intptr_t) {
  switch (message) {
    case ui::WM_INITDIALOG:
      dialog->setText(kAboutText, AboutText());
      return 1;
    case ui::WM_COMMAND: {
      const uint16_t id = ui::CommandId(wParam);
      // The dialog ends with the id of the button pressed; AboutCommand ignores that result, so
      // both close alike.
      if (id == ui::IDOK || id == ui::IDCANCEL) dialog->end(id);
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace lyr::frame
