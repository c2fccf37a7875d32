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

void ResultsFeed::queue(Event event, std::string_view text) {
  if (abandoned()) return;
  event.offset = static_cast<uint32_t>(waiting_.text.size());
  event.length = static_cast<uint32_t>(text.size());
  waiting_.text.append(text);
  waiting_.events.push_back(event);
  // A new status text (once per file) goes over at once while the GUI thread keeps up, so the
  // window never shows an old one while a long file is searched; otherwise it waits its turn.
  if (event.kind == Kind::Status && courierIdle()) {
    flush();
    return;
  }
  // Lines come by the thousand: the clock is read for every 16th of them only.
  flushWhenDue(event.kind != Kind::AddChild || (waiting_.events.size() & 15) == 0);
}

bool ResultsFeed::courierIdle() {
  std::lock_guard lock(mutex_);
  return handed_.empty() && !busy_;
}

void ResultsFeed::flushWhenDue(bool readClock) {
  if (waiting_.events.size() >= kMaxWaiting || waiting_.text.size() >= kMaxWaitingText ||
      (readClock && std::chrono::steady_clock::now() - lastFlush_ >= kSlice))
    flush();
}

ResultsFeed::~ResultsFeed() {
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  wake_.notify_all();
  if (courierThread_.joinable()) courierThread_.join();
}

void ResultsFeed::abandon() {
  {
    std::lock_guard lock(mutex_);
    abandoned_.store(true);
  }
  wake_.notify_all();
}

void ResultsFeed::flush() {
  lastFlush_ = std::chrono::steady_clock::now();
  if (waiting_.empty()) return;
  std::unique_lock lock(mutex_);
  if (!courierThread_.joinable()) courierThread_ = std::thread([this] { courier(); });
  wake_.wait(lock, [this] { return handed_.size() < kMaxHanded || abandoned(); });
  if (!abandoned()) handed_.push_back(std::move(waiting_));
  waiting_ = Batch();  // delivered later, or dropped by a window that is going away
  lock.unlock();
  wake_.notify_all();
}

void ResultsFeed::drain() {
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return (handed_.empty() && !busy_) || abandoned(); });
}

void ResultsFeed::finish() {
  flush();
  drain();
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  wake_.notify_all();
  if (courierThread_.joinable()) courierThread_.join();
  std::lock_guard lock(mutex_);
  done_ = false;  // a later batch starts a new courier
}

void ResultsFeed::courier() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return !handed_.empty() || done_ || abandoned(); });
    if (abandoned() || handed_.empty()) break;
    current_ = std::move(handed_.front());
    handed_.pop_front();
    busy_ = true;
    lock.unlock();
    wake_.notify_all();  // room for the run's next batch
    window_->send(kFeedMessage, 0, reinterpret_cast<intptr_t>(this));
    current_ = Batch();
    lock.lock();
    busy_ = false;
    wake_.notify_all();
  }
  handed_.clear();
  busy_ = false;
  lock.unlock();
  wake_.notify_all();
}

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
  // Steps of the directory walk add up: one event for a run of them.
  if (!waiting_.empty() && waiting_.events.back().kind == Kind::Step) {
    waiting_.events.back().a += delta;
    flushWhenDue();
    return;
  }
  Event e = MakeEvent(Kind::Step);
  e.a = delta;
  queue(e);
}

int ResultsFeed::messageBox(std::string_view text, std::string_view caption, uint32_t style) {
  flush();
  drain();  // the box comes after everything the run reported before it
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
  std::vector<std::string_view> texts;
  const std::vector<Event>& batch = current_.events;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    const Event& e = batch[i];
    const std::string_view text = current_.textOf(e);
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
          for (std::size_t k = i; k < end; ++k) texts.push_back(current_.textOf(batch[k]));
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
