// Print to file and the file name for the editor, on a results window.
#include "results/print_results.h"

#include <cstdlib>

#include "platform/ui/controls.h"
#include "results/results_tree.h"
#include "results/results_window.h"
#include "search/printer.h"

namespace lyr::results {
namespace {

// The visible items of a tree port in display order.
class TreeWalk : public search::ResultsWalk {
 public:
  explicit TreeWalk(const ui::Tree* tree) : tree_(tree) {}
  // The first call yields the root and later ones the next visible item. `text` views text_, which
  // the next call overwrites, so the caller must use it before asking again.
  bool next(std::string_view& text, bool& hasParent) override {
    if (!tree_) return false;
    item_ = started_ ? tree_->nextVisible(item_) : tree_->root();
    started_ = true;
    if (item_ == ui::kNoItem) return false;
    text_ = tree_->itemText(item_);
    text = text_;
    hasParent = tree_->parent(item_) != ui::kNoItem;
    return true;
  }

 private:
  const ui::Tree* tree_;
  ui::TreeItem item_ = ui::kNoItem;
  bool started_ = false;
  std::string text_;
};

}  // namespace

int PrintResults(ui::Window* window, std::FILE* out) {
  ResultsRecord* record = RecordOf(window);
  if (!record || !out) return kPrintNoSearch;
  // A window without a status control still prints, with an empty status text.
  const ui::StaticText* status = StatusOf(record);
  TreeWalk walk(TreeOf(record));
  return search::WriteResultsText(out, window->caption(), status ? status->text() : std::string(),
                                  walk)
             ? kPrinted
             : kPrintWriteFailed;
}

std::string ResultItemsText(const ui::Tree* tree, const std::vector<ui::TreeItem>& items) {
  char* data = nullptr;
  size_t size = 0;
  std::FILE* out = tree ? open_memstream(&data, &size) : nullptr;
  if (!out) return {};
  for (const ui::TreeItem item : items)
    search::WriteItemLine(out, tree->itemText(item), tree->parent(item) != ui::kNoItem);
  // open_memstream sets `data` and `size` reliably only on a flush or close, so the stream is
  // closed before they are read. The buffer then belongs to this function, which copies and frees
  // it.
  std::fclose(out);
  std::string text(data, size);
  std::free(data);
  return text;
}

int GetResultFileName(std::string& path, ui::Window* window) {
  ResultsRecord* record = RecordOf(window);
  if (!record) return 1;
  // Cleared first, so no earlier name is left when nothing is selected; when the window has no
  // search, `path` keeps what it held.
  path.clear();
  GetSelectedFileName(record, path);
  return 0;
}

}  // namespace lyr::results
