// The sink of a results window's search: carries the run's events to the window's controls in
// batches, one call to the GUI thread per batch.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/window_batcher.h"
#include "platform/ui/controls.h"
#include "results/item_maker.h"
#include "search/printer.h"
#include "search/search_sink.h"
#include "search/stop_token.h"

namespace lyr::ui {
class Window;
}

namespace lyr::results {

// The window message by which the courier hands a batch over: MdiChildProc answers it by calling
// ResultsFeed::deliver() on the GUI thread.
constexpr uint32_t kFeedMessage = app::kBatchMessage;

// Every text, count and order the user sees is the run's; only the moments at which the window
// shows them are gathered (app::WindowBatcher): a batch goes over when a time slice has passed
// since the last one, when many events wait, with a new status text while the GUI thread keeps
// up, before a message box, and at the end of the run (finish()). The run goes on searching while
// the GUI thread shows the previous batch; it waits only when two full batches already wait.
//
// The status text: the window's altered note stands where the run puts its note (before the
// final period of the "Processing" and end texts), also when the user deletes a result after
// the text came (showStatus()); while a file is processed, the counts of matching lines and files
// shown so far follow its "Processing" text, brought up to date with each batch. Other texts of
// the run are shown as they come (the note, once set, after them and a period).
//
// The run's question whether to skip a file it cannot open (OK or Cancel) gets a third answer,
// "Skip all" (ui::MB_OKSKIPALLCANCEL), which skips this file and every later one without asking
// again; Cancel halts the search as Stop does (the run then ends with its halted text).
//
// Test seam: a window whose procedure answers app::kBatchHoldMessage with N holds the run before
// its N-th result item (the item with id N) until release().
class ResultsFeed final : public search::SearchSink {
 public:
  using ItemId = std::uintptr_t;  // the feed's handle of an item it was asked to add; 0: none

  // `note` (may be null) is the window's altered note; `stop` (may be null) the run's stop token,
  // which Cancel in the skip question sets to Stop.
  ResultsFeed(ui::Window* window, ui::Tree* tree, ui::StaticText* status, ui::ProgressBar* progress,
              const std::atomic<const char*>* note = nullptr, search::StopToken* stop = nullptr);
  // Drops what was not shown and ends the courier. GUI side, once the run's thread has ended
  // and the window is marked abandoned (or everything was shown: finish()).
  ~ResultsFeed() override;
  ResultsFeed(const ResultsFeed&) = delete;
  ResultsFeed& operator=(const ResultsFeed&) = delete;

  // ---- worker side ----
  // A file becomes a root item (the printer's text, the file's number as its data), each match a
  // line item under it (LineItemData of its number and of whether the modify dialog may edit it;
  // 0 for an offset), and the file's end the file item's final text. False once the feed is
  // abandoned.
  bool fileFound(std::string_view path) override;
  bool lineMatched(int32_t number, std::string_view text) override;
  bool offsetMatched(uint64_t offset) override;
  bool fileEnded(std::string_view path, int32_t count, search::MatchUnit unit) override;
  void setCaption(std::string_view text) override;
  void setStatusText(std::string_view text) override;
  void setProgressRange(int low, int high) override;
  void setProgressPosition(int position) override;
  void stepProgress(int delta) override;
  int messageBox(std::string_view text, std::string_view caption, uint32_t style) override;
  void focusTree() override;
  const char* statusNote() override;
  // Hands over whatever waits and returns once all of it has been shown (or dropped by a window
  // going away); the run's thread calls it once the run has ended.
  void finish();

  // ---- GUI side ----
  // Carries the batch being handed over out on the controls (called by the window on
  // kFeedMessage while the courier waits).
  void deliver() { batcher_.deliver(); }
  // From now on the worker's calls return at once and addItem() answers kNoItem; a worker
  // waiting for room, and the courier, wake up.
  void abandon() { batcher_.abandon(); }
  bool abandoned() const { return batcher_.abandoned(); }
  // The tree item of a file item's id the feed gave out (kNoItem when unknown). GUI side.
  ui::TreeItem treeItem(ItemId item) const;
  // A file the feed put into the tree: its path, whether its search has ended, its count as the
  // run gave it and how many of its line items the user deleted.
  struct File {
    std::string path;
    bool ended = false;
    int32_t count = 0;
    int32_t deleted = 0;
  };
  // The file of a file item's data (null for any other value). GUI side.
  const File* file(int64_t data) const;
  // A line item of the file item `fileItem` was deleted: once its file's search has ended, the
  // file item's count says how many are left (and so does the count the run gives at its end).
  // GUI side.
  void lineDeleted(ui::TreeItem fileItem);
  // Shows the status text again with the window's note as it is now. GUI side.
  void showStatus();
  // The text the feed gives the run as its note: the place where the window's note goes.
  static constexpr const char* kNoteMark = "\x1f";

