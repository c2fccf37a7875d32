// The frame's resources hang together: images are whole, every toolbar button names an image and
// a label that exist, every accelerator and button names a menu command, and templates are found
// by name without regard to case.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "resources/registry.h"

namespace lyr::res {
namespace {

TEST(FrameResources, TheButtonImageStripIsWhole) {
  const ui::Image& strip = ButtonBitmap();
  EXPECT_EQ(strip.width, 48);
  EXPECT_EQ(strip.height, 16);
  ASSERT_EQ(strip.rows.size(), 16u);
  EXPECT_LE(strip.palette.size(), 16u);
  for (const char* row : strip.rows) {
    ASSERT_EQ(std::strlen(row), 48u) << row;
    for (const char* c = row; *c; ++c) {
      const int index = (*c >= '0' && *c <= '9') ? *c - '0' : (*c >= 'a' ? *c - 'a' + 10 : -1);
      EXPECT_TRUE(*c == ' ' || (index >= 0 && index < static_cast<int>(strip.palette.size())))
          << "pixel '" << *c << "' in " << row;
    }
  }
}

TEST(FrameResources, ToolbarAcceleratorsAndMenuAgree) {
  std::set<int> menuCommands;
  for (const auto& popup : MasterMenu().popups)
    for (const auto& item : popup.items)
      if (!(item.flags & ui::MF_SEPARATOR)) menuCommands.insert(item.command);
  const ui::ToolbarTemplate& bar = FrameToolbar();
  int ownImages = 0;
  for (const ui::Image* strip : bar.images) ownImages += strip->width / bar.imageSize;
  EXPECT_EQ(ownImages, 3);
  std::vector<std::string> labels;
  for (const auto& b : bar.buttons) {
    if (b.image < 0) continue;
    EXPECT_LT(b.image, ui::kStandardImageCount + ownImages);
    ASSERT_GE(b.label, 0);
    ASSERT_LT(b.label, static_cast<int>(bar.labels.size()));
    labels.push_back(bar.labels[static_cast<size_t>(b.label)]);
    // Stop has no menu item; every other button repeats one.
    if (b.command != 100) {
      EXPECT_TRUE(menuCommands.count(b.command)) << b.command;
    }
    EXPECT_EQ(b.enabled, b.command != 12);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"search", "replace", "update", "to file", "edit",
                                              "PrevS", "NextS", "Stop"}));
  for (const auto& a : ShellAccelerators().entries)
    EXPECT_TRUE(menuCommands.count(a.command)) << a.command;
}

TEST(FrameResources, DialogsAreFoundWithoutRegardToCase) {
  EXPECT_EQ(FindDialog("dlgGenOpt"), FindDialog("DLGGENOPT"));
  ASSERT_NE(FindDialog("dlgabout"), nullptr);
  EXPECT_STREQ(FindDialog("dlgabout")->name, "dlgAbout");
  EXPECT_EQ(FindDialog("dlgNone"), nullptr);
}

}  // namespace
}  // namespace lyr::res
