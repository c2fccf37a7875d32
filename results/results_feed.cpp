// The sink of a results window's search: carries the run's events to the window's controls in
// batches, one call to the GUI thread per batch.
#include "results/results_feed.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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

ResultsFeed::ResultsFeed(ui::Window* window, ui::Tree* tree, ui::StaticText* status,
                         ui::ProgressBar* progress, const std::atomic<const char*>* note)
    : window_(window),
      tree_(tree),
      status_(status),
      progress_(progress),
      note_(note),
      maker_(std::clamp(static_cast<int>(std::thread::hardware_concurrency() / 2), 1, 4)),
      batcher_(
          window, reinterpret_cast<intptr_t>(this), [this](Batch& b) { show(b); },
          {.slice = kSlice, .room = 2}, [this](Batch& b) { prepare(b); }) {}

ResultsFeed::~ResultsFeed() = default;

void ResultsFeed::queue(Event event, std::string_view text) {
  if (event.kind == Kind::AddRoot && event.item == batcher_.holdPoint()) batcher_.hold();
  // A new status text (once per file) goes over at once while the GUI thread keeps up, so the
  // window never shows an old one while a long file is searched; otherwise it waits its turn.
  const bool urgent = event.kind == Kind::Status || event.kind == Kind::Processing ||
                      event.kind == Kind::End || event.kind == Kind::Halted;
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
  // More than an item shows, so that a line cut is known as one (it cannot be edited).
  queueChild(number, text.substr(0, search::ItemTexts::kLineItemSize), false);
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

void ResultsFeed::queueStatus(Kind kind, std::string_view text) { queue(MakeEvent(kind), text); }

void ResultsFeed::runStarted(const search::SearchQuery& query) {
  query_ = query;
  char header[search::kTextBufferSize];
  queue(MakeEvent(Kind::Caption), search::FormatSearchHeader(query, header, sizeof header));
}

void ResultsFeed::listStarted() {
  Event e = MakeEvent(Kind::Range);
  e.b = 5000;  // the walk's steps, until the list's length is known
  queue(e);
  queueStatus(Kind::Status, search::kListingText);
}

void ResultsFeed::directoryEntries(int32_t count) {
  Event e = MakeEvent(Kind::Step);
  e.a = count;
  queue(e);
}

void ResultsFeed::filesListed(int32_t count, bool) {
  Event e = MakeEvent(Kind::Range);
  e.b = count;
  queue(e);
}

void ResultsFeed::fileStarted(std::string_view path, int32_t started) {
  queueStatus(Kind::Processing, path);
  Event e = MakeEvent(Kind::Position);
  e.a = started;
  queue(e);
}

void ResultsFeed::runEnded(search::RunEnd end, const search::SearchCounts& counts) {
  using search::RunEnd;
  switch (end) {
    case RunEnd::kAbandoned:
      return;
    case RunEnd::kCompleted:
    case RunEnd::kHalted: {
      Event e = MakeEvent(end == RunEnd::kCompleted ? Kind::End : Kind::Halted);
      e.a = counts.matchCount;
      e.b = counts.matchFileCount;
      e.c = counts.fileCount;
      e.d = counts.skippedLinks;
      queue(e);
      break;
    }
    case RunEnd::kNoMemory:
      queueStatus(Kind::Status, search::kNoMemoryText);
      break;
    case RunEnd::kNoListFile:
      queueStatus(Kind::Status, search::kNoListFileText);
      break;
  }
  queue(MakeEvent(Kind::Focus));
  if (end == RunEnd::kCompleted) {
    // Files that could not be opened do not move the bar: at the end of the search it is full.
    Event e = MakeEvent(Kind::Position);
    e.a = counts.fileCount;
    queue(e);
  }
  batcher_.flush();
}

int ResultsFeed::ask(int fallback, std::string_view text, std::string_view caption,
                     uint32_t style) {
  // The box comes after everything the run reported before it.
  return batcher_.ask(fallback,
                      [&] { return window_->adapter().messageBox(window_, text, caption, style); });
}

search::FailureAnswer ResultsFeed::unopened(std::string_view path, std::error_code) {
  char question[search::kTextBufferSize];
  const int answer =
      ask(ui::IDCANCEL, search::FormatUnopenedQuestion(path, question, sizeof question),
          search::kUnopenedCaption, ui::MB_OKSKIPALLCANCEL | ui::MB_ICONERROR);
  if (answer == ui::IDOK) return search::FailureAnswer::kSkip;
  if (answer == ui::IDSKIPALL) return search::FailureAnswer::kSkipAll;
  return search::FailureAnswer::kStop;  // the user halts the search
}

void ResultsFeed::pathTooLong(std::string_view, std::string_view) {
  ask(ui::IDOK, search::kTooLongText, search::kTooLongCaption, ui::MB_OK | ui::MB_ICONERROR);
}

void ResultsFeed::fileReadFailed(std::string_view path, std::error_code reason) {
  char text[search::kTextBufferSize];
  ask(ui::IDOK, search::FormatReadFailedText(path, reason, text, sizeof text),
      search::kUnopenedCaption, ui::MB_OK | ui::MB_ICONERROR);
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

void ResultsFeed::takeStatus(const Event& e, std::string_view text) {
  statusKind_ = e.kind;
  statusBody_.assign(text);
  endCounts_ = {e.c, e.b, e.a, e.d};
}

std::string ResultsFeed::statusText() const {
  const char* note = note_ ? note_->load() : nullptr;
  if (!note) note = "";
  char text[search::kTextBufferSize];
  switch (statusKind_) {
    case Kind::Processing: {
      std::string shown = search::FormatProcessingText(statusBody_, note, text, sizeof text);
      // The run's period, then the counts so far, then the run's blanks.
      const std::size_t period =
          std::strlen("Processing: ") + statusBody_.size() + std::strlen(note);
      if (period < shown.size()) {
        char counts[96];
        std::snprintf(counts, sizeof counts, " %lld line(s) matching in %lld file(s) so far",
                      static_cast<long long>(shownLines_), static_cast<long long>(shownFiles_));
        shown.insert(period + 1, counts);
      }
      return shown;
    }
    case Kind::End:
    case Kind::Halted:
      return search::FormatRunEndText(
          query_, statusKind_ == Kind::End ? search::RunEnd::kCompleted : search::RunEnd::kHalted,
          endCounts_, note, text, sizeof text);
    default: {
      std::string shown = statusBody_;
      if (note[0] != '\0') shown.append(note).append(".");
      return shown;
    }
  }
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
        statusChanged = statusChanged || statusKind_ == Kind::Processing;
        if (item != ui::kNoItem) {
          files_.push_back({std::string(text), false});
          tree_->setItemData(item, static_cast<int64_t>(files_.size()));
        }
        break;
      }
      case Kind::AddChildren: {
        ui::ChildTexts& children = current.children[e.offset];
        shownLines_ += static_cast<int64_t>(children.size());
        statusChanged = statusChanged || statusKind_ == Kind::Processing;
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
      case Kind::Processing:
      case Kind::End:
      case Kind::Halted:
        takeStatus(e, text);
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
