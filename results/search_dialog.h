// The search configuration dialog "dlgConfig": a new search, or the defaults of a search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "lyrkit/lyrkit.h"
#include "resources/dialog_controls.h"
#include "search/search_query.h"

namespace lyr::app {
struct Program;
}
namespace lyr::ui {
class Dialog;
class Window;
}  // namespace lyr::ui

namespace lyr::search {

// The controls of "dlgConfig", by name.
using enum res::SearchDialogControl;

// Parameters of the dialog (bits).
enum SearchDialogMode : intptr_t {
  kNewSearch = 0x1,      // caption "Config new search", buttons Search and Default
  kGrepDefaults = 0x2,   // caption "Set default param", button Set default
  kDefaultValues = 0x4,  // the Default button: the fields take the default-search values
};

// The check boxes of the options, in table order; "Whole word" stands for two bits.
extern const TabButton SearchOptionTable[];
// Radio button and link value, in table order, ended by a pair of zeros.
struct LinkButton {
  int control;
  uint8_t link;
};
extern const LinkButton LinkButtonTable[];
// The controls that make no sense in binary mode.
extern const int BinaryLockedControls[5];

// One set of saved search values ("last search" or "default search"): texts of `textSize`
// bytes, NUL included.
struct SearchFields {
  char* dir = nullptr;
  char* mask = nullptr;
  char* word1 = nullptr;
  char* word2 = nullptr;
  int32_t* option = nullptr;
  int32_t* wordLink = nullptr;
  std::size_t textSize = 0;
};

// What the dialog uses of the program around it, kept in the program the dialog's adapter
// serves: set once at start-up (RegisterResultsKind), a test sets its own. Every function may be
// empty (then it does nothing, or opens no window).
struct SearchDialogHost {
  SearchFields last;                         // "last search"
  SearchFields defaults;                     // "default search"
  std::function<const char*()> excludeMask;  // the general option "ExMask"
  // Appends the history entries to the combo boxes kCtlDir, kCtlMask, kCtlWord1, kCtlWord2.
  std::function<void(ui::Dialog*)> fillHistories;
  // Adds the four texts to "Dir history", "Mask history", "Word 1 history", "Word 2 history".
  std::function<void(const char* dir, const char* mask, const char* word1, const char* word2)>
      addHistories;
  // Opens a results window ("MdiGrep") that runs `query`; false when the window could not be
  // made.
  std::function<bool(const SearchQuery& query)> openResults;
};
void SetSearchDialogHost(app::Program& program, SearchDialogHost host);

// Words longer than this cannot be typed into the word combo boxes.
constexpr int kWordTextLimit = static_cast<int>(kMaxWordLength);

// The dialog procedure of "dlgConfig" (WM_INITDIALOG with a SearchDialogMode, WM_COMMAND).
intptr_t DlgConfigProc(ui::Dialog* dialog, uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace lyr::search
