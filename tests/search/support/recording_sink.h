// Test helper: a sink that records every event as a line of text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "search/printer.h"
#include "search/search_sink.h"

namespace lyr::search::testing {

// Results read as the items a tree gets, numbered 1, 2, ... in order, with the printer's texts:
// "add 1 <0>+ path" (a file), "add 2 <1> ligne    3: text" (a line or an offset under item 1),
// "text 1 path, 2 ligne(s)." (the file's end); the other events e.g. "status ...", "range 0..2".
class RecordingSink : public SearchSink {
 public:
  bool fileFound(std::string_view path) override {
    if (refused()) return false;
    file_ = ++added_;
    log("add " + std::to_string(added_) + " <0>+ " + std::string(ItemTexts::file(path)));
    return true;
  }
  bool lineMatched(int32_t number, std::string_view text) override {
    return child(texts_.line(number, text));
  }
  bool offsetMatched(uint64_t offset) override { return child(texts_.offset(offset)); }
  bool fileEnded(std::string_view path, int32_t count, MatchUnit unit) override {
    log("text " + std::to_string(file_) + " " + std::string(texts_.fileEnd(path, count, unit)));
    return true;
  }
  void setCaption(std::string_view text) override { log("caption " + std::string(text)); }
  void setStatusText(std::string_view text) override {
    status = std::string(text);
    if (recordStatus) log("status " + status);
  }
  void setProgressRange(int low, int high) override {
    log("range " + std::to_string(low) + ".." + std::to_string(high));
  }
  void setProgressPosition(int position) override { log("pos " + std::to_string(position)); }
  void stepProgress(int delta) override { steps += delta; }
  int messageBox(std::string_view text, std::string_view caption, uint32_t style) override {
    log("box " + std::string(caption) + " " + std::to_string(style) + " " + std::string(text));
    return answer;
  }
  void focusTree() override { log("focus"); }
  void linkSkipped(std::string_view path) override { log("link skipped " + std::string(path)); }
  const char* statusNote() override { return note; }

  std::string text() const {
    std::string all;
    for (const std::string& line : events) all += line + "\n";
    return all;
  }
  // Only the item events (add, text), one per line.
  std::string items() const {
    std::string all;
    for (const std::string& line : events)
      if (line.rfind("add ", 0) == 0 || line.rfind("text ", 0) == 0) all += line + "\n";
    return all;
  }

  std::vector<std::string> events;
  std::string status;
  bool recordStatus = true;
  int answer = kIdOk;
  int steps = 0;
  int refuseAfter = -1;   // say stop once this many items were added
  const char* note = "";  // what statusNote() gives

 private:
  bool refused() const { return refuseAfter >= 0 && added_ >= refuseAfter; }
  bool child(std::string_view text) {
    if (refused()) return false;
    ++added_;
    log("add " + std::to_string(added_) + " <" + std::to_string(file_) + "> " + std::string(text));
    return true;
  }
  void log(std::string line) { events.push_back(std::move(line)); }
  ItemTexts texts_;
  int added_ = 0;
  int file_ = 0;
};

}  // namespace lyr::search::testing
