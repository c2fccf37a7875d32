// The sink of a results window's search: gathers the run's events on the worker and hands them
// to the window's controls in batches, one blocking call to the GUI thread per batch.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/ui/controls.h"
#include "search/printer.h"
#include "search/search_sink.h"

namespace lyr::ui {
class Window;
}

namespace lyr::results {

// The window message by which the worker hands a batch over: MdiChildProc answers it by calling
// ResultsFeed::deliver() on the GUI thread.
constexpr uint32_t kFeedMessage = 0x8001;

// Every text, count and order the user sees is the run's; only the moments at which the window
// shows them are gathered: a batch goes over when a time slice has passed since the last one,
// when many events wait, with a new status text while the GUI thread keeps up, before a message
// box, and at the end of the run (finish()).
// A courier thread of the feed makes the blocking call, so the run goes on searching while the
// GUI thread shows the previous batch; the run waits only when two batches are already waiting.
class ResultsFeed final : public search::SearchSink {
 public:
  using ItemId = std::uintptr_t;  // the feed's handle of an item it was asked to add; 0: none

  // `note` (may be null) is the window's altered note, read by the run through statusNote().
  ResultsFeed(ui::Window* window, ui::Tree* tree, ui::StaticText* status, ui::ProgressBar* progress,
              const std::atomic<const char*>* note = nullptr);
  // Ends the courier (after abandon(), at once). GUI side, once the run's thread has ended.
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
  // Carries the waiting events out on the controls (called by the window on kFeedMessage while
  // the worker waits in flush()).
  void deliver();
  // From now on the worker's calls return at once and addItem() answers kNoItem; a worker
  // waiting for room, and the courier, wake up.
  void abandon();
  bool abandoned() const { return abandoned_.load(); }
  // The tree item of an item id the feed gave out (kNoItem when unknown). GUI side.
  ui::TreeItem treeItem(ItemId item) const;
  // A file the feed put into the tree: its path, and whether its search has ended.
  struct File {
    std::string path;
    bool ended = false;
  };
  // The file of a file item's data (null for any other value). GUI side.
  const File* file(int64_t data) const;

  static constexpr std::chrono::milliseconds kSlice{20};
  static constexpr std::size_t kMaxWaiting = 16384;                // events
  static constexpr std::size_t kMaxWaitingText = 4 * 1024 * 1024;  // bytes of their texts

 private:
  enum class Kind : uint8_t {
    AddRoot,
    AddChild,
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
    ItemId item = 0;      // AddRoot, AddChild, SetText: the feed's id of the item
    ItemId parent = 0;    // AddChild
    int a = 0, b = 0;     // Range (low, high), Position, Step; AddChild: the line number
    uint32_t offset = 0;  // the event's text in its batch's text
    uint32_t length = 0;
  };
  // Events and, one after the other, all their texts: a line costs no allocation of its own.
  struct Batch {
    std::vector<Event> events;
    std::string text;
    std::string_view textOf(const Event& e) const {
      return std::string_view(text).substr(e.offset, e.length);
    }
    bool empty() const { return events.empty(); }
  };

  static Event MakeEvent(Kind kind, ItemId item = 0, ItemId parent = 0);
  void queue(Event event, std::string_view text = {});
  void flush();
  void flushWhenDue(bool readClock = true);
  bool courierIdle();  // nothing handed over is waiting or being shown
  // Waits until every handed batch has been delivered (or the feed is abandoned). Worker side.
  void drain();
  void courier();
  void remember(ItemId id, ui::TreeItem item);  // GUI side

  ui::Window* window_;
  ui::Tree* tree_;
  ui::StaticText* status_;
  ui::ProgressBar* progress_;
  std::atomic<bool> abandoned_{false};
  static constexpr std::size_t kMaxHanded = 2;
  // Worker side only.
  Batch waiting_;
  ItemId nextId_ = 1;
  ItemId file_ = 0;  // the item of the file being reported
  search::ItemTexts texts_;
  const std::atomic<const char*>* note_;
  std::chrono::steady_clock::time_point lastFlush_;
  std::mutex mutex_;  // guards handed_, busy_ and done_; never held across a call to the GUI
  std::condition_variable wake_;
  std::deque<Batch> handed_;  // batches for the courier, oldest first
  bool busy_ = false;         // the courier is handing a batch over
  bool done_ = false;         // the courier is to end once nothing is handed
  std::thread courierThread_;
  // The batch being handed over: the courier's, read by deliver() while the courier waits.
  Batch current_;
  // GUI side only: tree item by the feed's item id (index = id), and the files put into the tree
  // (a file item's data is its index here plus one).
  std::vector<ui::TreeItem> items_;
  std::vector<File> files_;
};

}  // namespace lyr::results
