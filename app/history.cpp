// The four history lists: loading, saving, adding and offering their texts.
#include "app/history.h"

#include <algorithm>
#include <string_view>

#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/ui/dialog.h"

namespace lyr::app {

namespace {

// Keeps recently used texts in fixed rings of slots and moves them between memory, a profile file
// and a dialog's combo box. Loading fills the slots from 0 until the first missing text and
// derives the insertion position from how many were read; adding writes at that position and moves
// it on, wrapping at the end. Counting, storing and offering stop at the first empty slot, so the
// slots in use must stay contiguous from slot 0.
std::string SlotKey(size_t slot) { return "string" + std::to_string(slot); }

bool HasSeparator(std::string_view name) {
  return name.find(platform::kSeparator) != std::string_view::npos;
}

// Bounded by the array's size, so a larger configured capacity cannot index past the slots.
size_t Capacity(const HistoryList& list) {
  return std::min<size_t>(list.capacity, list.texts.size());
}

}  // namespace

int HistoryList::count() const {
  int n = 0;
  while (static_cast<size_t>(n) < Capacity(*this) && !texts[n].empty()) ++n;
  return n;
}

void LoadHistory(HistoryList& list, const char* fileName, const char* section) {
  list.insertion = 0;
  for (std::string& slot : list.texts) slot.clear();
  if (!fileName || !*fileName || !section) return;
  const std::string path =
      HasSeparator(fileName) ? std::string(fileName) : platform::SearchPath(fileName);
  if (path.empty()) return;
  const platform::Profile profile = platform::Profile::Read(path);
  const size_t capacity = Capacity(list);
  for (size_t n = 0; n < capacity; ++n) {
    std::string text = profile.get(section, SlotKey(n)).value_or("");
    if (text.empty()) break;
    if (text.size() > kHistoryTextMax) text.resize(kHistoryTextMax);
    list.texts[n] = std::move(text);
    list.insertion = static_cast<uint16_t>(n + 1);
  }
  // With 3 texts loaded the position stays 3, the first empty slot; with all 10 loaded it has
  // reached 10 and goes back to 0.
  if (list.insertion >= capacity) list.insertion = 0;
}

void StoreHistory(const HistoryList& list, platform::Profile& profile, const char* section) {
  const int n = list.count();
  for (int i = 0; i < n; ++i) profile.set(section, SlotKey(static_cast<size_t>(i)), list.texts[i]);
}

void SaveHistory(const HistoryList& list, const char* fileName, const char* section) {
  if (!fileName || !*fileName || !section) return;
  std::string path;
  if (HasSeparator(fileName)) {
    path = fileName;
  } else {
    const std::string dir = platform::ProgramDirectory();
    if (dir.empty()) return;
    path = dir + fileName;
  }
  // Starting from the file's present content lets the four lists, saved one after another, share
  // one file without dropping each other's sections.
  platform::Profile profile = platform::Profile::Read(path);
  StoreHistory(list, profile, section);
  profile.write(path);  // a refused write is not reported
}

namespace {

// A directory without its final separators; the root stays "/".
std::string_view WithoutFinalSeparator(std::string_view dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.remove_suffix(1);
  return dir;
}

// Only final separators are ignored, and only in directory lists: "/usr//" equals "/usr", while
// case still counts.
bool SameEntry(const HistoryList& list, std::string_view a, std::string_view b) {
  return list.directories ? WithoutFinalSeparator(a) == WithoutFinalSeparator(b) : a == b;
}

}  // namespace

void AddHistory(HistoryList& list, const char* text) {
  if (!text || !*text) return;
  std::string_view t(text);
  // Cut before the comparison below, so an overlong text matches the slot that already holds its
  // shortened form instead of being added again.
  if (t.size() > kHistoryTextMax) t = t.substr(0, kHistoryTextMax);
  const size_t capacity = Capacity(list);
  if (capacity == 0) return;
  // A duplicate ends the call with slots and insertion position untouched; a repeated text is not
  // moved forward.
  for (size_t i = 0; i < capacity; ++i)
    if (!list.texts[i].empty() && SameEntry(list, list.texts[i], t)) return;
  if (list.insertion >= capacity) list.insertion = 0;
  list.texts[list.insertion].assign(t);
  list.insertion = static_cast<uint16_t>((list.insertion + 1) % capacity);
}

int FillHistoryCombo(const HistoryList& list, ui::Dialog* dialog, int control) {
  if (!dialog) return 0;
  const int n = list.count();
  for (int i = 0; i < n; ++i) dialog->addItem(control, list.texts[i]);
  return n;
}

void LoadHistories(Histories& histories, const char* fileName) {
  LoadHistory(histories.dir, fileName, kDirHistorySection);
  LoadHistory(histories.mask, fileName, kMaskHistorySection);
  LoadHistory(histories.word1, fileName, kWord1HistorySection);
  LoadHistory(histories.word2, fileName, kWord2HistorySection);
}

void SaveHistories(const Histories& histories, const char* fileName) {
  SaveHistory(histories.dir, fileName, kDirHistorySection);
  SaveHistory(histories.mask, fileName, kMaskHistorySection);
  SaveHistory(histories.word1, fileName, kWord1HistorySection);
  SaveHistory(histories.word2, fileName, kWord2HistorySection);
}

}  // namespace lyr::app
