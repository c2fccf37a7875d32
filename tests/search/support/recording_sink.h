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
// "text 1 path, 2 ligne(s)." (the file's end). The run's other events are written as the
// controls of a results window take them, with the texts the printer forms for them and `note`
// (the window adds its counts so far to a "Processing" text): "caption SEARCH ..." (the run's
// start), "range 0..5000" and "status Building matching files list" (the list's start), "range
// 0..N" (N files listed), "status Processing: ..." and "pos N" (the N-th file started), at the
// end "status End of search ..." (or the text of how else it ended) and "focus", nothing when
// abandoned. A file that cannot be opened is "failed PATH: reason" and, as the failure policy
// answers `answer`, "ask PATH"; a directory "failed PATH: reason" too, a path too long
// "too long PATH", a link not followed out of the tree "link skipped PATH". Each end is also kept
// in `ends`, and the walk's entries are counted in `steps`.
class RecordingSink : public SearchSink, public FailurePolicy {
 public:
  void runStarted(const SearchQuery& q) override {
    query_ = q;
    char header[kTextBufferSize];
    log("caption " + std::string(FormatSearchHeader(q, header, sizeof header)));
  }
  void listStarted() override {
    log("range 0..5000");
    setStatus(kListingText);
  }
  void directoryEntries(int32_t count) override { steps += count; }
  void filesListed(int32_t count, bool complete) override {
    log("range 0.." + std::to_string(count));
    if (complete) ++completeLists;
  }
  void fileStarted(std::string_view path, int32_t started) override {
    char text[kTextBufferSize];
    setStatus(FormatProcessingText(path, note, text, sizeof text));
    log("pos " + std::to_string(started));
  }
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
  void fileFailed(std::string_view path, std::error_code reason) override {
    log("failed " + std::string(path) + ": " + reason.message());
  }
  void directoryFailed(std::string_view path, std::error_code reason) override {
    log("failed " + std::string(path) + ": " + reason.message());
  }
  void pathTooLong(std::string_view directory, std::string_view name) override {
    log("too long " + std::string(directory) + std::string(name));
  }
  void runEnded(RunEnd end, const SearchCounts& counts) override {
    ends.push_back(end);
    if (end == RunEnd::kAbandoned) return;
    char text[kTextBufferSize];
    setStatus(FormatRunEndText(query_, end, counts, note, text, sizeof text));
    log("focus");
  }
  FailureAnswer unopened(std::string_view path, std::error_code) override {
    log("ask " + std::string(path));
    return answer;
  }
  void linkSkipped(std::string_view path) override { log("link skipped " + std::string(path)); }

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
  std::string status;  // the last status text
  bool recordStatus = true;
  FailureAnswer answer = FailureAnswer::kSkip;
  int steps = 0;
  int completeLists = 0;  // filesListed() calls with `complete`
  std::vector<RunEnd> ends;
  int refuseAfter = -1;   // say stop once this many items were added
  const char* note = "";  // the window's note, in the texts

 protected:
  void log(std::string line) { events.push_back(std::move(line)); }
  virtual void setStatus(std::string_view text) {
    status = std::string(text);
    if (recordStatus) log("status " + status);
  }

 private:
  bool refused() const { return refuseAfter >= 0 && added_ >= refuseAfter; }
  bool child(std::string_view text) {
    if (refused()) return false;
    ++added_;
    log("add " + std::to_string(added_) + " <" + std::to_string(file_) + "> " + std::string(text));
    return true;
  }
  SearchQuery query_;
  ItemTexts texts_;
  int added_ = 0;
  int file_ = 0;
};

}  // namespace lyr::search::testing
