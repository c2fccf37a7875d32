// The context menu of a results tree and the copy of results to the clipboard.
#include "results/results_menu.h"

#include <array>
#include <string>

#include "app/commands.h"
#include "app/services.h"
#include "platform/ui/adapter.h"
#include "results/item_text.h"
#include "results/print_results.h"
#include "results/results_tree.h"
#include "results/results_window.h"

namespace lyr::results {
namespace {

// An empty text leaves the clipboard as it was, so a copy that yields nothing keeps what the user
// had there.
void Copy(ui::Window* window, const std::string& text) {
  if (!text.empty()) window->adapter().setClipboardText(text);
}

}  // namespace

void CopySelectedResults(ui::Window* window, ResultsRecord* record) {
  const ui::Tree* tree = TreeOf(record);
  if (!tree) return;
  Copy(window, ResultItemsText(tree, tree->selectedItems()));
}

void ShowResultsMenu(ui::Window* window, ResultsRecord* record, int x, int y) {
  ui::Tree* tree = TreeOf(record);
  if (!tree) return;
  const ui::TreeItem item = tree->selection();
  const bool any = item != ui::kNoItem;
  // A child item is a line or an offset, and the query's kBinary flag tells which: a child counts
  // as a line item only without it, a root item never does. The parent is asked for only when
  // something is selected.
  const bool lineItem =
      any && tree->parent(item) != ui::kNoItem && !(record->query.flags & search::kBinary);
  const uint32_t anyFlags = any ? 0u : uint32_t{ui::MF_GRAYED};
  const std::array<ui::MenuItem, 6> items = {{
      {kMenuOpenInEditor, "&Open in editor\tCtrl+E", anyFlags},
      {kMenuCopyLine, "Copy &line", lineItem ? 0u : uint32_t{ui::MF_GRAYED}},
      {kMenuCopyPath, "Copy &path", anyFlags},
      {kMenuCopySelected, "&Copy all selected\tCtrl+C", anyFlags},
      {0, "", ui::MF_SEPARATOR},
      {kMenuDelete, "&Delete\tDel", anyFlags},
  }};
  // x and y count from the tree's corner, so the tree's own position is added: with the tree at x
  // = 10, a point at 5 becomes 15.
  const ui::Rect place = tree->place();  // the point in the window's client area
  switch (window->adapter().popupMenu(window, place.x + x, place.y + y, items)) {
    case kMenuOpenInEditor:
      if (ui::FrameWindow* frame = app::FrameWindow(window))
        frame->send(ui::WM_COMMAND, app::kCmdEdit);
      break;
    case kMenuCopyLine:
      // Nothing here tests lineItem again; the grayed entry is what keeps file and offset items
      // out.
      Copy(window, std::string(LineOfItem(tree->itemText(item))));
      break;
    case kMenuCopyPath: {
      std::string path;
      // This goes by the record's selection, not by `item`; on false, path is still empty and
      // nothing is copied.
      if (GetSelectedFileName(record, path)) Copy(window, path);
      break;
    }
    case kMenuCopySelected:
      CopySelectedResults(window, record);
      break;
    case kMenuDelete:
      DeleteSelectedResult(record);
      break;
    default:
      break;
  }
}

}  // namespace lyr::results
