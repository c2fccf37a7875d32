// What a results window does with its tree: file names and line numbers read back from item
// texts, the modified mark, the Delete key and the activation of an item.
#include "results/results_tree.h"

#include "app/program.h"
#include "platform/ui/adapter.h"
#include "resources/registry.h"
#include "results/item_text.h"
#include "results/modify_dialog.h"
#include "results/results_window.h"

namespace lyr::results {
std::string GetItemFileName(const ui::Tree* tree, ui::TreeItem item) {
  if (!tree || item == ui::kNoItem) return {};
  return ItemFileName(tree->itemText(item));
}

bool GetSelectedFileName(const ui::Tree* tree, std::string& path) {
  if (!tree) return false;
  ui::TreeItem item = tree->selection();
  if (item == ui::kNoItem) return false;
  if (const ui::TreeItem parent = tree->parent(item); parent != ui::kNoItem) item = parent;
  path = GetItemFileName(tree, item);
  return true;
}

bool DeleteSelectedResult(search::SearchRequest* request) {
  ui::Tree* tree = TreeOf(request);
  if (!tree) return false;
  const ui::TreeItem item = tree->selection();
  if (item == ui::kNoItem) return false;
  tree->deleteItem(item);
  const char* note = request->alteredNote.load();
  if (note == nullptr || note[0] == '\0') {
    request->alteredNote.store(search::kResultsAlteredNote);
    if (ui::StaticText* status = StatusOf(request))
      status->setText(status->text() + search::kResultsAlteredNote + ".");
  }
  return true;
}

bool EditResultLine(ui::Window* window, search::SearchRequest* request, ui::TreeItem item) {
  ui::Tree* tree = TreeOf(request);
  if (!tree || item == ui::kNoItem) return false;
  const ui::DialogTemplate* templ = res::FindDialog("dlgModify");
  if (!templ) return false;
  std::string text = tree->itemText(item);
  if (window->adapter().runModal(*templ, DlgModifyProc, reinterpret_cast<intptr_t>(&text),
                                 window) != 1)
    return false;
  tree->setItemText(item, text);
  if (!tree->isBold(item)) {
    ++request->modifiedCount;
    tree->setBold(item, true);
  }
  tree->setBold(tree->parent(item), true);
  app::EnableUpdateCommand(window);
  return true;
}

void ActivateResult(ui::Window* window, search::SearchRequest* request) {
  ui::Tree* tree = TreeOf(request);
  if (!tree) return;
  const ui::TreeItem item = tree->selection();
  if (item == ui::kNoItem) return;
  const bool lineItem = tree->parent(item) != ui::kNoItem;
  if (app::InMasterMode(window)) {
    std::string path;
    GetSelectedFileName(tree, path);
    app::Program& program = app::ProgramOf(window);
    if (const app::ChildKind editor = program.kinds.fileOpener(); editor.showFile)
      editor.showFile(program, path, lineItem,
                      lineItem ? EditorLineNumber(tree->itemText(item)) : 0);
    return;
  }
  // Offset items of a binary search are not lines: they cannot be edited.
  if (lineItem && !(request->flags & search::kBinary)) EditResultLine(window, request, item);
}

}  // namespace lyr::results
