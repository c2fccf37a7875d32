// The sink of a results window's search: carries the run's events to the window's controls in
// batches, one call to the GUI thread per batch.
#include "results/results_feed.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "platform/ui/adapter.h"
#include "platform/ui/window.h"
#include "results/item_text.h"

namespace lyr::results {

// Turns the calls of a running search into events and replays them on the window's controls. On
// the worker side queue() and queueChild() append to the batch held by batcher_; prepare() makes
// tree items from the copied lines, and show() applies the events in order on the GUI side. Ids
// from nextId_ tie the two sides together: items_ leads from a file's id to its tree item, and
// that item's data leads to its entry in files_. fileFound() must come before the lines and the
// end of a file, because those refer to file_.
ResultsFeed::Event ResultsFeed::MakeEvent(Kind kind, ItemId item, ItemId parent) {
  Event e;
  e.kind = kind;
  e.item = item;
  e.parent = parent;
  return e;
}

// The item maker gets half the hardware threads, held between 1 and 4: 16 threads give 4, 2 give
// 1, and an unknown count, reported as 0, gives 1. The callbacks capture `this`, so the feed must
// stay at its address while the batcher lives.
ResultsFeed::ResultsFeed(ui::Window* window, ui::Tree* tree, ui::StaticText* status,
                         ui::ProgressBar* progress, const std::atomic<const char*>* note,
                         search::StopToken* stop)
    : window_(window),
      tree_(tree),
      status_(status),
      progress_(progress),
      note_(note),
      stop_(stop),
      maker_(std::clamp(static_cast<int>(std::thread::hardware_concurrency() / 2), 1, 4)),
      batcher_(
          window, reinterpret_cast<intptr_t>(this), [this](Batch& b) { show(b); },
          {.slice = kSlice, .room = 2}, [this](Batch& b) { prepare(b); }) {}

ResultsFeed::~ResultsFeed() = default;

void ResultsFeed::queue(Event event, std::string_view text) {
  // The hold comes before the post, so the held item is not yet in any batch while the run waits.
  if (event.kind == Kind::AddRoot && event.item == batcher_.holdPoint()) batcher_.hold();
  // A new status text (once per file) goes over at once while the GUI thread keeps up, so the
  // window never shows an old one while a long file is searched; otherwise it waits its turn.
  const bool urgent = event.kind == Kind::Status;
  batcher_.post(
      [&](Batch& b) {
        // Steps of the directory walk add up: one event for a run of them.
        if (event.kind == Kind::Step && !b.empty() && b.events.back().kind == Kind::Step) {
          // Only a step directly after another is added to it, so steps never move across a range
          // or position event. Steps of 1, 1 and 3 become one of 5.
          b.events.back().a += event.a;
          return;
        }
        // The place is kept as an offset, since the batch's text may move in memory as it grows.
        event.offset = static_cast<uint32_t>(b.text.size());
        event.length = static_cast<uint32_t>(text.size());
        b.text.append(text);
        b.events.push_back(event);
      },
      urgent);
}

void ResultsFeed::queueChild(int64_t value, std::string_view text, bool offset) {
  // Each line uses up an id, even one that joins an existing block, so the hold point counts lines
  // as well as files.
  const ItemId id = nextId_++;
  if (id == batcher_.holdPoint()) batcher_.hold();
  batcher_.post([&](Batch& b) {
    // A line of the same file as the last event joins its run.
    if (b.empty() || b.events.back().kind != Kind::AddChildren || b.events.back().parent != file_ ||
        b.lines.back().size() >= kRunLines) {
      // A new block starts when another event came between, the file changed or the last block is
      // full. In one batch, 2500 lines in a row make blocks of 1024, 1024 and 452.
      Event e = MakeEvent(Kind::AddChildren, id, file_);
      e.offset = static_cast<uint32_t>(b.lines.size());
      b.events.push_back(e);
      b.lines.emplace_back();
    }
    if (offset)
      b.lines.back().addOffset(static_cast<uint64_t>(value));
    else
      b.lines.back().addLine(static_cast<int32_t>(value), text);
    // Joined lines add no event and no batch text, so these two totals are what lets Batch::full()
    // see them.
    ++b.lineCount;
    b.lineText += text.size();
  });
}

void ResultsFeed::prepare(Batch& batch) { maker_.make(batch.lines, batch.children); }

void ResultsFeed::finish() {
  batcher_.finish();
  maker_.stop();  // the courier has ended: nothing more to make
}

bool ResultsFeed::fileFound(std::string_view path) {
  if (abandoned()) return false;
  file_ = nextId_++;
  queue(MakeEvent(Kind::AddRoot, file_), search::ItemTexts::file(path));
  return true;
}

bool ResultsFeed::lineMatched(int32_t number, std::string_view text) {
  if (abandoned()) return false;
  queueChild(number, text, false);
  return true;
}

bool ResultsFeed::offsetMatched(uint64_t offset) {
  if (abandoned()) return false;
  queueChild(static_cast<int64_t>(offset), {}, true);
  return true;
}

bool ResultsFeed::fileEnded(std::string_view path, int32_t count, search::MatchUnit unit) {
  if (abandoned()) return false;
  Event e = MakeEvent(Kind::SetText, file_);
  // The count and unit travel beside the finished text so that the GUI side can build the text
  // anew once the user has deleted lines.
  e.a = count;
  e.b = static_cast<int>(unit);
  queue(e, texts_.fileEnd(path, count, unit));
  return true;
}

const char* ResultsFeed::statusNote() { return kNoteMark; }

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
  const bool skipQuestion = (style & ui::MB_BUTTONS) == ui::MB_OKCANCEL;
  if (skipQuestion && skipAll_) return ui::IDOK;
  // Only the button bits are exchanged; the other style bits stay as the run gave them.
  if (skipQuestion) style = (style & ~uint32_t{ui::MB_BUTTONS}) | ui::MB_OKSKIPALLCANCEL;
  // The box comes after everything the run reported before it.
  const int answer = batcher_.ask(static_cast<int>(search::kIdCancel), [&] {
    return window_->adapter().messageBox(window_, text, caption, style);
  });
  if (!skipQuestion) return answer;
  // The run knows only OK and Cancel, so "Skip all" is remembered here and handed back as OK.
  if (answer == ui::IDSKIPALL) {
    skipAll_ = true;
    return ui::IDOK;
  }
  if (answer == ui::IDCANCEL && stop_) stop_->stop();  // the user halts the search
  return answer;
}

