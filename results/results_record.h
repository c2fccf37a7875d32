// The record of one results window: its query, its run's thread and stop token, its controls
// and what the user changed.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "search/search_query.h"
#include "search/stop_token.h"

namespace lyr::ui {
class Window;
class Tree;
class StaticText;
class ProgressBar;
}  // namespace lyr::ui

namespace lyr::results {

class ResultsFeed;

// The note the window puts into the run's status texts once the user deleted a result.
constexpr const char* kResultsAlteredNote = ", results altered";

// Made by the window when it is created, released when it closes (after the run's thread has
// ended). Everything but `stop` and `alteredNote` is used on the GUI thread only.
struct ResultsRecord {
  search::SearchQuery query;
  search::StopToken stop;
  std::thread thread;
  ui::Window* window = nullptr;
  ui::Tree* tree = nullptr;
  ui::StaticText* status = nullptr;
  ui::ProgressBar* progress = nullptr;
  ResultsFeed* feed = nullptr;  // the run's sink, owned by the record
  uint16_t modifiedCount = 0;   // edited lines not written yet
  bool runEnded = false;        // the window ended the run and joined its worker (it is closing)
  std::atomic<const char*> alteredNote{""};  // "" or kResultsAlteredNote; read by the run
};

}  // namespace lyr::results
