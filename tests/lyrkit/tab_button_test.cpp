// InitTabButton and CheckTabButton on an in-memory dialog.
#include <gtest/gtest.h>

#include <vector>

#include "lyrkit/lyrkit.h"
#include "platform/headless/headless_dialog.h"

namespace {

using lyr::headless::HeadlessDialog;

// The search dialog's shape: a whole-word box standing for two bits, radio buttons of a group.
const TabButton kTable[] = {
    {0x01, 101}, {0x04, 102}, {0x08, 102}, {0x10, 103}, {0x20, 104}, {0, 0},
};
const std::vector<int> kControls = {101, 102, 103, 104};

TEST(TabButton, WordToButtonsAndBack) {
  struct Case {
    uint32_t word;
    std::vector<bool> checked;  // 101..104 after InitTabButton
    uint32_t back;              // CheckTabButton afterwards
  };
  const Case cases[] = {
      {0x00, {false, false, false, false}, 0x00},
      {0x3D, {true, true, true, true}, 0x3D},
      // The box of two bits follows the later record alone, then gives both bits back.
      {0x04, {false, false, false, false}, 0x00},
      {0x08, {false, true, false, false}, 0x0C},
      // Bits no record names are lost; two radio buttons of a group may both be checked.
      {0xFFFF0030, {false, false, true, true}, 0x30},
  };
  for (const Case& c : cases) {
    HeadlessDialog d(kControls);
    for (int id : kControls) d.setChecked(id, true);  // every button is set, not only some
    EXPECT_EQ(InitTabButton(kTable, &d, c.word), c.word);
    for (size_t i = 0; i < kControls.size(); ++i)
      EXPECT_EQ(d.isChecked(kControls[i]), c.checked[i])
          << "word " << c.word << " control " << kControls[i];
    EXPECT_EQ(CheckTabButton(kTable, &d), c.back) << "word " << c.word;
  }
}

TEST(TabButton, EmptyTableChangesNothing) {
  const TabButton empty[] = {{0, 101}, {0x01, 101}};
  HeadlessDialog d(kControls);
  d.setChecked(101, true);
  EXPECT_EQ(InitTabButton(empty, &d, 0), 0u);
  EXPECT_TRUE(d.isChecked(101));
  EXPECT_EQ(CheckTabButton(empty, &d), 0u);
}

}  // namespace
