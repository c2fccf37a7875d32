// The frame's commands: both forms of the accelerated ones, the child kinds' operations, the
// MDI order of Next and Previous Search, Edit, Print to file, Help, Close all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "frame/frame.h"
#include "frame/frame_fixture.h"
#include "platform/ui/mdi.h"
#include "results/search_dialog.h"

namespace lyr::frame::testing {
namespace {

using headless::HeadlessFrame;

// Each accelerated command acts the same through its key (65536 + number) and its menu item.
TEST_F(FrameTest, AcceleratedCommandsActInBothForms) {
  struct Case {
    uint8_t modifiers;
    char key;
    int command;
  };
  const Case cases[] = {
      {ui::FCONTROL, 'F', 11}, {ui::FCONTROL, 'R', 15}, {ui::FCONTROL, 'U', 12},
      {ui::FCONTROL, 'S', 14}, {ui::FCONTROL, 'E', 13}, {ui::FALT, 'X', 19},
  };
  for (const Case& c : cases) {
    for (bool byKey : {true, false}) {
      SCOPED_TRACE(std::string(1, c.key) + (byKey ? " key" : " menu"));
      app::Program program;
      addStandIns(program);
      headless::HeadlessAdapter adapter;
      auto* frame = static_cast<HeadlessFrame*>(StartProgram(adapter, program, {}, options_));
      ASSERT_NE(frame, nullptr);
      app::GeneralSettings& general = program.settings.general;
      std::snprintf(general.editor, sizeof general.editor, "/bin/true");
      StandIn results;
      results.resultFile = path("found.c");
      frame->mdiClient()->createChild(app::kResultsClass, reinterpret_cast<intptr_t>(&results));
      app::EnableUpdateCommand(frame);
      adapter.answerFileDialog(path("print.txt"));
      started_.clear();
      if (byKey)
        EXPECT_TRUE(frame->pressKey(c.modifiers, static_cast<uint16_t>(c.key)));
      else
        EXPECT_TRUE(frame->chooseMenu(c.command));
      switch (c.command) {
        case 11:
          ASSERT_NE(adapter.findDialog("dlgConfig"), nullptr);
          EXPECT_EQ(adapter.findDialog("dlgConfig")->param(), 1);
          break;
        case 15:
          EXPECT_NE(adapter.findDialog("dlgConfRepl"), nullptr);
          break;
        case 12:
          EXPECT_EQ(results.updates, 1);
          break;
        case 14:
          EXPECT_EQ(results.prints, 1);
          EXPECT_EQ(readFile("print.txt"), "printed\n");
          break;
        case 13:
          EXPECT_EQ(started_,
                    (std::vector<std::vector<std::string>>{{"/bin/true", path("found.c")}}));
          break;
        case 19:
          EXPECT_TRUE(adapter.hasQuit());
          EXPECT_EQ(adapter.quitCode(), 0);
          EXPECT_TRUE(frame->mdiClient()->children().empty());
          break;
      }
    }
  }
}

TEST_F(FrameTest, OnlyTheAcceleratedCommandsAcceptTheUpperHalf) {
  start();
  StandIn a, b;
  openChild(app::kResultsClass, a);
  openChild(app::kResultsClass, b);
  auto* active = frame_->mdiClient()->activeChild();
  EXPECT_FALSE(FrameCommandValue(program_, ui::AcceleratorCommand(kCmdNextSearch)));
  EXPECT_FALSE(FrameCommandValue(program_, ui::AcceleratorCommand(kCmdStop)));
  EXPECT_FALSE(FrameCommandValue(program_, 0x20000 | kCmdNewSearch));
  EXPECT_EQ(frame_->mdiClient()->activeChild(), active);
  EXPECT_EQ(a.stops + b.stops, 0);
  EXPECT_TRUE(FrameCommandValue(program_, kCmdStop));
  EXPECT_EQ(b.stops, 1);
}

TEST_F(FrameTest, UpdateFollowsItsEnabledStateAndTheChildsKind) {
  start();
  StandIn results;
  results.outcome = app::kUpdateNoSearch;
  openChild(app::kResultsClass, results);
  // Grayed: neither Ctrl+U nor the button reaches the child.
  EXPECT_TRUE(frame_->pressKey(ui::FCONTROL, 'U'));
  EXPECT_FALSE(frame_->clickButton(kCmdUpdate));
  EXPECT_EQ(results.updates, 0);
  app::EnableUpdateCommand(frame_);
  EXPECT_TRUE(frame_->isMenuItemEnabled(kCmdUpdate));
  EXPECT_TRUE(frame_->isButtonEnabled(kCmdUpdate));
  EXPECT_TRUE(frame_->clickButton(kCmdUpdate));
  EXPECT_EQ(results.updates, 1);
  ASSERT_EQ(adapter_.messageBoxes().size(), 1u);
  EXPECT_EQ(adapter_.messageBoxes()[0].text, "Can't update");
  EXPECT_EQ(adapter_.messageBoxes()[0].caption, "Lyrgrep Error");
  EXPECT_EQ(adapter_.messageBoxes()[0].owner, frame_);
  app::DisableUpdateCommand(frame_);
  EXPECT_FALSE(frame_->isMenuItemEnabled(kCmdUpdate));
  EXPECT_FALSE(frame_->isButtonEnabled(kCmdUpdate));
  // An editor window saves; Stop does nothing on it.
  StandIn editor;
  editor.outcome = app::kUpdateNoSearch;  // not a results window: no box
  openChild(app::kEditorClass, editor);
  FrameCommandValue(program_, kCmdUpdate);
  FrameCommandValue(program_, kCmdStop);
  EXPECT_EQ(editor.updates, 1);
  EXPECT_EQ(editor.stops, 0);
  EXPECT_EQ(adapter_.messageBoxes().size(), 1u);
}

TEST_F(FrameTest, WithoutChildrenTheChildCommandsDoNothing) {
  start();
  setEditor("/bin/true");
  for (int command : {kCmdUpdate, kCmdEdit, kCmdPrint, kCmdStop, kCmdNextSearch, kCmdTile})
    EXPECT_TRUE(FrameCommandValue(program_, static_cast<uintptr_t>(command)));
  EXPECT_TRUE(adapter_.messageBoxes().empty());
  EXPECT_TRUE(adapter_.fileDialogs().empty());
  EXPECT_TRUE(started_.empty());
}

TEST_F(FrameTest, NextAndPreviousSearchWithThreeChildren) {
  start();
  StandIn ra, rb, rc;
  ui::Window* c = openChild(app::kResultsClass, rc);
  ui::Window* b = openChild(app::kResultsClass, rb);
  ui::Window* a = openChild(app::kResultsClass, ra);
  auto* mdi = frame_->mdiClient();
  ASSERT_EQ(mdi->children(), (std::vector<ui::Window*>{a, b, c}));
  frame_->clickButton(kCmdPreviousSearch);
  EXPECT_EQ(mdi->activeChild(), b);
  frame_->chooseMenu(kCmdNextSearch);  // back to A, which had gone to the end
  EXPECT_EQ(mdi->activeChild(), a);
  frame_->chooseMenu(kCmdNextSearch);
  EXPECT_EQ(mdi->activeChild(), c);
  // With two children both commands switch between them.
  c->close();
  ui::Window* first = mdi->activeChild();
  frame_->chooseMenu(kCmdNextSearch);
  EXPECT_NE(mdi->activeChild(), first);
  frame_->chooseMenu(kCmdPreviousSearch);
  EXPECT_EQ(mdi->activeChild(), first);
}

TEST_F(FrameTest, EditStartsTheEditorWithTheSelectedResult) {
  start();
  StandIn results;
  results.resultFile = "/tmp/with blank, and comma.c";
  openChild(app::kResultsClass, results);
  setEditor("no-such-editor-anywhere");
  FrameCommandValue(program_, kCmdEdit);
  EXPECT_TRUE(started_.empty());  // not on the search path: nothing happens
  setEditor("/bin/true");
  results.resultFile.clear();
  FrameCommandValue(program_, kCmdEdit);  // no selection: the editor alone
  startSucceeds_ = false;
  results.resultFile = "/tmp/a b.c";
  FrameCommandValue(program_, kCmdEdit);
  EXPECT_EQ(started_,
            (std::vector<std::vector<std::string>>{{"/bin/true"}, {"/bin/true", "/tmp/a b.c"}}));
  ASSERT_EQ(adapter_.messageBoxes().size(), 1u);
  EXPECT_EQ(adapter_.messageBoxes()[0].text, "\"/bin/true\" \"/tmp/a b.c\"");
  EXPECT_EQ(adapter_.messageBoxes()[0].caption, "message");
  EXPECT_EQ(adapter_.messageBoxes()[0].owner, nullptr);
  // On another kind of child Edit does nothing.
  StandIn replace;
  openChild(app::kReplaceClass, replace);
  FrameCommandValue(program_, kCmdEdit);
  EXPECT_EQ(started_.size(), 2u);
}

// The editor's arguments put the file and line of the selected result inside their arguments.
TEST_F(FrameTest, EditStartsTheEditorAtTheSelectedLineByItsArguments) {
  start();
  StandIn results;
  openChild(app::kResultsClass, results);
  setEditor("/bin/true");
  std::strcpy(program_.settings.general.editorArguments, "+%l %f");
  results.resultFile = "/tmp/a b;rm -rf ~.c";
  results.resultLine = 42;
  FrameCommandValue(program_, kCmdEdit);
  results.resultLine = 0;  // a file item: line 1
  std::strcpy(program_.settings.general.editorArguments, "--goto %f:%l");
  FrameCommandValue(program_, kCmdEdit);
  results.resultFile.clear();  // no selection: the editor alone
  FrameCommandValue(program_, kCmdEdit);
  EXPECT_EQ(started_,
            (std::vector<std::vector<std::string>>{{"/bin/true", "+42", "/tmp/a b;rm -rf ~.c"},
                                                   {"/bin/true", "--goto", "/tmp/a b;rm -rf ~.c:1"},
                                                   {"/bin/true"}}));
}

TEST_F(FrameTest, AFolderDroppedOnTheFrameOpensTheSearchDialogOnIt) {
  start();
  std::filesystem::create_directories(dir_ / "src dir");
  const std::string file = path("a.c");
  std::fclose(std::fopen(file.c_str(), "w"));
  std::strcpy(program_.settings.lastSearch.dir, "/old/");
  const auto drop = [&](const std::vector<std::string>& paths) {
    return frame_->send(ui::WM_DROPFILES, 0, reinterpret_cast<intptr_t>(&paths));
  };
  drop({file, path("missing")});  // no folder: nothing opens
  EXPECT_EQ(adapter_.findDialog("dlgConfig"), nullptr);
  drop({file, path("src dir"), "/"});  // the first folder counts
  ui::Dialog* d = adapter_.findDialog("dlgConfig");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->text(search::kCtlDir), path("src dir") + "/");
  EXPECT_STREQ(program_.settings.lastSearch.dir, "/old/");  // kept until a search starts
  d->end(2);
  drop({"/"});
  d = adapter_.findDialog("dlgConfig");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->text(search::kCtlDir), "/");
}