void ResultsFeed::focusTree() {
  queue(MakeEvent(Kind::Focus));
  batcher_.flush();
}

ui::TreeItem ResultsFeed::treeItem(ItemId item) const {
  const auto it = items_.find(item);
  return it == items_.end() ? ui::kNoItem : it->second;
}

const ResultsFeed::File* ResultsFeed::file(int64_t data) const {
  // Data is the index plus one, which leaves 0 free for items that stand for no file.
  return data > 0 && static_cast<uint64_t>(data) <= files_.size() ? &files_[data - 1] : nullptr;
}

void ResultsFeed::lineDeleted(ui::TreeItem fileItem) {
  if (!tree_ || fileItem == ui::kNoItem) return;
  const int64_t data = tree_->itemData(fileItem);
  if (!file(data)) return;
  File& f = files_[data - 1];
  // Counted even while the file is still being searched; the SetText event then subtracts it. With
  // 5 matches and 2 deleted, the item ends up showing 3.
  ++f.deleted;
  if (f.ended)
    tree_->setItemText(fileItem,
                       fileTexts_.fileEnd(f.path, std::max(f.count - f.deleted, 0), unit_));
}

void ResultsFeed::takeStatus(std::string_view text) {
  // The last mark is the one that splits the text, so an earlier such byte, say in a path, stays
  // in the head. Head and tail are copied because `text` points into a batch that is cleared
  // later.
  const std::size_t mark = text.rfind(kNoteMark);
  statusMarked_ = mark != std::string_view::npos;
  statusHead_.assign(text.substr(0, statusMarked_ ? mark : text.size()));
  statusTail_.assign(statusMarked_ ? text.substr(mark + 1) : std::string_view());
  processing_ = statusMarked_ && statusHead_.starts_with("Processing: ");
}

