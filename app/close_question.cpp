// The question a window asks when it closes with changes not yet written into their files.
#include "app/close_question.h"

#include "platform/ui/adapter.h"
#include "platform/ui/window.h"

namespace lyr::app {

bool MayCloseWithChanges(ui::Window* window, std::string_view text, std::string_view caption,
                         const std::function<bool()>& write) {
  const int answer =
      window->adapter().messageBox(window, text, caption, ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
  if (answer == ui::IDNO) return true;
  if (answer == ui::IDYES) return write();
  return false;
}

}  // namespace lyr::app