TEST_F(FrameTest, MasterModeEditChoosesAFileAndOpensAnEditorWindow) {
  start({"QofTen"});
  StandIn results;
  results.resultFile = path("found.c");
  openChild(app::kResultsClass, results);
  adapter_.answerFileDialog(path("chosen.c"));
  FrameCommandValue(program_, kCmdEdit);
  StandIn replace;
  openChild(app::kReplaceClass, replace);
  adapter_.answerFileDialog(std::nullopt);
  FrameCommandValue(program_, kCmdEdit);
  const auto files = adapter_.fileDialogs();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_FALSE(files[0].save);
  EXPECT_EQ(files[0].proposed, path("found.c"));
  EXPECT_EQ(files[1].proposed, "");  // another kind of child: the name starts empty
  EXPECT_EQ(openedFiles_, std::vector<std::string>{path("chosen.c")});
  EXPECT_TRUE(started_.empty());
}

TEST_F(FrameTest, CancelledPrintLeavesEveryFileUntouched) {
  start();
  StandIn results;
  openChild(app::kResultsClass, results);
  adapter_.answerFileDialog(path("out.txt"));
  FrameCommandValue(program_, kCmdPrint);
  ASSERT_EQ(readFile("out.txt"), "printed\n");
  std::filesystem::remove(path("out.txt"));
  adapter_.answerFileDialog(std::nullopt);  // the shared buffer still holds out.txt
  FrameCommandValue(program_, kCmdPrint);
  EXPECT_FALSE(std::filesystem::exists(path("out.txt")));
  EXPECT_EQ(results.prints, 1);
  const auto files = adapter_.fileDialogs();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[1].title, "Save");
  EXPECT_EQ(files[1].proposed, path("out.txt"));
  EXPECT_TRUE(files[1].flags & ui::OFN_OVERWRITEPROMPT);
  // A file that cannot be opened: nothing written, nothing said.
  adapter_.answerFileDialog(path("no/such/dir/out.txt"));
  FrameCommandValue(program_, kCmdPrint);
  EXPECT_EQ(results.prints, 1);
  EXPECT_TRUE(adapter_.messageBoxes().empty());
}