std::string ResultsFeed::statusText() const {
  const char* note = note_ ? note_->load() : nullptr;
  if (!note) note = "";
  std::string text = statusHead_;
  text += note;
  if (!statusMarked_) {
    // An unmarked text gets a closing period only when there is a note to close.
    if (note[0] != '\0') text += '.';
    return text;
  }
  std::string_view tail = statusTail_;
  if (processing_) {
    // The run's period, then the counts so far, then the run's blanks.
    if (tail.starts_with('.')) {
      text += '.';
      tail.remove_prefix(1);
    }
    // Two 64-bit numbers of up to 20 characters and the 37 fixed ones need 78 bytes with the final
    // zero, so the text can't be cut.
    char counts[96];
    std::snprintf(counts, sizeof counts, " %lld line(s) matching in %lld file(s) so far",
                  static_cast<long long>(shownLines_), static_cast<long long>(shownFiles_));
    text += counts;
  }
  text += tail;
  return text;
}

void ResultsFeed::showStatus() {
  if (status_) status_->setText(statusText());
}

void ResultsFeed::show(Batch& current) {
  const std::vector<Event>& batch = current.events;
  bool statusChanged = false;
  for (std::size_t i = 0; i < batch.size(); ++i) {
    const Event& e = batch[i];
    const std::string_view text = current.textOf(e);
    switch (e.kind) {
      case Kind::AddRoot: {
        const ui::TreeItem item = tree_ ? tree_->insertSorted(text) : ui::kNoItem;
        items_[e.item] = item;
        ++shownFiles_;
        // The counts appear only in a "Processing" text, so under other texts a new item needs no
        // redraw of the status.
        statusChanged = statusChanged || processing_;
        if (item != ui::kNoItem) {
          files_.push_back({std::string(text), false});
          // Set after the push, so the size is this file's index plus one: the first file gets 1.
          tree_->setItemData(item, static_cast<int64_t>(files_.size()));
        }
        break;
      }
      case Kind::AddChildren: {
        ui::ChildTexts& children = current.children[e.offset];
        // Read before the move below empties the block. Lines count as shown even when their file
        // item is gone.
        shownLines_ += static_cast<int64_t>(children.size());
        statusChanged = statusChanged || processing_;
        // A deleted file item takes no more items.
        if (const ui::TreeItem parent = treeItem(e.parent); tree_ && parent != ui::kNoItem)
          tree_->appendChildren(parent, std::move(children));
        break;
      }
      case Kind::SetText:
        if (const ui::TreeItem item = treeItem(e.item); tree_ && item != ui::kNoItem) {
          // The file's end: its final text, with the count of what the user left of it.
          unit_ = static_cast<search::MatchUnit>(e.b);
          const int64_t data = tree_->itemData(item);
          File* f = file(data) ? &files_[data - 1] : nullptr;
          if (f) {
            // From here on lineDeleted() rewrites the item's text itself at each deletion.
            f->ended = true;
            f->count = e.a;
          }
          if (f && f->deleted > 0)
            tree_->setItemText(item,
                               fileTexts_.fileEnd(f->path, std::max(e.a - f->deleted, 0), unit_));
          else
            tree_->setItemText(item, text);
        }
        break;
      case Kind::Caption:
        window_->setCaption(text);
        break;
      case Kind::Status:
        takeStatus(text);
        statusChanged = true;
        break;
      case Kind::Range:
        if (progress_) progress_->setRange(e.a, e.b);
        break;
      case Kind::Position:
        if (progress_) progress_->setPosition(e.a);
        break;
      case Kind::Step:
        if (progress_) {
          // With the range's end at 100, a step of 10 from 95 sets 100.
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
  // One text for the whole batch: its last status text with the counts as they now stand.
  if (statusChanged) showStatus();
}

}  // namespace lyr::results
