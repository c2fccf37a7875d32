// Test helper: a sink that records every event as a line of text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "search/search_sink.h"

namespace lyr::search::testing {

// Items get handles 1, 2, ... in order; events read e.g. "add 1 <0> path", "text 1 path, 2 ...".
class RecordingSink : public SearchSink {
 public:
  ItemId addItem(ItemId parent, std::string_view text, bool hasChildren) override {
    if (refuseAfter >= 0 && added_ >= refuseAfter) return kNoItem;
    ++added_;
    log("add " + std::to_string(added_) + " <" + std::to_string(parent) + ">" +
        (hasChildren ? "+ " : " ") + std::string(text));
    return static_cast<ItemId>(added_);
  }
  void setItemText(ItemId item, std::string_view text) override {
    log("text " + std::to_string(item) + " " + std::string(text));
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
  int refuseAfter = -1;  // refuse items once this many were added

 private:
  void log(std::string line) { events.push_back(std::move(line)); }
  int added_ = 0;
};

}  // namespace lyr::search::testing
