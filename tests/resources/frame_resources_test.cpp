// The frame's resources hang together: images are whole, every toolbar button names an image and
// a label that exist, every accelerator and button names a menu command, and templates are found
// by name without regard to case.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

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

// The menu, the accelerators and the toolbar keep their command numbers, written here as numbers
// since the resources and the frame share named constants (app/commands.h).
TEST(FrameResources, MenuAcceleratorsAndToolbarKeepTheirCommands) {
  std::vector<std::vector<int>> menu;
  for (const ui::MenuPopup& popup : MasterMenu().popups) {
    menu.emplace_back();
    for (const ui::MenuItem& item : popup.items) menu.back().push_back(item.command);
  }
  EXPECT_EQ(menu, (std::vector<std::vector<int>>{{11, 15, 12, 13, 14, 16, 0, 19},
                                                 {41, 42, 43},
                                                 {21, 22, 23, 26, 0, 24, 25, 0},
                                                 {102, 0, 101}}));
  std::vector<std::string> keys;
  for (const ui::Accelerator& a : ShellAccelerators().entries)
    keys.push_back(std::string(a.flags & ui::FALT ? "Alt+" : "Ctrl+") + static_cast<char>(a.key) +
                   " " + std::to_string(a.command));
  EXPECT_EQ(keys, (std::vector<std::string>{"Ctrl+F 11", "Ctrl+R 15", "Alt+X 19", "Ctrl+U 12",
                                            "Ctrl+S 14", "Ctrl+E 13"}));
  std::vector<int> buttons;
  for (const ui::ToolbarButton& b : FrameToolbar().buttons) buttons.push_back(b.command);
  EXPECT_EQ(buttons, (std::vector<int>{0, 11, 15, 0, 12, 14, 13, 0, 25, 24, 0, 100}));
}

TEST(FrameResources, DialogsAreFoundWithoutRegardToCase) {
  EXPECT_EQ(FindDialog("dlgGenOpt"), FindDialog("DLGGENOPT"));
  ASSERT_NE(FindDialog("dlgabout"), nullptr);
  EXPECT_STREQ(FindDialog("dlgabout")->name, "dlgAbout");
  EXPECT_EQ(FindDialog("dlgNone"), nullptr);
}

}  // namespace
}  // namespace lyr::res
