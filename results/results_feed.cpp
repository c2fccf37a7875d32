// The sink of a results window's search: gathers the run's events on the worker and hands them
// to the window's controls in batches, one blocking call to the GUI thread per batch.
#include "results/results_feed.h"

#include "platform/ui/adapter.h"
#include "platform/ui/window.h"

namespace lyr::results {

ResultsFeed::Event ResultsFeed::MakeEvent(Kind kind, search::ItemId item, search::ItemId parent) {
  Event e;
  e.kind = kind;
  e.item = item;
  e.parent = parent;
  return e;
}

ResultsFeed::ResultsFeed(ui::Window* window, ui::Tree* tree, ui::StaticText* status,
                         ui::ProgressBar* progress)
    : window_(window),
      tree_(tree),
      status_(status),
      progress_(progress),
      lastFlush_(std::chrono::steady_clock::now()),
      items_(1, ui::kNoItem) {}

void ResultsFeed::queue(Event event) {
  if (abandoned()) return;
  waiting_.push_back(std::move(event));
  flushWhenDue();
}

void ResultsFeed::flushWhenDue() {
  if (waiting_.size() >= kMaxWaiting || std::chrono::steady_clock::now() - lastFlush_ >= kSlice)
    flush();
}

void ResultsFeed::flush() {
  if (!waiting_.empty() && !abandoned())
    window_->send(kFeedMessage, 0, reinterpret_cast<intptr_t>(this));
  // Delivered, or dropped by a window that is going away.
  waiting_.clear();
  lastFlush_ = std::chrono::steady_clock::now();
}

search::ItemId ResultsFeed::addItem(search::ItemId parent, std::string_view text, bool) {
  if (abandoned()) return search::kNoItem;
  const search::ItemId id = nextId_++;
  Event e = MakeEvent(parent == search::kNoItem ? Kind::AddRoot : Kind::AddChild, id, parent);
  e.text = text;
  queue(std::move(e));
  return id;
}

void ResultsFeed::setItemText(search::ItemId item, std::string_view text) {
  Event e = MakeEvent(Kind::SetText, item);
  e.text = text;
  queue(std::move(e));
}

void ResultsFeed::setCaption(std::string_view text) {
  Event e = MakeEvent(Kind::Caption);
  e.text = text;
  queue(std::move(e));
}

void ResultsFeed::setStatusText(std::string_view text) {
  Event e = MakeEvent(Kind::Status);
  e.text = text;
  queue(std::move(e));
}

void ResultsFeed::setProgressRange(int low, int high) {
  Event e = MakeEvent(Kind::Range);
  e.a = low;
  e.b = high;
  queue(std::move(e));
}

void ResultsFeed::setProgressPosition(int position) {
  Event e = MakeEvent(Kind::Position);
  e.a = position;
  queue(std::move(e));
}

void ResultsFeed::stepProgress(int delta) {
  // Steps of the directory walk add up: one event for a run of them.
  if (!waiting_.empty() && waiting_.back().kind == Kind::Step) {
    waiting_.back().a += delta;
    flushWhenDue();
    return;
  }
  Event e = MakeEvent(Kind::Step);
  e.a = delta;
  queue(std::move(e));
}

int ResultsFeed::messageBox(std::string_view text, std::string_view caption, uint32_t style) {
  flush();
  if (abandoned()) return search::kIdCancel;
  return window_->adapter().messageBox(window_, text, caption, style);
}

void ResultsFeed::focusTree() {
  queue(MakeEvent(Kind::Focus));
  flush();
}

ui::TreeItem ResultsFeed::treeItem(search::ItemId item) const {
  return item < items_.size() ? items_[item] : ui::kNoItem;
}

void ResultsFeed::remember(search::ItemId id, ui::TreeItem item) {
  if (items_.size() <= id) items_.resize(id + 1, ui::kNoItem);
  items_[id] = item;
}

void ResultsFeed::deliver() {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < waiting_.size(); ++i) {
    Event& e = waiting_[i];
    switch (e.kind) {
      case Kind::AddRoot:
        remember(e.item, tree_ ? tree_->insertSorted(e.text) : ui::kNoItem);
        break;
      case Kind::AddChild: {
        // The lines of one file that wait together go to the tree in one call.
        std::size_t end = i + 1;
        while (end < waiting_.size() && waiting_[end].kind == Kind::AddChild &&
               waiting_[end].parent == e.parent)
          ++end;
        const ui::TreeItem parent = treeItem(e.parent);  // a deleted parent takes no more items
        std::vector<ui::TreeItem> made;
        if (tree_ && parent != ui::kNoItem) {
          texts.clear();
          for (std::size_t k = i; k < end; ++k) texts.push_back(std::move(waiting_[k].text));
          made = tree_->insertChildren(parent, texts);
        }
        for (std::size_t k = i; k < end; ++k)
          remember(waiting_[k].item, k - i < made.size() ? made[k - i] : ui::kNoItem);
        i = end - 1;
        break;
      }
      case Kind::SetText:
        if (tree_) tree_->setItemText(treeItem(e.item), e.text);
        break;
      case Kind::Caption:
        window_->setCaption(e.text);
        break;
      case Kind::Status:
        if (status_) status_->setText(e.text);
        break;
      case Kind::Range:
        if (progress_) progress_->setRange(e.a, e.b);
        break;
      case Kind::Position:
        if (progress_) progress_->setPosition(e.a);
        break;
      case Kind::Step:
        if (progress_) {
          const int position = progress_->position() + e.a;  // a step stops at the range's end
          progress_->setPosition(position > progress_->rangeHigh() ? progress_->rangeHigh()
                                                                   : position);
        }
        break;
      case Kind::Focus:
        if (tree_) tree_->setFocus();
        break;
    }
  }
}

}  // namespace lyr::results
