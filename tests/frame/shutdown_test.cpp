// The shutdown sequence: children closed, histories and settings written, the rectangle stored
// with its clamping, once only.
#include <gtest/gtest.h>

#include "frame/frame.h"
#include "frame/frame_fixture.h"
#include "platform/ini.h"

namespace lyr::frame::testing {
namespace {

TEST_F(FrameTest, ExitWritesEveryKeyOfTheSettingsAndTheHistories) {
  start();
  StandIn results;
  openChild(app::kResultsClass, results);
  app::AddHistory(program_.histories.dir, "/src");
  app::AddHistory(program_.histories.word2, "needle");
  // Alt+X goes through the frame's key handling, so the shortcut is covered together with the
  // shutdown it triggers.
  ASSERT_TRUE(frame_->pressKey(ui::FALT, 'X'));
  EXPECT_TRUE(frame_->mdiClient()->children().empty());
  EXPECT_TRUE(adapter_.hasQuit());

  const platform::Profile ini = platform::Profile::Read(path("Lyrgrep.ini"));
  ASSERT_EQ(ini.source(), platform::Profile::Source::kFile);
  // Both tables end at an entry with a null name. Walking them means a newly added setting is
  // checked here without changing the test.
  for (const SettingsSection* s = program_.settings.table(); s->sectionName; ++s)
    for (const SettingsEntry* e = s->entries; e->keyName; ++e)
      EXPECT_TRUE(ini.get(s->sectionName, e->keyName).has_value())
          << s->sectionName << " / " << e->keyName;
  // Bit 31 alone, the "none" start-up action that a first run sets.
  EXPECT_EQ(ini.get("general options", "gow"), "-2147483648");
  // No font was chosen, so the name is empty and both numbers are zero, in the same form as
  // "Mono,700,-13".
  EXPECT_EQ(ini.get("general options", "GrepFont"), ",0,0");
  // The frame was not moved, so its default rectangle of 10, 10, 620, 460 is what gets stored.
  EXPECT_EQ(ini.get("general options", "LastX"), "10");
  EXPECT_EQ(ini.get("general options", "LastCy"), "460");

  const platform::Profile his = platform::Profile::Read(path("lyrgrep.his"));
  EXPECT_EQ(his.get("Dir history", "string0"), "/src");
  EXPECT_EQ(his.get("Word 2 history", "string0"), "needle");
  EXPECT_FALSE(his.get("Mask history", "string0").has_value());

  // The frame's destruction after the loop does not run the sequence again.
  std::filesystem::remove(path("Lyrgrep.ini"));
  // With the file deleted first, a second run of the sequence would betray itself by writing it
  // again.
  frame_->destroy();
  EXPECT_FALSE(std::filesystem::exists(path("Lyrgrep.ini")));
}

TEST_F(FrameTest, TheCloseBoxRunsTheSameShutdown) {
  start();
  frame_->close();
  EXPECT_TRUE(frame_->isDestroyed());
  EXPECT_TRUE(adapter_.hasQuit());
  EXPECT_TRUE(std::filesystem::exists(path("Lyrgrep.ini")));
}

TEST(FrameRectangle, LeftAndTopClampAtZeroWithTheirFullSize) {
  struct Case {
    ui::Rect restored;
    int x, cx, y, cy;
  };
  // Clamping moves the corner but does not shrink the size: left -30 with width 620 is stored as 0
  // and 620, not 0 and 590.
  const Case cases[] = {
      {{10, 20, 620, 460}, 10, 620, 20, 460},
      {{-30, 5, 620, 460}, 0, 620, 5, 460},
      {{15, -8, 300, 200}, 15, 300, 0, 200},
      {{-1, -1, 1, 1}, 0, 1, 0, 1},
  };
  for (const Case& c : cases) {
    app::GeneralSettings general{};
    StoreFrameRectangle(general, c.restored);
    EXPECT_EQ(general.lastX, c.x);
    EXPECT_EQ(general.lastCx, c.cx);
    EXPECT_EQ(general.lastY, c.y);
    EXPECT_EQ(general.lastCy, c.cy);
  }
}

TEST_F(FrameTest, AMaximisedFrameStoresItsRestoredRectangle) {
  start();
  // While maximised, the stored values must still come from this rectangle: -40 is clamped to 0,
  // and 12, 800 and 600 are kept as they are.
  frame_->setRestoredRect({-40, 12, 800, 600});
  frame_->setMaximized(true);
  frame_->chooseMenu(kCmdExit);
  const platform::Profile ini = platform::Profile::Read(path("Lyrgrep.ini"));
  EXPECT_EQ(ini.get("general options", "LastX"), "0");
  EXPECT_EQ(ini.get("general options", "LastCx"), "800");
  EXPECT_EQ(ini.get("general options", "LastY"), "12");
  EXPECT_EQ(ini.get("general options", "LastCy"), "600");
}

}  // namespace
}  // namespace lyr::frame::testing
