// The four history lists of recently used texts, kept in the history file "lyrgrep.his".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace lyr::platform {
class Profile;
}
namespace lyr::ui {
class Dialog;
}

namespace lyr::app {

inline constexpr const char* kHistoryFileName = "lyrgrep.his";
inline constexpr const char* kDirHistorySection = "Dir history";
inline constexpr const char* kMaskHistorySection = "Mask history";
inline constexpr const char* kWord1HistorySection = "Word 1 history";
inline constexpr const char* kWord2HistorySection = "Word 2 history";

inline constexpr uint16_t kHistoryCapacity = 10;
// Longest text a slot holds; longer texts are cut, when added and when loaded.
inline constexpr size_t kHistoryTextMax = 127;

// A ring of recently used texts. The entries are the slots from slot 0 up to the first empty
// one, offered in slot order (the order of insertion until the ring wraps). Once every slot is in
// use, each new text overwrites the slot at the insertion position.
struct HistoryList {
  uint16_t capacity = kHistoryCapacity;
  uint16_t insertion = 0;  // the slot the next new text goes into, 0 to capacity − 1
  std::array<std::string, kHistoryCapacity> texts{};  // the slots
  // A list of directories: texts are compared with their final separators removed.
  bool directories = false;

  // The number of entries: slots before the first empty one.
  int count() const;
};

// The program's four lists: directories, file masks, word 1, word 2. Main thread only.
struct Histories {
  HistoryList dir{.directories = true};
  HistoryList mask;
  HistoryList word1;
  HistoryList word2;
};

// Fills `list` from `section` of the history file: the file is looked up by its bare name along
// the search path (program directory, current directory, PATH); a name holding a separator is
// taken as the path. Keys "string0", "string1", ... are read until the first absent or empty one;
// the list is cleared first, and stays empty when the file is not found. With every slot loaded
// the insertion position is 0, else the first empty slot.
void LoadHistory(HistoryList& list, const char* fileName, const char* section);

// Writes the entries of `list` as keys "string0", "string1", ... of `section` into the history
// file, which lives beside the running program's own file (a name holding a separator is taken
// as the path). Keys of slots that are not written keep what the file held. Nothing is saved when
// the program's directory cannot be told; a refused write is not reported.
void SaveHistory(const HistoryList& list, const char* fileName, const char* section);

// Sets the keys SaveHistory writes into a profile in memory.
void StoreHistory(const HistoryList& list, platform::Profile& profile, const char* section);

// Adds `text` (cut to kHistoryTextMax) at the insertion position and advances it, wrapping to 0;
// nothing changes when a slot already holds the same text (compared exactly, with case; in a list
// of directories with the final separators removed, so "/usr" and "/usr/" are one entry, the one
// added first) or when the text is empty.
void AddHistory(HistoryList& list, const char* text);

// Appends the entries to the combo box `control` of `dialog` in slot order; returns how many.
int FillHistoryCombo(const HistoryList& list, ui::Dialog* dialog, int control);

// The four lists in the frame's order (directory, mask, word 1, word 2).
void LoadHistories(Histories& histories, const char* fileName = kHistoryFileName);
void SaveHistories(const Histories& histories, const char* fileName = kHistoryFileName);

}  // namespace lyr::app
