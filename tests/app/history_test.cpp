// The history lists: loading, the ring, duplicates, saving, and filling a combo box.
#include "app/history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_dialog.h"
#include "support/temp_dir.h"

namespace lyr::app {
namespace {

using lyr::testing::CurrentTempDir;
using lyr::testing::ReadFile;

// Only the first count() slots are copied, so text lying beyond the first empty slot never reaches
// a comparison made through this helper.
std::vector<std::string> Entries(const HistoryList& list) {
  return std::vector<std::string>(list.texts.begin(), list.texts.begin() + list.count());
}

// Builds a file whose section name differs in case from the "[Dir history]" used elsewhere, behind
// a section with a string0 of its own. A load passes only if it finds the section whatever its
// case and ignores keys outside it. Keys({0, 1}) gives string0=t0 and string1=t1.
std::string Keys(std::initializer_list<int> slots) {
  std::string text = "[Other]\nstring0=elsewhere\n[dir HISTORY]\n";
  for (int n : slots) text += "string" + std::to_string(n) + "=t" + std::to_string(n) + "\n";
  return text;
}

// Each row loads a file, adds texts and checks both the slots and the insertion point, since a
// full ring has ten entries wherever its next write goes. Twelve texts from "a" to "l" fill slots
// 0 to 9, then "k" and "l" take slots 0 and 1, which leaves insertion at 2.
TEST(History, LoadAndAddTable) {
  struct Case {
    const char* name;
    std::string file;  // empty: no file
    std::vector<const char*> added;
    std::vector<std::string> entries;
    uint16_t insertion;
  };
  // Longer than kHistoryTextMax. If the second add compared the uncut text with the cut entry, it
  // would find no match and leave two entries.
  const std::string tooLong(200, 'L');
  const Case cases[] = {
      {"no file", "", {}, {}, 0},
      {"ten keys load whole, the first new text replaces slot 0",
       Keys({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
       {"new"},
       {"new", "t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9"},
       1},
      {"a gap at slot 2 ends the list", Keys({0, 1, 3}), {}, {"t0", "t1"}, 2},
      {"an empty value ends the list",
       "[Dir history]\nstring0=a\nstring1=\nstring2=c\n",
       {},
       {"a"},
       1},
      {"same text with the same case is not added again",
       Keys({0, 1}),
       {"t0", "t1"},
       {"t0", "t1"},
       2},
      {"same text in another case is a new entry", Keys({0}), {"T0"}, {"t0", "T0"}, 2},
      {"an empty text is never added", Keys({0}), {""}, {"t0"}, 1},
      {"the ring wraps after ten entries",
       "",
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"},
       {"k", "l", "c", "d", "e", "f", "g", "h", "i", "j"},
       2},
      {"a long text is cut, then compared cut",
       "",
       {tooLong.c_str(), tooLong.c_str()},
       {std::string(kHistoryTextMax, 'L')},
       1},
      {"a long value in the file is cut",
       "[Dir history]\nstring0=" + tooLong + "\n",
       {},
       {std::string(kHistoryTextMax, 'L')},
       1},
  };
  for (const Case& c : cases) {
    CurrentTempDir dir;
    const std::string path = dir.path("lyrgrep.his");
    if (!c.file.empty()) dir.write("lyrgrep.his", c.file);
    HistoryList list;
    list.texts[5] = "stale";  // loading starts from an empty list
    LoadHistory(list, path.c_str(), kDirHistorySection);
    for (const char* text : c.added) AddHistory(list, text);
    EXPECT_EQ(Entries(list), c.entries) << c.name;
    EXPECT_EQ(list.insertion, c.insertion) << c.name;
  }
}

// Loading stops at the missing string2, so the list holds t0 and t1 and the new directory goes
// into slot 2. Its key is new to the file and lands at the end of its section, after string3.
TEST(History, SaveWritesEntriesAndKeepsTheRest) {
  CurrentTempDir dir;
  const std::string path = dir.write("lyrgrep.his", Keys({0, 1, 3}));
  HistoryList list;
  LoadHistory(list, path.c_str(), kDirHistorySection);
  AddHistory(list, "/home/me/");
  SaveHistory(list, path.c_str(), kDirHistorySection);
  // A second list saved to the same file must add its own section and leave the first one as it
  // is.
  HistoryList masks;
  AddHistory(masks, "*.c");
  SaveHistory(masks, path.c_str(), kMaskHistorySection);
  // Slot 3's key is never read, and stays until slot 3 is written.
  EXPECT_EQ(ReadFile(path),
            "[Other]\nstring0=elsewhere\n[dir HISTORY]\nstring0=t0\nstring1=t1\nstring3=t3\n"
            "string2=/home/me/\n\n[Mask history]\nstring0=*.c\n");
  // With string2 written the gap is closed, so this load runs on to t3, which the first load did
  // not reach.
  HistoryList back;
  LoadHistory(back, path.c_str(), kDirHistorySection);
  EXPECT_EQ(Entries(back), (std::vector<std::string>{"t0", "t1", "/home/me/", "t3"}));
}

TEST(History, SaveOfAnEmptyListCreatesNoFile) {
  CurrentTempDir dir;
  HistoryList list;
  SaveHistory(list, dir.path("lyrgrep.his").c_str(), kWord1HistorySection);
  EXPECT_EQ(dir.listing(), "");
  // The blanks at both ends must come back, so neither saving nor loading may trim the value.
  AddHistory(list, " padded ");
  SaveHistory(list, dir.path("lyrgrep.his").c_str(), kWord1HistorySection);
  HistoryList back;
  LoadHistory(back, dir.path("lyrgrep.his").c_str(), kWord1HistorySection);
  EXPECT_EQ(Entries(back), std::vector<std::string>{" padded "});
}

// Eleven texts go into ten slots, so "k" replaces "a" in slot 0 and the box shows slot order, not
// age. The item already there keeps index 0, which puts slot n at index n + 1.
TEST(History, FillHistoryComboAppendsInSlotOrder) {
  HistoryList list;
  for (const char* t : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}) AddHistory(list, t);
  headless::HeadlessDialog d({1000});
  d.addItem(1000, "already there");
  // The result counts the texts appended, not the items in the box.
  EXPECT_EQ(FillHistoryCombo(list, &d, 1000), 10);
  ASSERT_EQ(d.itemCount(1000), 11);
  EXPECT_EQ(d.itemText(1000, 1), "k");  // slot 0, overwritten by the eleventh text
  EXPECT_EQ(d.itemText(1000, 10), "j");

  // The slots are set directly, because AddHistory would leave no gap. Filling stops at the empty
  // slot 1.
  HistoryList gap;
  gap.texts[0] = "x";
  gap.texts[2] = "beyond the gap";
  headless::HeadlessDialog e({7});
  EXPECT_EQ(FillHistoryCombo(gap, &e, 7), 1);
  EXPECT_EQ(e.itemCount(7), 1);
}

// Regression: "/usr" and "/usr/" were two entries of the directory history.
TEST(History, DirectoriesAreOneEntryWithOrWithoutTheirFinalSeparator) {
  // The spelling added first is the one that stays: "/usr/" followed by "/usr" leaves "/usr/". The
  // root keeps its only separator, and a difference in case still makes two entries.
  struct Case {
    std::vector<const char*> added;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {{"/usr", "/usr/"}, {"/usr"}},          {{"/usr/", "/usr", "/usr//"}, {"/usr/"}},
      {{"/", "//", "/usr"}, {"/", "/usr"}},   {{"/usr/include", "/usr"}, {"/usr/include", "/usr"}},
      {{"/Usr", "/usr/"}, {"/Usr", "/usr/"}},
  };
  for (const Case& c : cases) {
    // The lists are taken from Histories because the separator rule holds for its dir member and
    // not for its mask member, though both go through AddHistory.
    Histories h;
    for (const char* text : c.added) AddHistory(h.dir, text);
    EXPECT_EQ(Entries(h.dir), c.entries) << c.added.front();
  }
  // The other lists compare exactly.
  Histories h;
  AddHistory(h.mask, "*.c/");
  AddHistory(h.mask, "*.c");
  EXPECT_EQ(h.mask.count(), 2);
}

}  // namespace
}  // namespace lyr::app