TEST_F(FrameTest, HelpOpensTheHelpFileInTheEditor) {
  start();
  setEditor("no-such-editor-anywhere");
  FrameCommandValue(program_, kCmdHelp);
  ASSERT_EQ(adapter_.messageBoxes().size(), 1u);
  // Regression: the box was empty and untitled. It names the editor and where to set it.
  EXPECT_EQ(adapter_.messageBoxes()[0].caption, "Lyrgrep Error");
  EXPECT_EQ(adapter_.messageBoxes()[0].text, EditorNotFoundText("no-such-editor-anywhere"));
  EXPECT_NE(adapter_.messageBoxes()[0].text.find("\"no-such-editor-anywhere\" was not found"),
            std::string::npos);
  EXPECT_NE(adapter_.messageBoxes()[0].text.find("General Options"), std::string::npos);
  EXPECT_EQ(adapter_.messageBoxes()[0].owner, frame_);
  EXPECT_TRUE(started_.empty());
  setEditor("/bin/true");
  startSucceeds_ = false;
  FrameCommandValue(program_, kCmdHelp);
  EXPECT_EQ(started_, (std::vector<std::vector<std::string>>{{"/bin/true", path("lyrshell.hlp")}}));
  ASSERT_EQ(adapter_.messageBoxes().size(), 2u);
  EXPECT_EQ(adapter_.messageBoxes()[1].text, "\"/bin/true\" \"" + path("lyrshell.hlp") + "\"");
  EXPECT_EQ(adapter_.messageBoxes()[1].caption, "Error");
}

