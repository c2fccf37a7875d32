// Start-up: master mode, the first run's frame, the start-up action, a failed registration.
#include "frame/startup.h"

#include <gtest/gtest.h>

#include "app/settings.h"
#include "frame/frame_fixture.h"
#include "frame/master_mode.h"

namespace lyr::frame::testing {
namespace {

TEST(MasterMode, TheWordAnywhereWithCase) {
  struct Case {
    std::vector<std::string> arguments;
    uint32_t expected;
  };
  const Case cases[] = {
      {{}, 0},
      {{"QofTen"}, 1},
      {{"/tmp/myQofTenfile.txt"}, 1},
      {{"a", "QofTen", "b"}, 1},
      {{"qoften"}, 0},
      {{"QOFTEN"}, 0},
      {{"Qof", "Ten"}, 0},  // the blank between arguments splits the word
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MasterModeFromArguments(c.arguments), c.expected)
        << ::testing::PrintToString(c.arguments);
  }
}

TEST_F(FrameTest, FirstRunOpensTheFrameAtItsDefaultPlaceWithNothingOpen) {
  auto* frame = start();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->caption(), "Lyrshell");
  EXPECT_EQ(frame->restoredRect(), (ui::Rect{10, 10, 620, 460}));
  EXPECT_TRUE(frame->isShown());
  EXPECT_EQ(program_.settings.generalOptions.load() & app::kStartMask, app::kStartNone);
  EXPECT_TRUE(adapter_.openDialogs().empty());
  // The toolbar's Update button and the menu item start disabled, all else enabled.
  EXPECT_FALSE(frame->isButtonEnabled(kCmdUpdate));
  EXPECT_FALSE(frame->isMenuItemEnabled(kCmdUpdate));
  EXPECT_TRUE(frame->isButtonEnabled(kCmdStop));
  EXPECT_TRUE(frame->isMenuItemEnabled(kCmdNewSearch));
  // The classes of the kinds are registered with the icons of the icon directory.
  const ui::WindowClass* repl = adapter_.findClass("MdiReplace");
  ASSERT_NE(repl, nullptr);
  EXPECT_EQ(repl->iconFile, path("repl.ico"));
  ASSERT_NE(adapter_.findClass("MdiEdit"), nullptr);
  EXPECT_EQ(adapter_.findClass("MdiEdit")->iconFile, path("edit.ico"));
}

TEST_F(FrameTest, MasterModeChangesTheTitle) {
  auto* frame = start({"QofTen"});
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->caption(), "Lyrshell, Welcome Master");
  EXPECT_TRUE(app::InMasterMode(frame));
}

TEST_F(FrameTest, SavedRectangleGivesTheFramesPlace) {
  writeSettings("[general options]\nLastX=30\nLastY=40\nLastCx=700\nLastCy=500\n");
  EXPECT_EQ(start()->restoredRect(), (ui::Rect{30, 40, 700, 500}));
}

// Exactly one of bits 29 to 31 opens its dialog; two bits open nothing.
TEST_F(FrameTest, StartUpActionByBits29To31) {
  struct Case {
    const char* gow;
    const char* dialog;  // null: none
    intptr_t param;
  };
  const Case cases[] = {
      {"1073741824", "dlgConfig", 1},   // bit 30
      {"536870912", "dlgConfRepl", 0},  // bit 29
      {"-2147483648", nullptr, 0},      // bit 31
      {"1610612736", nullptr, 0},       // bits 30 and 29
      {"-1073741824", nullptr, 0},      // bits 31 and 30
      {"3", nullptr, 0},                // none: the fix-up sets bit 31
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gow);
    app::Program program;
    addStandIns(program);
    headless::HeadlessAdapter adapter;
    writeSettings(std::string("[general options]\ngow=") + c.gow + "\n");
    ASSERT_NE(StartProgram(adapter, program, {}, options_), nullptr);
    const auto dialogs = adapter.openDialogs();
    if (!c.dialog) {
      EXPECT_TRUE(dialogs.empty());
    } else {
      ASSERT_EQ(dialogs.size(), 1u);
      EXPECT_EQ(dialogs[0]->templateName(), c.dialog);
      EXPECT_EQ(dialogs[0]->param(), c.param);
      EXPECT_EQ(dialogs[0]->owner(), adapter.frame());
      // The first paint put the keyboard focus into the start-up dialog.
      EXPECT_EQ(adapter.focusWindow(), dialogs[0]);
      EXPECT_EQ(program.services.currentModeless, dialogs[0]);
    }
  }
}

TEST_F(FrameTest, AClassThatCannotBeRegisteredEndsTheProgram) {
  program_.kinds.add({"MdiBroken", nullptr, nullptr});
  EXPECT_EQ(RunProgram(adapter_, program_, {}, options_), kStartFailed);
  ASSERT_EQ(adapter_.messageBoxes().size(), 1u);
  const auto box = adapter_.messageBoxes()[0];
  EXPECT_EQ(box.text, "can't initialize API");
  EXPECT_EQ(box.caption, "FATAL ERROR");
  EXPECT_EQ(box.flags, ui::MB_ICONERROR);
  EXPECT_EQ(box.owner, nullptr);
  EXPECT_EQ(adapter_.frame(), nullptr);
  EXPECT_EQ(adapter_.findClass("MdiGrep"), nullptr);  // what was registered is undone
}

// main's registration: the three window kinds in a fixed order with their icons, the editor as
// the kind that opens files, and the dialogs the frame opens by template name.
TEST(WindowKinds, RegisteredInAFixedOrder) {
  app::Program program;
  RegisterWindowKinds(program);
  const auto& kinds = program.kinds.all();
  ASSERT_EQ(kinds.size(), 3u);
  const char* const expected[][2] = {{app::kResultsClass, "grep.ico"},
                                     {app::kReplaceClass, "repl.ico"},
                                     {app::kEditorClass, "edit.ico"}};
  for (size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_STREQ(kinds[i].className, expected[i][0]);
    EXPECT_STREQ(kinds[i].iconFile, expected[i][1]);
    EXPECT_NE(kinds[i].proc, nullptr);
    EXPECT_TRUE(kinds[i].stop || kinds[i].update) << i;  // each answers Stop or Update
  }
  EXPECT_STREQ(program.kinds.fileOpener().className, app::kEditorClass);
  EXPECT_NE(program.kinds.fileOpener().showFile, nullptr);
  for (const char* dialog : {"dlgConfig", "dlgConfRepl", "dlgReplOpt"})
    EXPECT_NE(program.kinds.findDialog(dialog), nullptr) << dialog;
  // Registering again changes nothing.
  RegisterWindowKinds(program);
  EXPECT_EQ(program.kinds.all().size(), 3u);
}

}  // namespace
}  // namespace lyr::frame::testing
