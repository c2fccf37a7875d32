// The replace configuration dialog and the replace options dialog, driven through the headless
// adapter.
#include "replacer/replace_dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/program.h"
#include "frame/startup.h"
#include "platform/headless/headless_adapter.h"
#include "platform/headless/headless_windows.h"
#include "replace/script.h"
#include "replace/script_file.h"
#include "replace/support/replace_fixture.h"
#include "replacer/replace_window.h"
#include "resources/registry.h"

namespace lyr::replace {
namespace {

using headless::HeadlessChild;
using headless::TemplateDialog;
using testing::CurrentTempDir;
using testing::Exists;
using testing::ReadFile;
using testing::WriteFile;

// A program without its frame: settings at their defaults, empty histories, an MDI client that
// knows the replace window class, and the current directory in a temporary directory (where
// "lastrep.txt" lives).
struct ReplaceDialogTest : ::testing::Test {
  // The settings are loaded before the program is attached to the adapter. The replace window
  // class is registered here because a successful start makes a window of that class in `mdi`.
  ReplaceDialogTest() : mdi(adapter) {
    app::LoadSettings(program.settings, (dir / "none.ini").c_str());
    app::AttachProgram(adapter, program);
    program.services.mdiClient = &mdi;
    adapter.registerClass({app::kReplaceClass, MdiReplProc, ""});
    testing::MakeDir(dir / "tree");
    tree = dir / "tree";
  }
  ~ReplaceDialogTest() override {
    // A destructor's body runs before the members are destroyed, so the windows and the runs they
    // hold are closed while `program` and `adapter` still exist.
    for (ui::Window* child : mdi.children()) child->close();
  }

  // Returns null, with the test marked as failed, when no template has this name; callers assert
  // on the result before using it. Any name other than "dlgConfRepl" gets the options dialog's
  // procedure, so a third dialog would need its own case here.
  TemplateDialog* Open(const char* name = "dlgConfRepl") {
    const ui::DialogTemplate* templ = res::FindDialog(name);
    EXPECT_NE(templ, nullptr) << name;
    if (!templ) return nullptr;
    const ui::DialogProc proc = std::string(name) == "dlgConfRepl" ? dlgConfRepl : dlgReplOpt;
    return static_cast<TemplateDialog*>(adapter.createDialog(*templ, proc, 0, nullptr));
  }
  // Fills the fields as a user would; a mode button of 0 leaves the mode unchosen.
  void Fill(TemplateDialog* d, const std::string& base, const std::string& mask, int modeButton,
            const std::string& script) {
    d->type(kDirCombo, base);
    d->type(kMaskCombo, mask);
    if (modeButton) d->click(modeButton);
    d->scriptBox(kScriptBoxControl)->setText(script);
  }
  // Copies the first count() texts, the ones in use, so that a whole history can be compared with
  // one expected vector.
  std::vector<std::string> Entries(const app::HistoryList& list) {
    return {list.texts.begin(), list.texts.begin() + list.count()};
  }
  // The run of the one replace window.
  ReplaceRun* WindowRun() {
    // Null unless there is exactly one child window and it has a replace record. The record owns
    // the run, so the pointer is good only while that window is open.
    const auto children = mdi.children();
    if (children.size() != 1) return nullptr;
    ReplaceWindow* record = ReplaceWindowOf(children[0]);
    return record ? record->run.get() : nullptr;
  }
  // The request belongs to the run, so this pointer too must not be used after the window is
  // closed.
  const ReplaceRequest* RunRequest() {
    ReplaceRun* run = WindowRun();
    return run ? &run->request() : nullptr;
  }

