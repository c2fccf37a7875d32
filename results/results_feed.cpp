// The sink of a results window's search: carries the run's events to the window's controls in
// batches, one call to the GUI thread per batch.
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
      items_(1, ui::kNoItem),
      batcher_(window, reinterpret_cast<intptr_t>(this), [this](Batch& b) { show(b); },
               {.slice = kSlice, .room = 2}) {}

ResultsFeed::~ResultsFeed() = default;

void ResultsFeed::queue(Event event, std::string_view text) {
  if ((event.kind == Kind::AddRoot || event.kind == Kind::AddChild) &&
      event.item == batcher_.holdPoint())
    batcher_.hold();
  // A new status text (once per file) goes over at once while the GUI thread keeps up, so the
  // window never shows an old one while a long file is searched; otherwise it waits its turn.
  const bool urgent = event.kind == Kind::Status;
  batcher_.post(
      [&](Batch& b) {
        // Steps of the directory walk add up: one event for a run of them.
        if (event.kind == Kind::Step && !b.empty() && b.events.back().kind == Kind::Step) {
          b.events.back().a += event.a;
          return;
        }
        event.offset = static_cast<uint32_t>(b.text.size());
        event.length = static_cast<uint32_t>(text.size());
        b.text.append(text);
        b.events.push_back(event);
      },
      urgent);
}

void ResultsFeed::finish() { batcher_.finish(); }

search::ItemId ResultsFeed::addItem(search::ItemId parent, std::string_view text, bool) {
  if (abandoned()) return search::kNoItem;
  const search::ItemId id = nextId_++;
  queue(MakeEvent(parent == search::kNoItem ? Kind::AddRoot : Kind::AddChild, id, parent), text);
  return id;
}

void ResultsFeed::setItemText(search::ItemId item, std::string_view text) {
  queue(MakeEvent(Kind::SetText, item), text);
}

void ResultsFeed::setCaption(std::string_view text) { queue(MakeEvent(Kind::Caption), text); }

void ResultsFeed::setStatusText(std::string_view text) { queue(MakeEvent(Kind::Status), text); }

void ResultsFeed::setProgressRange(int low, int high) {
  Event e = MakeEvent(Kind::Range);
  e.a = low;
  e.b = high;
  queue(e);
}

void ResultsFeed::setProgressPosition(int position) {
  Event e = MakeEvent(Kind::Position);
  e.a = position;
  queue(e);
}

void ResultsFeed::stepProgress(int delta) {
  Event e = MakeEvent(Kind::Step);
  e.a = delta;
  queue(e);
}

int ResultsFeed::messageBox(std::string_view text, std::string_view caption, uint32_t style) {
  // The box comes after everything the run reported before it.
  return batcher_.ask(static_cast<int>(search::kIdCancel),
                      [&] { return window_->adapter().messageBox(window_, text, caption, style); });
}

void ResultsFeed::focusTree() {
  queue(MakeEvent(Kind::Focus));
  batcher_.flush();
}

ui::TreeItem ResultsFeed::treeItem(search::ItemId item) const {
  return item < items_.size() ? items_[item] : ui::kNoItem;
}

void ResultsFeed::remember(search::ItemId id, ui::TreeItem item) {
  if (items_.size() <= id) items_.resize(id + 1, ui::kNoItem);
  items_[id] = item;
}

void ResultsFeed::show(const Batch& current) {
  std::vector<std::string_view> texts;
  const std::vector<Event>& batch = current.events;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    const Event& e = batch[i];
    const std::string_view text = current.textOf(e);
    switch (e.kind) {
      case Kind::AddRoot:
        remember(e.item, tree_ ? tree_->insertSorted(text) : ui::kNoItem);
        break;
      case Kind::AddChild: {
        // The lines of one file that wait together go to the tree in one call.
        std::size_t end = i + 1;
        while (end < batch.size() && batch[end].kind == Kind::AddChild &&
               batch[end].parent == e.parent)
          ++end;
        const ui::TreeItem parent = treeItem(e.parent);  // a deleted parent takes no more items
        std::vector<ui::TreeItem> made;
        if (tree_ && parent != ui::kNoItem) {
          texts.clear();
          for (std::size_t k = i; k < end; ++k) texts.push_back(current.textOf(batch[k]));
          made = tree_->insertChildren(parent, texts);
        }
        for (std::size_t k = i; k < end; ++k)
          remember(batch[k].item, k - i < made.size() ? made[k - i] : ui::kNoItem);
        i = end - 1;
        break;
      }
      case Kind::SetText:
        if (tree_) tree_->setItemText(treeItem(e.item), text);
        break;
      case Kind::Caption:
        window_->setCaption(text);
        break;
      case Kind::Status:
        if (status_) status_->setText(text);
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