TEST_F(FrameTest, CloseAllEndsAtAChildThatStaysAndShutdownWaitsForIt) {
  start();
  StandIn a, b, stubborn;
  stubborn.refuseClose = true;
  openChild(app::kResultsClass, a);
  ui::Window* kept = openChild(app::kEditorClass, stubborn);
  openChild(app::kReplaceClass, b);
  frame_->chooseMenu(kCmdCloseAll);
  // The loop ends at the child its user kept open; the children behind it stay too.
  ASSERT_EQ(frame_->mdiClient()->children().size(), 2u);
  EXPECT_EQ(frame_->mdiClient()->activeChild(), kept);
  // Exit and the close box end the same way: nothing is saved and the program goes on.
  frame_->chooseMenu(kCmdExit);
  frame_->close();
  EXPECT_FALSE(adapter_.hasQuit());
  EXPECT_FALSE(frame_->isDestroyed());
  EXPECT_FALSE(std::filesystem::exists(path("Lyrgrep.ini")));
  // Once the child lets itself be closed, Exit runs the whole shutdown.
  stubborn.refuseClose = false;
  frame_->chooseMenu(kCmdExit);
  EXPECT_TRUE(frame_->mdiClient()->children().empty());
  EXPECT_TRUE(adapter_.hasQuit());
  EXPECT_TRUE(std::filesystem::exists(path("Lyrgrep.ini")));
}

TEST_F(FrameTest, TheFramesDestructionClosesEvenAChildThatStays) {
  start();
  StandIn stubborn;
  stubborn.refuseClose = true;
  openChild(app::kResultsClass, stubborn);
  frame_->destroy();
  EXPECT_TRUE(frame_->mdiClient()->children().empty());
  EXPECT_TRUE(adapter_.hasQuit());
}

// Regression: Update stayed enabled after the last window, whose lines were corrected, closed.
TEST_F(FrameTest, UpdateIsDisabledWhenTheLastChildCloses) {
  start();
  StandIn a, b;
  ui::Window* first = openChild(app::kResultsClass, a);
  ui::Window* second = openChild(app::kResultsClass, b);
  frame_->enableMenuItem(kCmdUpdate, true);
  frame_->enableButton(kCmdUpdate, true);
  first->close();  // not the active one: Update stays as the active child set it
  EXPECT_TRUE(frame_->isMenuItemEnabled(kCmdUpdate));
  second->close();
  EXPECT_FALSE(frame_->isMenuItemEnabled(kCmdUpdate));
  EXPECT_FALSE(frame_->isButtonEnabled(kCmdUpdate));
}

