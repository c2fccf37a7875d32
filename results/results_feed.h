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

namespace lyr::ui {
class Window;
}

namespace lyr::results {

// The window message by which the courier hands a batch over: MdiChildProc answers it by calling
// ResultsFeed::deliver() on the GUI thread.
constexpr uint32_t kFeedMessage = app::kBatchMessage;

// The feed forms every text the window shows of the run from the run's events, with the printer
// (search/printer.h): the header as the caption, the status texts ("Building matching files
// list", "Processing: ...", the end texts), the progress range and position, the items, the focus
// on the tree at the end. Only the moments at which the window shows them are gathered
// (app::WindowBatcher): a batch goes over when a time slice has passed since the last one, when
// many events wait, with a new status text while the GUI thread keeps up, before a message box,
// and at the end of the run (finish()). The run goes on searching while the GUI thread shows the
// previous batch; it waits only when two full batches already wait.
//
// The status text: the window's altered note stands before the final period of the
// "Processing" and end texts, also when the user deletes a result after the text came
// (showStatus()); while a file is processed, the counts of matching lines and files shown so far
// follow its "Processing" text, brought up to date with each batch. After the run's other texts
// the note, once set, follows with a period.
//
// As the run's failure policy the feed asks whether to skip a file that cannot be opened, with
// three answers (ui::MB_OKSKIPALLCANCEL): OK skips it, "Skip all" skips it and every later one
// without asking again, Cancel halts the search as Stop does. A subdirectory whose path is too
// long is told in a box of its own ("file name too long"), and so is a file that could not be read
// to its end. Of a line, the feed keeps what its item can show.
//
// Test seam: a window whose procedure answers app::kBatchHoldMessage with N holds the run before
// its N-th result item (the item with id N) until release().
class ResultsFeed final : public search::SearchSink, public search::FailurePolicy {
 public:
  using ItemId = std::uintptr_t;  // the feed's handle of an item it was asked to add; 0: none

  // `note` (may be null) is the window's altered note.
  ResultsFeed(ui::Window* window, ui::Tree* tree, ui::StaticText* status, ui::ProgressBar* progress,
              const std::atomic<const char*>* note = nullptr);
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
  void runStarted(const search::SearchQuery& query) override;
  void listStarted() override;
  void directoryEntries(int32_t count) override;
  void filesListed(int32_t count, bool complete) override;
  void fileStarted(std::string_view path, int32_t started) override;
  void pathTooLong(std::string_view directory, std::string_view name) override;
  // A file that could not be read to its end is told in a box of its own (search::
  // FormatReadFailedText).
  void fileReadFailed(std::string_view path, std::error_code reason) override;
  // The end text and the focus on the tree (none when abandoned); a run searched to its end
  // leaves the progress bar full.
  void runEnded(search::RunEnd end, const search::SearchCounts& counts) override;
  // Asks the user (see above); kStop when the feed is abandoned.
  search::FailureAnswer unopened(std::string_view path, std::error_code reason) override;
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
    Status,      // a status text as it is
    Processing,  // the "Processing" text of the file whose path is the event's text
    End,         // the end text of a run searched to its end
    Halted,      // the end text of a halted run
    Range,
    Position,
    Step,
    Focus
  };
  struct Event {
    Kind kind = Kind::Focus;
    ItemId item = 0;    // AddRoot, SetText: the feed's id of the item
    ItemId parent = 0;  // AddChildren
    // Range (low, high), Position, Step; SetText: the count and its unit; End, Halted: the
    // matches, the files with matches, the listed files and the links not followed.
    int a = 0, b = 0, c = 0, d = 0;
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
  void queueStatus(Kind kind, std::string_view text);
  // A question, once everything reported before it is shown; `fallback` once abandoned.
  int ask(int fallback, std::string_view text, std::string_view caption, uint32_t style);
  void prepare(Batch& batch);                              // the courier's side
  void show(Batch& batch);                                 // GUI side
  void takeStatus(const Event& e, std::string_view text);  // GUI side
  std::string statusText() const;                          // GUI side

  ui::Window* window_;
  ui::Tree* tree_;
  ui::StaticText* status_;
  ui::ProgressBar* progress_;
  // Worker side only.
  ItemId nextId_ = 1;
  ItemId file_ = 0;  // the item of the file being reported
  search::ItemTexts texts_;
  const std::atomic<const char*>* note_;
  // Set by runStarted(), before the events that use it; read on the GUI side for the end text.
  search::SearchQuery query_;
  ItemMaker maker_;  // the courier's side only
  // GUI side only: the tree item of each file item by the feed's id, and the files put into the
  // tree (a file item's data is its index here plus one).
  std::unordered_map<ItemId, ui::TreeItem> items_;
  std::vector<File> files_;
  search::MatchUnit unit_ = search::MatchUnit::kLines;  // of the files' counts
  search::ItemTexts fileTexts_;
  // The run's last status: its kind (Status, Processing, End or Halted), its text (a Processing
  // text's path) and an end text's counts; the matching lines and files shown so far.
  Kind statusKind_ = Kind::Status;
  std::string statusBody_;
  search::SearchCounts endCounts_;
  int64_t shownLines_ = 0, shownFiles_ = 0;
  // Last: it ends its courier before the members that deliveries use go.
  app::WindowBatcher<Batch> batcher_;
};

}  // namespace lyr::results
