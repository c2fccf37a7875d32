// An in-memory results tree: file items at the root in sorted order, line items under them;
// the store of lyrgrep's results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "search/printer.h"
#include "search/search_sink.h"

namespace lyr::search {

// A handle of a model item; kNoItem (0) is never an item.
using ItemId = std::uintptr_t;
constexpr ItemId kNoItem = 0;

// Items are added at the root in the order of platform/item_order.h or after the last child
// of a parent; texts are byte strings. Handles stay valid until the item is removed; a removed
// item's handle is never reused. Not thread-safe. Item texts live in large shared blocks, so
// adding an item costs no allocation of its own.
class ResultsModel {
 public:
  ResultsModel() = default;
  ResultsModel(const ResultsModel&) = delete;
  ResultsModel& operator=(const ResultsModel&) = delete;

  // `parent` kNoItem: a root item at its sorted position; otherwise the parent's last child.
  // Returns kNoItem when `parent` is not a live item.
  ItemId add(ItemId parent, std::string_view text, bool hasChildren);
  void setText(ItemId item, std::string_view text);
  // Removes an item and its children. Unknown or removed items are ignored.
  void remove(ItemId item);

  bool contains(ItemId item) const;
  std::string_view text(ItemId item) const;
  ItemId parent(ItemId item) const;
  bool hasChildren(ItemId item) const;
  bool expanded(ItemId item) const;
  void setExpanded(ItemId item, bool expanded);
  bool bold(ItemId item) const;
  void setBold(ItemId item, bool bold);

  size_t rootCount() const { return roots_.size(); }
  ItemId root(size_t index) const { return roots_[index]; }
  ItemId firstChild(ItemId item) const;
  ItemId nextSibling(ItemId item) const;
  // Display order: the first root item, then each next visible item (children of expanded
  // items only); kNoItem at the end.
  ItemId firstVisible() const { return roots_.empty() ? kNoItem : roots_.front(); }
  ItemId nextVisible(ItemId item) const;

 private:
  struct Node {
    const char* text = nullptr;
    uint32_t length = 0;
    ItemId parent = kNoItem;
    ItemId firstChild = kNoItem;
    ItemId lastChild = kNoItem;
    ItemId next = kNoItem;  // next sibling (children only; roots use roots_)
    ItemId prev = kNoItem;
    bool hasChildren = false;
    bool expanded = false;
    bool bold = false;
    bool live = false;
  };
  const Node* node(ItemId item) const;
  Node* node(ItemId item);
  const char* store(std::string_view text);
  void removeChildren(Node& n);

  std::vector<Node> nodes_;
  std::vector<ItemId> roots_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t blockUsed_ = 0;
  size_t blockSize_ = 0;
};

// A search sink that fills a ResultsModel with the printer's item texts (file items expanded, as
// lyrgrep shows them) and keeps the caption (the run's header) and the status text (its end
// text, formed by the printer without a note).
class ModelSink : public SearchSink {
 public:
  explicit ModelSink(ResultsModel& model) : model_(model) {}
  bool fileFound(std::string_view path) override;
  bool lineMatched(int32_t number, std::string_view text) override;
  bool offsetMatched(uint64_t offset) override;
  bool fileEnded(std::string_view path, int32_t count, MatchUnit unit) override;
  void runStarted(const SearchQuery& query) override;
  void runEnded(RunEnd end, const SearchCounts& counts) override;

  const ResultsModel& model() const { return model_; }
  const std::string& caption() const { return caption_; }
  const std::string& status() const { return status_; }

 private:
  ResultsModel& model_;
  ItemTexts texts_;
  ItemId file_ = kNoItem;  // the file item of the file being reported
  SearchQuery query_;      // the run's, for its end text
  std::string caption_;
  std::string status_;
};

// The walk of a ResultsModel in display order (children of expanded items only).
class ModelWalk : public ResultsWalk {
 public:
  explicit ModelWalk(const ResultsModel& model) : model_(model) {}
  bool next(std::string_view& text, bool& hasParent) override;

 private:
  const ResultsModel& model_;
  size_t root_ = 0;         // index of the next root item to show
  ItemId child_ = kNoItem;  // next child to show under the current root
};

// What lyrgrep prints for a run into `sink`: WriteResultsText of its caption, its status and
// its model in display order (every file item expanded).
bool WriteModelText(std::FILE* out, const ModelSink& sink);

}  // namespace lyr::search