  // Members are built in this order and destroyed in reverse: `mdi` goes before the adapter it was
  // built on, and `dir` goes last, after everything that works inside it.
  CurrentTempDir dir;
  std::string tree;
  app::Program program;  // outlives the adapter
  headless::HeadlessAdapter adapter;
  headless::HeadlessMdi mdi;
};

// With no earlier run to show, both tables give 0, which means that no mode button and no option
// box is checked.
TEST_F(ReplaceDialogTest, FirstUseOpensEmpty) {
  TemplateDialog* d = Open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->caption(), "replace configuration");
  for (int control : {kDirCombo, kMaskCombo, kHelpLine}) EXPECT_EQ(d->text(control), "");
  for (int control : {kDirCombo, kMaskCombo}) EXPECT_EQ(d->itemCount(control), 0);
  EXPECT_EQ(CheckTabButton(ReplaceModeTable, d), 0u);
  EXPECT_EQ(CheckTabButton(ReplaceOptionTable, d), 0u);
  EXPECT_EQ(d->scriptBox(kScriptBoxControl)->text(), "");
}

// The separator is changed in the settings while the dialog is open, so the help line has to be
// built from the settings at each click, not from a copy taken when the dialog opened.
TEST_F(ReplaceDialogTest, ModeButtonsShowHelpLinesWithTheCurrentSeparator) {
  struct Case {
    int button;
    uint32_t mode;
    char separator;
    const char* text;
  };
  // ReplaceWords and AddAtOffset each come twice with different separators, so a help line with a
  // fixed '>' would fail the last two cases.
  const Case cases[] = {
      {kRemoveLineButton, RemoveLine, '>', "line will be removed if containing WORD: WORD"},
      {kReplaceWordsButton, ReplaceWords, '>', "WORD1 will be replaced by WORD2: WORD1>WORD2"},
      {kAddLineAfterButton, AddLineAfter, '>',
       "LINE will be added after all lines containing WORD: WORD>LINE"},
      {kAddAtOffsetButton, AddAtOffset, '>',
       "LINE will be added at offset OFF(nb of line): OFF>WORD"},
      {kReplaceWordsButton, ReplaceWords, '#', "WORD1 will be replaced by WORD2: WORD1#WORD2"},
      {kAddAtOffsetButton, AddAtOffset, '=',
       "LINE will be added at offset OFF(nb of line): OFF=WORD"},
  };
  // One dialog serves all the cases, so each click on another button must also clear the one
  // checked before it.
  TemplateDialog* d = Open();
  ASSERT_NE(d, nullptr);
  for (const Case& c : cases) {
    program.settings.lastReplace.wordSeparator[0] = c.separator;
    ASSERT_TRUE(d->click(c.button));
    EXPECT_EQ(d->text(kHelpLine), c.text);
    // The four buttons are one group: the clicked one alone is checked.
    EXPECT_EQ(CheckTabButton(ReplaceModeTable, d), c.mode);
  }
  // A control that is not a mode button has no help line, and the result is an empty text.
  EXPECT_EQ(ModeHelpLine(kStartButton, '>'), "");
}

// Each check stops the start at its place: the dialog stays open, no window is made, the last
// values and "lastrep.txt" stay as they were; the histories change only after the directory.
TEST_F(ReplaceDialogTest, StartRefusalsInOrder) {
  // The rows follow the order of the checks: directory, then mode, then script. A row that fails a
  // later check must pass the earlier ones, which is why the last three use `tree`, a directory
  // that exists.
  struct Case {
    const char* what;
    std::string base;
    int modeButton;
    std::string script;
    const char* message;
    uint32_t icon;
    bool historiesUpdated;
  };
  const Case cases[] = {
      {"unlistable directory", dir / "missing", kReplaceWordsButton, "foo>bar",
       "can't open directory", ui::MB_ICONWARNING, false},
      {"empty directory", "", kReplaceWordsButton, "foo>bar", "can't open directory",
       ui::MB_ICONWARNING, false},
      {"no mode", tree, 0, "foo>bar", "You must select a MODE !!!", ui::MB_ICONERROR, true},
      {"empty script", tree, kReplaceWordsButton, "", "syntaxe error in line 1", ui::MB_ICONERROR,
       true},
      {"wrong kind of line", tree, kRemoveLineButton, "a\r\n\r\nb>c", "syntaxe error in line 3",
       ui::MB_ICONERROR, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one program, so the histories are emptied each time. "old/" and mode 0 are
    // values that no accepted start here would store, so a start that wrote the settings too early
    // would show.
    program.histories.dir = {};
    program.histories.mask = {};
    std::strcpy(program.settings.lastReplace.dir, "old/");
    program.settings.lastReplace.mode = 0;
    TemplateDialog* d = Open();
    ASSERT_NE(d, nullptr);
    Fill(d, c.base, "*.txt", c.modeButton, c.script);
    // The adapter keeps the message boxes of earlier cases, so the count before the click is what
    // tells that exactly one was added.
    const size_t boxes = adapter.messageBoxes().size();
    d->click(kStartButton);

    const auto shown = adapter.messageBoxes();
    ASSERT_EQ(shown.size(), boxes + 1);
    EXPECT_EQ(shown.back().text, c.message);
    EXPECT_EQ(shown.back().caption, "Replace ERROR");
    // The flags can hold more than the icon, so the other bits are masked off before the
    // comparison.
    EXPECT_EQ(shown.back().flags & ui::MB_ICONS, c.icon);
    EXPECT_EQ(shown.back().owner, d);
    EXPECT_FALSE(d->ended());
    EXPECT_TRUE(mdi.children().empty());
    EXPECT_STREQ(program.settings.lastReplace.dir, "old/");
    EXPECT_EQ(program.settings.lastReplace.mode, 0);
    EXPECT_FALSE(Exists(dir / kLastScriptFile));
    // The history holds the directory as it was typed, without the '/' that an accepted start adds
    // to the base directory.
    EXPECT_EQ(Entries(program.histories.dir),
              c.historiesUpdated ? std::vector<std::string>{c.base} : std::vector<std::string>{});
    EXPECT_EQ(Entries(program.histories.mask),
              c.historiesUpdated ? std::vector<std::string>{"*.txt"} : std::vector<std::string>{});
    // The refused dialog is still open, so it is closed here before the next case opens its own.
    d->pressEscape();
    EXPECT_TRUE(d->ended());
  }
}

TEST_F(ReplaceDialogTest, StartMakesTheRequestAndTheWindow) {
  // The backup option and the exclude mask have no field in this dialog; the start takes them from
  // the settings, so they are set beforehand.
  program.settings.generalOptions = app::kKeepBackup;
  std::strcpy(program.settings.general.exMask, "*.skip");
  const std::string longMask(60, 'm');  // longer than the masks of old
  const std::string script = "foo>bar\r\n\r\nx>y";
  TemplateDialog* d = Open();
  ASSERT_NE(d, nullptr);
  Fill(d, tree, longMask, kReplaceWordsButton, script);
  d->click(kIgnoreCaseBox);
  d->click(kRecurseBox);
  // Enter starts the run just as a click on the start button does in the other tests.
  d->pressEnter();

  EXPECT_TRUE(adapter.messageBoxes().empty());
  EXPECT_TRUE(d->ended());
  const ReplaceRequest* request = RunRequest();
  ASSERT_NE(request, nullptr);
  // The base directory gets a closing '/', while the file mask is passed on as typed.
  EXPECT_EQ(request->baseDir, tree + "/");
  EXPECT_EQ(request->fileMask, longMask);
  EXPECT_EQ(request->excludeMask, "*.skip");
  // The checked boxes are joined as bits, so two clicks give the two flags together and nothing
  // else.
  EXPECT_EQ(request->options, kReplaceIgnoreCase | kReplaceRecurse);
  EXPECT_EQ(request->mode, ReplaceWords);
  // The script has three lines but gives two rules, because the blank one between them is skipped.
  // The size is asserted, since the lines below index into the vector.
  ASSERT_EQ(request->rules.size(), 2u);
  EXPECT_STREQ(request->rules[0].word1, "foo");
  EXPECT_STREQ(request->rules[0].word2, "bar");
  EXPECT_STREQ(request->rules[1].word1, "x");
  // This is a reference into the run's setup, valid while the window is open. The assertion checks
  // that a function is set, since calling an empty std::function throws.
  const std::function<bool()>& keepBackup = WindowRun()->setup().keepBackup;
  ASSERT_TRUE(keepBackup);
  EXPECT_TRUE(keepBackup());
  program.settings.generalOptions = 0;  // read at the end of each file, not copied
  EXPECT_FALSE(keepBackup());

  // The script is saved byte for byte: the CR LF breaks and the blank line stay, and no break is
  // added after the last line.
  EXPECT_EQ(ReadFile(dir / kLastScriptFile), script);
  EXPECT_EQ(program.settings.lastReplace.dir, tree + "/");
  EXPECT_EQ(program.settings.lastReplace.mask, longMask);
  EXPECT_EQ(program.settings.lastReplace.option, static_cast<int32_t>(kReplaceIgnoreCase | kReplaceRecurse));
  EXPECT_EQ(program.settings.lastReplace.mode, static_cast<int32_t>(ReplaceWords));
  // The histories keep the texts as typed.
  EXPECT_EQ(Entries(program.histories.dir), std::vector<std::string>{tree});
  EXPECT_EQ(Entries(program.histories.mask), std::vector<std::string>{longMask});
}

// Of the 1100 letters typed, the first 1023 are kept. The request and the settings must be cut
// alike, or the next dialog would show another mask than the one the run used.
TEST_F(ReplaceDialogTest, TheMaskTakesWhatTheSettingsHold) {
  const std::string mask = std::string(1100, 'm');
  TemplateDialog* d = Open();
  ASSERT_NE(d, nullptr);
  Fill(d, tree, mask, kReplaceWordsButton, "foo>bar");
  d->pressEnter();
  const ReplaceRequest* request = RunRequest();
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->fileMask, mask.substr(0, 1023));
  EXPECT_EQ(program.settings.lastReplace.mask, mask.substr(0, 1023));
}

TEST_F(ReplaceDialogTest, NextDialogShowsTheLastRun) {
  TemplateDialog* first = Open();
  ASSERT_NE(first, nullptr);
  // The script has a blank line between its two rules, to see that it comes back in the next
  // dialog although it gives no rule.
  Fill(first, tree, "*.c", kAddLineAfterButton, "int>// seen\r\n\r\nchar>// too");
  first->click(kWholeWordBox);
  first->click(kStartButton);
  ASSERT_TRUE(first->ended());

  TemplateDialog* d = Open();
  ASSERT_NE(d, nullptr);
  // The field shows the stored directory with its closing '/', while the list under it offers the
  // text as typed, without one.
  EXPECT_EQ(d->text(kDirCombo), tree + "/");
  EXPECT_EQ(d->text(kMaskCombo), "*.c");
  EXPECT_EQ(d->itemText(kDirCombo, 0), tree);
  EXPECT_EQ(d->itemText(kMaskCombo, 0), "*.c");
  EXPECT_EQ(CheckTabButton(ReplaceOptionTable, d), kReplaceWholeWord);
  EXPECT_EQ(CheckTabButton(ReplaceModeTable, d), AddLineAfter);
  // No mode button was clicked in this dialog, so the help line must come from the restored mode.
  EXPECT_EQ(d->text(kHelpLine), ModeHelpLine(kAddLineAfterButton, '>'));
  ui::ScriptBox* box = d->scriptBox(kScriptBoxControl);
  ASSERT_EQ(box->lineCount(), 4);  // the three lines and the break after the last
  EXPECT_EQ(box->line(0), "int>// seen");
  EXPECT_EQ(box->line(1), "");
  EXPECT_EQ(box->line(2), "char>// too");
}

TEST_F(ReplaceDialogTest, LoadAndSaveThroughTheSharedRecord) {
  const std::string other = dir / "other.txt";
  // This file has bare LF breaks, unlike the CR LF texts set elsewhere, and the box must still
  // split it into the same kind of lines.
  WriteFile(other, "a>b\nc>d\n");
  TemplateDialog* d = Open();
  ASSERT_NE(d, nullptr);
  ui::ScriptBox* box = d->scriptBox(kScriptBoxControl);
  box->setText("keep>me");

  // Cancelled choosers change nothing.
  adapter.answerFileDialog(std::nullopt);
  // The answer is given before the click, because the click opens the chooser and handles its
  // result before it returns.
  d->click(kLoadButton);
  adapter.answerFileDialog(std::nullopt);
  d->click(kSaveButton);
  EXPECT_EQ(box->text(), "keep>me");

  adapter.answerFileDialog(other);
  d->click(kLoadButton);
  EXPECT_EQ(box->line(0), "a>b");
  EXPECT_EQ(box->line(1), "c>d");
  const std::string saved = dir / "saved.txt";
  // The text has no final break and the saved file must not gain one.
  box->setText("x>y\r\nz");
  adapter.answerFileDialog(saved);
  d->click(kSaveButton);
  EXPECT_EQ(ReadFile(saved), "x>y\r\nz");
  EXPECT_EQ(program.services.sharedFileDialog.fileName, saved);

  // Cancelled choosers are recorded too, so there are four: even indexes are loads and odd ones
  // saves. The last one proposes the name chosen in the one before it.
  const auto choosers = adapter.fileDialogs();
  ASSERT_EQ(choosers.size(), 4u);
  const char* titles[] = {"Load", "Save", "Load", "Save"};
  for (size_t i = 0; i < choosers.size(); ++i) {
    EXPECT_EQ(choosers[i].title, titles[i]);
    EXPECT_EQ(choosers[i].save, i % 2 == 1);
    EXPECT_EQ(choosers[i].owner, d);
  }
  // Each chooser opens on the last name chosen.
  EXPECT_EQ(choosers[3].proposed, other);
  EXPECT_FALSE(d->ended());
}

TEST_F(ReplaceDialogTest, SeparatorDialogRefusesAnEmptyEntry) {
  TemplateDialog* opt = Open("dlgReplOpt");
  ASSERT_NE(opt, nullptr);
  EXPECT_EQ(opt->caption(), "Replace options");
  EXPECT_EQ(opt->text(kSeparatorEdit), ">");

  // Refusing the empty entry must leave both the dialog open and the old separator in place, as a
  // script could not be split without one.
  opt->type(kSeparatorEdit, "");
  opt->click(ui::IDOK);
  ASSERT_EQ(adapter.messageBoxes().size(), 1u);
  EXPECT_EQ(adapter.messageBoxes()[0].text, kEmptySeparatorMessage);
  EXPECT_FALSE(opt->ended());
  EXPECT_STREQ(program.settings.lastReplace.wordSeparator, ">");

  // Two characters are typed, but the separator is a single one: of "#=" only "#" is stored.
  opt->type(kSeparatorEdit, "#=");
  opt->click(ui::IDOK);
  EXPECT_TRUE(opt->ended());
  EXPECT_STREQ(program.settings.lastReplace.wordSeparator, "#");

  // A new dialog shows the stored "#", and Escape drops the "%" typed over it.
  TemplateDialog* cancelled = Open("dlgReplOpt");
  ASSERT_NE(cancelled, nullptr);
  EXPECT_EQ(cancelled->text(kSeparatorEdit), "#");
  cancelled->type(kSeparatorEdit, "%");
  cancelled->pressEscape();
  EXPECT_TRUE(cancelled->ended());
  EXPECT_STREQ(program.settings.lastReplace.wordSeparator, "#");

  // The new separator splits the next run's script: ">" is now part of a word.
  TemplateDialog* d = Open();
  ASSERT_NE(d, nullptr);
  // "a>b#c" is cut at '#', giving "a>b" and "c". The empty mask does not stop the start.
  Fill(d, tree, "", kReplaceWordsButton, "a>b#c");
  EXPECT_EQ(d->text(kHelpLine), "WORD1 will be replaced by WORD2: WORD1#WORD2");
  d->click(kStartButton);
  const ReplaceRequest* request = RunRequest();
  ASSERT_NE(request, nullptr);
  ASSERT_EQ(request->rules.size(), 1u);
  EXPECT_STREQ(request->rules[0].word1, "a>b");
  EXPECT_STREQ(request->rules[0].word2, "c");
}

// The options dialog's "follow links" box reaches the next run's request, and shows as it was
// left the next time.
TEST_F(ReplaceDialogTest, FollowLinksBoxReachesTheNextRun) {
  TemplateDialog* opt = Open("dlgReplOpt");
  ASSERT_NE(opt, nullptr);
  // The box is expected to be off at first, which holds only while a test that turns it on also
  // turns it off again at its end.
  EXPECT_FALSE(opt->isChecked(kFollowLinksBox));
  opt->setChecked(kFollowLinksBox, true);
  opt->click(ui::IDOK);
  ASSERT_TRUE(opt->ended());
  TemplateDialog* again = Open("dlgReplOpt");
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->isChecked(kFollowLinksBox));
  // Accepting the dialog with the box untouched must keep it checked, since the run started below
  // relies on it.
  again->click(ui::IDOK);

