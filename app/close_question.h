// The question a window asks when it closes with changes not yet written into their files.
#pragma once

#include <functional>
#include <string_view>

namespace lyr::ui {
class Window;
}

namespace lyr::app {

// Shows `text` under `caption` with Yes, No and Cancel, owned by `window`. Yes writes the changes
// (`write` returns whether all of them were written), No lets them go, Cancel (or the box's close
// box) keeps the window open. True when the window may close: No, or Yes with everything
// written; a window that stays open keeps its changes, and the frame's Close all and shutdown
// end there (a window that answers WM_CLOSE with 1 stays).
bool MayCloseWithChanges(ui::Window* window, std::string_view text, std::string_view caption,
                         const std::function<bool()>& write);

}  // namespace lyr::app