TEST_F(FrameTest, EachDialogCommandOpensANewModelessDialog) {
  start();
  frame_->chooseMenu(kCmdGeneralOptions);
  frame_->chooseMenu(kCmdGeneralOptions);
  frame_->chooseMenu(kCmdGrepDefaults);
  frame_->chooseMenu(kCmdReplaceDefaults);
  const auto dialogs = adapter_.openDialogs();
  ASSERT_EQ(dialogs.size(), 4u);
  EXPECT_NE(dialogs[0], dialogs[1]);
  EXPECT_EQ(dialogs[1]->templateName(), "dlgGenOpt");
  EXPECT_EQ(dialogs[1]->param(), 2);
  EXPECT_EQ(dialogs[2]->templateName(), "dlgConfig");
  EXPECT_EQ(dialogs[2]->param(), 2);
  EXPECT_EQ(dialogs[3]->templateName(), "dlgReplOpt");
  EXPECT_EQ(program_.services.currentModeless, dialogs[3]);
  for (auto* d : dialogs) EXPECT_FALSE(d->isModal());
}

// Regression: Cascade shrank every child to a strip of its title bar.
TEST_F(FrameTest, CascadeGivesEveryChildItsDefaultSizeInSteps) {
  start();
  headless::HeadlessMdi& mdi = frame_->mdi();
  mdi.setAreaSize({800, 540});
  std::vector<StandIn> records(12);
  for (StandIn& r : records) openChild(app::kResultsClass, r);
  frame_->chooseMenu(kCmdCascade);
  const ui::Size size = ui::DefaultChildSize(mdi.areaSize());
  EXPECT_EQ(size, (ui::Size{600, 405}));
  // In stacking order: the least recently active child first, the active one last (on top).
  std::vector<ui::Window*> stack = mdi.children();
  std::reverse(stack.begin(), stack.end());
  const int step = headless::HeadlessMdi::kCascadeStep;
  const int fit = (540 - 405) / step + 1;  // places before the steps start again
  for (size_t i = 0; i < stack.size(); ++i) {
    const ui::Rect r = static_cast<headless::HeadlessChild*>(stack[i])->place();
    const int offset = static_cast<int>(i) % fit * step;
    EXPECT_EQ(r.x, offset) << i;
    EXPECT_EQ(r.y, offset) << i;
    EXPECT_EQ(r.width, size.width) << i;
    EXPECT_EQ(r.height, size.height) << i;
    EXPECT_LE(r.y + r.height, 540) << i;
  }
  EXPECT_EQ(stack.back(), mdi.activeChild());
}

TEST(CascadePlaces, KeepTheDefaultSizeAndStayInsideTheArea) {
  struct Case {
    ui::Size area;
    size_t count;
    int step;
    std::vector<ui::Rect> places;
  };
  const Case cases[] = {
      {{800, 600}, 3, 20, {{0, 0, 600, 450}, {20, 20, 600, 450}, {40, 40, 600, 450}}},
      // No room for a step: every child stands at the top left; with 50 pixels, two steps.
      {{200, 150}, 4, 20, {{0, 0, 200, 150}, {0, 0, 200, 150}, {0, 0, 200, 150}, {0, 0, 200, 150}}},
      {{400, 200},
       4,
       20,
       {{0, 0, 300, 150}, {20, 20, 300, 150}, {40, 40, 300, 150}, {0, 0, 300, 150}}},
      // An area smaller than the least default size: the children fill it.
      {{120, 90}, 2, 20, {{0, 0, 120, 90}, {0, 0, 120, 90}}},
      {{800, 600}, 0, 20, {}},
  };
  for (const Case& c : cases) {
    const std::vector<ui::Rect> got = ui::CascadePlaces(c.area, c.count, c.step);
    ASSERT_EQ(got.size(), c.places.size()) << c.area.width;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].x, c.places[i].x) << c.area.width << " #" << i;
      EXPECT_EQ(got[i].y, c.places[i].y) << c.area.width << " #" << i;
      EXPECT_EQ(got[i].width, c.places[i].width) << c.area.width << " #" << i;
      EXPECT_EQ(got[i].height, c.places[i].height) << c.area.width << " #" << i;
    }
  }
}

}  // namespace
}  // namespace lyr::frame::testing