  static constexpr std::chrono::milliseconds kSlice{20};
  static constexpr std::size_t kMaxWaiting = 16384;                // events
  static constexpr std::size_t kMaxWaitingText = 4 * 1024 * 1024;  // bytes of their texts
  // A file's lines go to the tree in runs of at most this many (made on several threads).
  static constexpr std::size_t kRunLines = 1024;

  // ---- Test seam ----
  // Waits until the run waits before its held item (or the feed is abandoned); lets it go on.
  void waitUntilHeld() { batcher_.waitUntilHeld(); }
  void release() { batcher_.release(); }

 private:
  enum class Kind : uint8_t {
    AddRoot,
    AddChildren,
    SetText,
    Caption,
    Status,
    Range,
    Position,
    Step,
    Focus
  };
  struct Event {
    Kind kind = Kind::Focus;
    ItemId item = 0;      // AddRoot, SetText: the feed's id of the item
    ItemId parent = 0;    // AddChildren
    int a = 0, b = 0;     // Range (low, high), Position, Step; SetText: the count and its unit
    uint32_t offset = 0;  // the event's text in its batch's text; AddChildren: its children
    uint32_t length = 0;
  };
  // Events and, one after the other, all their texts; the line items that follow one another
  // under one file wait as one block (AddChildren), which the tree takes as it is: a line costs
  // no allocation and no call of its own.
  struct Batch {
    std::vector<Event> events;
    std::string text;
    // By AddChildren's offset: the lines as the worker copied them, and their items, made by the
    // courier (prepare()).
    std::vector<ReportedLines> lines;
    std::vector<ui::ChildTexts> children;
    std::size_t lineCount = 0, lineText = 0;
    // The event's text; none for a block of line items, whose offset counts blocks, not bytes.
    std::string_view textOf(const Event& e) const {
      if (e.kind == Kind::AddChildren) return {};
      return std::string_view(text).substr(e.offset, e.length);
    }
    bool empty() const { return events.empty(); }
    bool full() const {
      return events.size() + lineCount >= kMaxWaiting || text.size() + lineText >= kMaxWaitingText;
    }
    void clear() {
      events.clear();
      text.clear();
      lines.clear();
      children.clear();
      lineCount = lineText = 0;
    }
  };

  static Event MakeEvent(Kind kind, ItemId item = 0, ItemId parent = 0);
  void queue(Event event, std::string_view text = {});
  // A line (its number and text) or an offset of the file being reported.
  void queueChild(int64_t value, std::string_view text, bool offset);
  void prepare(Batch& batch);              // the courier's side
  void show(Batch& batch);                 // GUI side
  void takeStatus(std::string_view text);  // GUI side
  std::string statusText() const;          // GUI side

  ui::Window* window_;
  ui::Tree* tree_;
  ui::StaticText* status_;
  ui::ProgressBar* progress_;
  // Worker side only.
  ItemId nextId_ = 1;
  ItemId file_ = 0;  // the item of the file being reported
  search::ItemTexts texts_;
  const std::atomic<const char*>* note_;
  search::StopToken* stop_;
  bool skipAll_ = false;  // worker side: "Skip all" was answered
  ItemMaker maker_;       // the courier's side only
  // GUI side only: the tree item of each file item by the feed's id, and the files put into the
  // tree (a file item's data is its index here plus one).
  std::unordered_map<ItemId, ui::TreeItem> items_;
  std::vector<File> files_;
  search::MatchUnit unit_ = search::MatchUnit::kLines;  // of the files' counts
  search::ItemTexts fileTexts_;
  // The run's last status text, split at its note mark (`marked`), and whether it is a
  // "Processing" text; the matching lines and files shown so far.
  std::string statusHead_, statusTail_;
  bool statusMarked_ = false, processing_ = false;
  int64_t shownLines_ = 0, shownFiles_ = 0;
  // Last: it ends its courier before the members that deliveries use go.
  app::WindowBatcher<Batch> batcher_;
};

}  // namespace lyr::results