  TemplateDialog* d = Open();
  ASSERT_NE(d, nullptr);
  Fill(d, tree, "", kReplaceWordsButton, "a>b");
  d->click(kStartButton);
  const ReplaceRequest* request = RunRequest();
  ASSERT_NE(request, nullptr);
  EXPECT_TRUE(request->followLinks);

  TemplateDialog* off = Open("dlgReplOpt");  // left unchecked for the tests after this one
  ASSERT_NE(off, nullptr);
  off->setChecked(kFollowLinksBox, false);
  off->click(ui::IDOK);
}

// The frame's commands reach the replace dialogs and window: Ctrl+R and New Replace open the
// configuration dialog, command 43 the separator dialog, and Stop reaches the active run.
TEST(ReplaceFrameTest, FrameCommandsReachTheReplaceDialogsAndWindow) {
  CurrentTempDir dir;
  // Each file holds a word that the script would replace, so a run that was not stopped in time
  // would show in the counts and in the files.
  for (int i = 0; i < 5; ++i) WriteFile(dir / ("f" + std::to_string(i) + ".txt"), "foo\n");
  // Declared before the adapter, so that it is destroyed after it, as in the fixture above.
  app::Program program;
  frame::RegisterWindowKinds(program);
  headless::HeadlessAdapter adapter;
  frame::FrameOptions options;
  // The program's own files are all placed in the temporary directory, and the process starter
  // below only returns false, so the test starts no process.
  options.places = {dir / "Lyrgrep.ini", dir / "lyrgrep.his", dir / "lyrshell.hlp", dir.path()};
  options.startProcess = [](const std::vector<std::string>&) { return false; };
  ui::FrameWindow* started = frame::StartProgram(adapter, program, {}, options);
  ASSERT_NE(started, nullptr);
  auto* frameWindow = static_cast<headless::HeadlessFrame*>(started);

  ASSERT_TRUE(frameWindow->chooseMenu(frame::kCmdReplaceDefaults));
  TemplateDialog* opt = adapter.findDialog("dlgReplOpt");
  ASSERT_NE(opt, nullptr);
  EXPECT_EQ(opt->text(kSeparatorEdit), ">");
  opt->pressEscape();

  ASSERT_TRUE(frameWindow->pressKey(ui::FCONTROL, 'R'));
  TemplateDialog* d = adapter.findDialog("dlgConfRepl");
  ASSERT_NE(d, nullptr);
  // The dialog must belong to the frame that received the key.
  EXPECT_EQ(d->owner(), started);
  d->type(kDirCombo, dir.path());
  d->click(kReplaceWordsButton);
  d->scriptBox(kScriptBoxControl)->setText("foo>bar");
  ui::Window* child = nullptr;
  {
    // The run waits for the window at its first report, so Stop comes before any file.
    std::lock_guard hold(adapter.mutex());
    d->click(kStartButton);
    ASSERT_TRUE(d->ended());
    child = frameWindow->mdi().activeChild();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->className(), app::kReplaceClass);
    // Stop goes to the active child, which the checks above have shown to be the replace window.
    // It has to be clicked before the lock is released, or the run could already be changing
    // files.
    ASSERT_TRUE(frameWindow->clickButton(frame::kCmdStop));
  }
  auto* status = static_cast<HeadlessChild*>(child)->find<headless::HeadlessStaticText>();
  // The run ends on its own thread, so the status line is polled until its text begins with the
  // end message. This must stay outside the locked block, because the run needs the adapter's
  // mutex to report.
  while (status->text().rfind("End of replace", 0) != 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(status->text(), "End of replace, user stop. 0 word(s) processed in 0 file(s).");
  EXPECT_EQ(ReadFile(dir / "f0.txt"), "foo\n");

  // The frame is shut down first, while the adapter still works, and must leave no child window
  // behind; only then is the program ended.
  frame::ShutdownFrame(program);
  EXPECT_TRUE(frameWindow->mdi().children().empty());
  frame::EndProgram(adapter);
}

}  // namespace
}  // namespace lyr::replace
