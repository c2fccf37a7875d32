// Tests of the editor window on the in-memory adapter: loading, layout, the list of windows,
// saving byte for byte with and without ".bak" copies, failed saves, the Update command's state,
// the position display, and showing a result's line.
#include "editor/editor_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "app/commands.h"
#include "app/program.h"
#include "editor/editor_kind.h"
#include "platform/file_output.h"
#include "platform/headless/headless_adapter.h"
#include "platform/headless/headless_windows.h"
#include "support/temp_dir.h"

namespace lyr::editor {
namespace {

using headless::HeadlessChild;
using headless::HeadlessRichText;
using headless::HeadlessStatusBar;
using lyr::testing::ReadFile;
using lyr::testing::TempDir;

// Tests the editor window under a frame made by hand, whose procedure answers every message with
// 0. SetUp registers the editor's class, creates the frame and fills the program's services and
// options, which the opening functions then work from. The tests open windows, type into the rich
// edit control, and compare the file, the status bar and the message boxes with what they expect.
// Option bits are set in program_.settings before the open or save they are meant for. TearDown
// closes the windows still open and checks that the program's list of them is empty.
intptr_t FrameProc(ui::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

// The item starts grayed, and the toolbar button below carries the same command, 12.
// UpdateEnabled() needs both to be there, as it compares their states.
constexpr ui::MenuItem kItems[] = {{12, "&Update", ui::MF_GRAYED}};
constexpr ui::MenuPopup kPopups[] = {{"&Control", kItems}};
constexpr ui::MenuTemplate kMenu{"MASTER", kPopups};
constexpr ui::ToolbarButton kButtons[] = {{8, 12, -1, false}};
constexpr ui::ToolbarTemplate kToolbar{kButtons, {}, {}, 16};

class EditorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The class must be known to the adapter before the first editor window is created with it.
    adapter_.registerClass({app::kEditorClass, MdiEditProc, "edit.ico"});
    ui::FrameSpec spec;
    spec.className = "Lyrshell";
    spec.rect = {0, 0, 816, 658};
    spec.menu = &kMenu;
    spec.toolbar = &kToolbar;
    spec.proc = FrameProc;
    frameWindow_ = adapter_.createFrame(spec);
    ASSERT_NE(frameWindow_, nullptr);
    app::AttachProgram(adapter_, program_);
    editor::RegisterEditorKind(program_);
    program_.services.frame = frameWindow_;
    program_.services.mdiClient = frameWindow_->mdiClient();
    // Highlighting is the default here; a test that assigns other options replaces the whole
    // value, this bit included.
    program_.settings.generalOptions = app::kSyntaxHighlight;
  }
  void TearDown() override {
    for (ui::Window* w : mdi()->children()) w->close();
    EXPECT_EQ(EditorListOf(program_), nullptr) << "a closed window left its record in the list";
  }

  ui::MdiClient* mdi() { return frameWindow_->mdiClient(); }
  // This cast and the two below hold because all windows and controls come from the headless
  // adapter.
  static HeadlessChild* Child(EditorWindow* e) { return static_cast<HeadlessChild*>(e->window); }
  static HeadlessRichText* View(EditorWindow* e) {
    return static_cast<HeadlessRichText*>(e->richEdit);
  }
  static HeadlessStatusBar* Bar(EditorWindow* e) {
    return static_cast<HeadlessStatusBar*>(e->statusBar);
  }
  // Reads the command's state in both places and reports a difference as a failure; the menu's
  // state is the one returned.
  bool UpdateEnabled() {
    const bool menu = frameWindow_->isMenuItemEnabled(app::kCmdUpdate);
    EXPECT_EQ(menu, frameWindow_->isButtonEnabled(app::kCmdUpdate))
        << "menu item and button differ";
    return menu;
  }

  // Members are destroyed in reverse order, so the adapter goes first, while the program is still
  // there.
  app::Program program_;  // outlives the adapter
  headless::HeadlessAdapter adapter_;
  ui::FrameWindow* frameWindow_ = nullptr;
  TempDir dir_;
};

TEST_F(EditorWindowTest, OpensTheFileHighlightedWithItsLayout) {
  // Braces and backslashes have a meaning in RTF, so the text read back below also shows that they
  // were escaped on the way in.
  const std::string path = dir_.write("a.c", "int x;\nchar *s = \"{\\\\}\";\n");
  EditorWindow* e = OpenEditorWindow(program_, path);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(EditorListOf(program_), e);
  EXPECT_EQ(e->window->className(), "MdiEdit");
  EXPECT_EQ(e->window->userData(), e);
  EXPECT_EQ(e->window->caption(), path);
  EXPECT_EQ(e->stream, nullptr);
  // The numbers are right edges: the first part ends at 100, and -1 lets the second run to the end
  // of the bar.
  EXPECT_EQ(Bar(e)->parts(), (std::vector<int>{100, -1}));
  EXPECT_EQ(Bar(e)->text(0), "(l:c) =1:1");
  // The view keeps a margin of 10 on each side, hence 20 off the width and the height, and leaves
  // room for the status bar.
  const ui::Size size = e->window->clientSize();
  EXPECT_EQ(e->richEdit->place(),
            (ui::Rect{10, 10, size.width - 20, size.height - 20 - e->statusHeight}));
  EXPECT_EQ(e->richEdit->plainText(), ReadFile(path));
  // An empty slot: the system's fixed-pitch font, a description without a face.
  EXPECT_EQ(View(e)->font(), (ui::FontDescription{"", 0, 0, true}));
  const auto runs = View(e)->content();
  ASSERT_GE(runs.size(), 3u);
  // C8 is 200, the blue of entry 3 in the prologue's colour table, which the \cf3 before a keyword
  // selects.
  EXPECT_EQ(runs[0], (ui::TextRun{"int", "", 0, 0x0000C8, true}));  // in the view's font
  EXPECT_EQ(runs[1].text, " x;\n");
  EXPECT_FALSE(runs[1].bold);
  EXPECT_EQ(runs[2].text, "char");
  EXPECT_TRUE(runs[2].bold);

  // A resize must lay out both controls again: 300 - 20 = 280 wide and 200 - 20 = 180 high, less
  // the bar. The bar itself has no margin and spans the full width.
  Child(e)->resize(300, 200);
  EXPECT_EQ(e->richEdit->place(), (ui::Rect{10, 10, 280, 180 - e->statusHeight}));
  EXPECT_EQ(e->statusBar->place(), (ui::Rect{0, 200 - e->statusHeight, 300, e->statusHeight}));
}

TEST_F(EditorWindowTest, WithoutHighlightingTheFileIsOnePlainRunInTheEditorsFont) {
  program_.settings.generalOptions = 0;
  // The slot is filled before the window is opened, so the view shows this font from the start.
  // The single run names no face and no size of its own.
  const ui::FontDescription font{"Mono", 400, -13, true};
  program_.services.fonts[app::kEditorFontSlot] = font;
  const std::string path = dir_.write("a.c", "int x;\n");
  EditorWindow* e = OpenEditorWindow(program_, path);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(View(e)->font(), font);
  EXPECT_EQ(View(e)->content(), (std::vector<ui::TextRun>{{"int x;\n", "", 0, 0, false}}));
}

TEST_F(EditorWindowTest, AMissingFileGivesAnEmptyViewAndASaveCreatesIt) {
  // A file that does not exist is no load error: no message box appears and saving is allowed. The
  // save can create it because its directory exists; a missing directory is among the failed saves
  // further down.
  const std::string path = dir_.path("new.c");
  EditorWindow* e = OpenEditorWindow(program_, path);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->richEdit->plainText(), "");
  EXPECT_TRUE(adapter_.messageBoxes().empty());
  e->richEdit->typeText("void f();\n");
  EXPECT_TRUE(SaveEditorWindow(e));
  EXPECT_EQ(ReadFile(path), "void f();\n");
}

TEST_F(EditorWindowTest, ASavedFileKeepsEveryByteTheUserDidNotChange) {
  // These contents cover an empty file, a last line without an end, CR LF, NUL bytes, invalid
  // UTF-8, text that looks like RTF, and a very long line. The string with NULs is given its
  // length, 15, because it would otherwise end at the first NUL.
  const std::string contents[] = {
      "",
      "int main(void) {\n  return 0;\n}\n",
      "no line end at the end; int",
      "crlf\r\nlines\r\n\r\n",
      std::string("nul\0bytes\0 int\0", 15),
      "invalid utf-8 \xff\xfe \xc3\x28 latin \xe9t\xe9 {\\b x}\n",
      std::string(3000, 'w') + " long line\n",
  };
  // Both ways of loading are run, highlighted and plain, since each has to give back the same
  // bytes.
  for (uint32_t options : {uint32_t{app::kSyntaxHighlight}, uint32_t{0}}) {
    program_.settings.generalOptions = options;
    for (const std::string& content : contents) {
      const std::string path = dir_.write("f.c", content);
      EditorWindow* e = OpenEditorWindow(program_, path);
      ASSERT_NE(e, nullptr);
      ASSERT_TRUE(SaveEditorWindow(e));
      EXPECT_EQ(ReadFile(path), content) << "unchanged, options " << options;
      // With the caret at 0 the expected file is simply the typed text followed by the old
      // content.
      e->richEdit->setCaretPosition(0);
      e->richEdit->typeText("/*x*/");
      ASSERT_TRUE(SaveEditorWindow(e));
      EXPECT_EQ(ReadFile(path), "/*x*/" + content) << "edited, options " << options;
      EXPECT_EQ(e->statusBar->text(1), "File updated.");
      EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
      // Every round uses the name f.c again, so the window is closed before the file gets its next
      // content.
      e->window->close();
    }
  }
}

TEST_F(EditorWindowTest, KeepBakGivesTheBakTheContentBeforeThisSave) {
  program_.settings.generalOptions = app::kKeepBackup;
  const std::string path = dir_.write("f.c", "first\n");
  // This older copy must be replaced by the first save, not kept beside it.
  dir_.write("f.c.bak", "an old copy\n");
  EditorWindow* e = OpenEditorWindow(program_, path);
  ASSERT_NE(e, nullptr);
  e->richEdit->typeText("second ");
  ASSERT_TRUE(SaveEditorWindow(e));
  EXPECT_EQ(ReadFile(path), "second first\n");
  EXPECT_EQ(ReadFile(path + ".bak"), "first\n");
  // The caret stands after "second ", so the file becomes "second third first". The copy then
  // holds "second first", the state before this save and not the one when the window was opened.
  e->richEdit->typeText("third ");
  ASSERT_TRUE(SaveEditorWindow(e));
  EXPECT_EQ(ReadFile(path + ".bak"), "second first\n");

  program_.settings.generalOptions = 0;  // without the option an old copy is left alone
  ASSERT_TRUE(SaveEditorWindow(e));
  EXPECT_EQ(ReadFile(path + ".bak"), "second first\n");
}

TEST_F(EditorWindowTest, TheFileAndItsNewBakKeepTheFilesPermissions) {
  namespace fs = std::filesystem;
  program_.settings.generalOptions = app::kKeepBackup;
  const std::string path = dir_.write("p.c", "x\n");
  // This is mode 0640. A new file would get 0644 under the common umask 022, so a save that did
  // not carry the mode over would show.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EditorWindow* e = OpenEditorWindow(program_, path);
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(SaveEditorWindow(e));
  EXPECT_EQ(fs::status(path).permissions(), fs::status(path + ".bak").permissions());
  EXPECT_EQ(fs::status(path).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(EditorWindowTest, AFailedSaveSaysSoAndLosesNothing) {
  struct Case {
    const char* name;
    std::string file;         // the file the window is opened on
    std::string occupiedBak;  // made a directory, so that no copy can take its name
    uint32_t options;
    std::string_view message;
  };
  // The first file can be neither read nor created. The second is readable, but a directory sits
  // on its backup's name. The third is itself a directory, so its content was never loaded, and
  // the save must refuse instead of writing the view's text.
  const Case cases[] = {
      {"no such directory", dir_.path("missing/f.c"), "", 0, kNotUpdatedText},
      {"the .bak cannot be written", dir_.write("g.c", "old\n"), dir_.path("g.c.bak"),
       app::kKeepBackup, kBackupFailedText},
      {"the file could not be read when opened", dir_.path("sub"), "", 0, kNotLoadedText},
  };
  // The table only names this path; the directory has to exist before the window is opened on it.
  std::filesystem::create_directory(dir_.path("sub"));
  for (const Case& c : cases) {
    program_.settings.generalOptions = c.options;
    if (!c.occupiedBak.empty()) std::filesystem::create_directory(c.occupiedBak);
    const std::string before = ReadFile(c.file);
    EditorWindow* e = OpenEditorWindow(program_, c.file);
    ASSERT_NE(e, nullptr) << c.name;
    e->richEdit->typeText("new ");
    EXPECT_FALSE(SaveEditorWindow(e)) << c.name;
    EXPECT_EQ(e->statusBar->text(1), c.message) << c.name;
    EXPECT_EQ(ReadFile(c.file), before) << c.name;
    EXPECT_TRUE(e->richEdit->isModified()) << c.name;
    // The text still counts as modified after the failed save, so closing asks, and the answer has
    // to be queued first.
    adapter_.answerMessageBox(ui::IDNO);  // close without saving
    e->window->close();
  }
  // No temporary file is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path("")))
    EXPECT_EQ(entry.path().filename().string().find(".lyrtmp"), std::string::npos) << entry.path();
}

// Regression: a window with changes closed silently and the changes were gone.
TEST_F(EditorWindowTest, ClosingWithChangesAsksSaveDiscardOrCancel) {
  struct Case {
    const char* name;
    std::vector<int> answers;
    bool staysOpen;
    std::string fileAfter;
  };
  const Case cases[] = {
      {"cancel keeps the window and its changes", {ui::IDCANCEL}, true, "old\n"},
      {"no closes without saving", {ui::IDNO}, false, "old\n"},
      {"yes saves, then closes", {ui::IDYES}, false, "new old\n"},
  };
  for (const Case& c : cases) {
    const std::string path = dir_.write("q.c", "old\n");
    EditorWindow* e = OpenEditorWindow(program_, path);
    ASSERT_NE(e, nullptr) << c.name;
    // Held apart from e, which is used after the close only if the window stayed open.
    ui::Window* window = e->window;
    e->richEdit->typeText("new ");
    // The record of boxes grows over the whole test, so each case counts from here and expects
    // exactly one more.
    const size_t boxes = adapter_.messageBoxes().size();
    for (int a : c.answers) adapter_.answerMessageBox(a);
    window->close();
    ASSERT_EQ(adapter_.messageBoxes().size(), boxes + 1) << c.name;
    const headless::MessageBoxRecord box = adapter_.messageBoxes().back();
    // The flags can hold more than the choice of buttons, so the other bits are masked out.
    EXPECT_EQ(box.flags & ui::MB_BUTTONS, ui::MB_YESNOCANCEL) << c.name;
    EXPECT_NE(box.text.find(path), std::string::npos) << box.text;
    EXPECT_EQ(box.caption, std::string(kUnsavedCaption));
    EXPECT_EQ(mdi()->children().size(), c.staysOpen ? 1u : 0u) << c.name;
    EXPECT_EQ(FindEditorWindow(program_, path) != nullptr, c.staysOpen) << c.name;
    EXPECT_EQ(ReadFile(path), c.fileAfter) << c.name;
    if (c.staysOpen) {
      EXPECT_TRUE(e->richEdit->isModified());
      // A window left open by Cancel is closed here with No, so the next case can open q.c with
      // fresh content.
      adapter_.answerMessageBox(ui::IDNO);
      window->close();
    }
    ASSERT_TRUE(mdi()->children().empty()) << c.name;
  }
  // A window without changes closes without a question; one whose save fails stays open.
  const size_t boxes = adapter_.messageBoxes().size();
  OpenEditorWindow(program_, dir_.write("r.c", "x\n"))->window->close();
  EXPECT_EQ(adapter_.messageBoxes().size(), boxes);
  EditorWindow* e = OpenEditorWindow(program_, dir_.path("missing/s.c"));
  e->richEdit->typeText("y");
  // The user answers Yes, but the directory is missing and the save fails. Closing anyway would
  // lose the typed text.
  adapter_.answerMessageBox(ui::IDYES);
  e->window->close();
  EXPECT_EQ(mdi()->children().size(), 1u);
  EXPECT_EQ(e->statusBar->text(1), kNotUpdatedText);
  adapter_.answerMessageBox(ui::IDNO);
  e->window->close();
}

TEST_F(EditorWindowTest, ASaveThroughASymbolicLinkRewritesItsTarget) {
  const std::string target = dir_.write("real.c", "old\n");
  const std::string link = dir_.path("link.c");
  std::filesystem::create_symlink(target, link);
  EditorWindow* e = OpenEditorWindow(program_, link);
  ASSERT_NE(e, nullptr);
  e->richEdit->typeText("new ");
  ASSERT_TRUE(SaveEditorWindow(e));
  // Moving a new file onto the link's own name would leave a regular file there and the target
  // unchanged.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFile(target), "new old\n");
}

TEST_F(EditorWindowTest, TheListFindsEachFileOnceAndForgetsClosedWindows) {
  const std::string a = dir_.write("a.c", "a\n");
  const std::string b = dir_.write("b.c", "b\n");
  EditorWindow* ea = OpenEditorWindow(program_, a);
  EditorWindow* eb = OpenEditorWindow(program_, b);
  ASSERT_TRUE(ea && eb);
  // New windows go to the head of the list, so it now runs from eb to ea.
  EXPECT_EQ(EditorListOf(program_), eb);
  EXPECT_EQ(eb->next, ea);
  EXPECT_EQ(FindEditorWindow(program_, a), ea);
  EXPECT_EQ(FindEditorWindow(program_, dir_.path("./b.c")),
            eb);  // the same file under another name
  // Names differing only in case are different files, and a file without a window gives null.
  EXPECT_EQ(FindEditorWindow(program_, dir_.path("A.c")), nullptr);
  EXPECT_EQ(FindEditorWindow(program_, dir_.path("c.c")), nullptr);

  // Neither call may open a second window for a file that already has one; one goes without a
  // line, the other through the plain open function.
  ShowInEditor(program_, a, false, 0);
  OpenFileInEditor(program_, b);
  EXPECT_EQ(mdi()->children().size(), 2u);

  // ea is the last record, so removing it must clear the next pointer of the one before it.
  ea->window->close();  // the record at the end of the list
  EXPECT_EQ(FindEditorWindow(program_, a), nullptr);
  EXPECT_EQ(EditorListOf(program_), eb);
  EXPECT_EQ(eb->next, nullptr);
}

TEST_F(EditorWindowTest, UpdateIsAvailableWhileAnEditorWindowHasTheFocus) {
  EXPECT_FALSE(UpdateEnabled());
  EditorWindow* e = OpenEditorWindow(program_, dir_.write("a.c", "a\n"));
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(UpdateEnabled());
  EXPECT_EQ(adapter_.focusControl(), e->richEdit);
  // The command follows the focus messages: losing the focus disables it while the window stays
  // open, and getting it back enables it again.
  e->window->send(ui::WM_KILLFOCUS);
  EXPECT_FALSE(UpdateEnabled());
  mdi()->activate(e->window);
  e->window->send(ui::WM_SETFOCUS);
  EXPECT_TRUE(UpdateEnabled());
  // Closing the window that has the focus must also disable the command, as no editor is left to
  // save.
  e->window->close();
  EXPECT_FALSE(UpdateEnabled());
}

TEST_F(EditorWindowTest, TheUpdateOperationOfTheKindSavesTheWindow) {
  const app::ChildKind kind = program_.kinds.find("MdiEdit");
  ASSERT_NE(kind.update, nullptr);
  ASSERT_NE(kind.openFile, nullptr);
  EXPECT_EQ(kind.proc, MdiEditProc);
  EXPECT_EQ(kind.stop, nullptr);  // Stop on an editor window does nothing
  const std::string path = dir_.write("a.c", "a\n");
  kind.openFile(program_, path);
  ui::Window* child = mdi()->activeChild();
  ASSERT_NE(child, nullptr);
  auto* e = static_cast<EditorWindow*>(child->userData());
  e->richEdit->typeText("b");
  // The operation gets only the child window and reports a result code, not a bool.
  EXPECT_EQ(kind.update(child), app::kUpdated);
  EXPECT_EQ(ReadFile(path), "ba\n");
}

TEST_F(EditorWindowTest, TheRightButtonShowsTheCaretsLineAndColumn) {
  EditorWindow* e = OpenEditorWindow(program_, dir_.write("a.c", "ab\ncde\n"));
  ASSERT_NE(e, nullptr);
  e->richEdit->setCaretPosition(5);
  // The click's coordinates do not matter to the display, which comes from the caret.
  View(e)->rightClick(3, 4);
  EXPECT_EQ(e->statusBar->text(0), "(l:c) =2:3");

  struct Case {
    std::string text;
    int caret;
    std::string shown;
  };
  // A caret past the end is held at the end: 99 in "ab" gives column 3, and 6 in "x\nab\n" becomes
  // 5, the start of the empty third line.
  const Case cases[] = {
      {"", 0, "(l:c) =1:1"},       {"abc", 3, "(l:c) =1:4"}, {"a\n\nb", 2, "(l:c) =2:1"},
      {"a\n\nb", 3, "(l:c) =3:1"}, {"ab", 99, "(l:c) =1:3"}, {"x\nab\n", 6, "(l:c) =3:1"},
  };
  for (const Case& c : cases) {
    e->richEdit->setContent({ui::TextRun{c.text, "", 0, 0, false}});
    e->richEdit->setCaretPosition(c.caret);
    View(e)->rightClick(0, 0);
    EXPECT_EQ(e->statusBar->text(0), c.shown) << c.text;
  }
}

TEST_F(EditorWindowTest, ThePositionFollowsTheCaretWithoutAClick) {
  EditorWindow* e = OpenEditorWindow(program_, dir_.write("a.c", "ab\ncde\n"));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->statusBar->text(0), "(l:c) =1:1");
  e->richEdit->setCaretPosition(5);
  EXPECT_EQ(e->statusBar->text(0), "(l:c) =2:3");
  e->richEdit->typeText("xy\nz");
  EXPECT_EQ(e->statusBar->text(0), "(l:c) =3:2");
  // Set by hand, so the check below can tell that a caret move rewrites the first part alone.
  e->statusBar->setText(1, "File updated.");
  e->richEdit->setCaretPosition(0);
  EXPECT_EQ(e->statusBar->text(0), "(l:c) =1:1");
  EXPECT_EQ(e->statusBar->text(1), "File updated.");  // the second part is left alone
}

TEST_F(EditorWindowTest, ShowingALineScrollsItToTheTopOfTheWindow) {
  std::string lines;
  for (int i = 1; i <= 100; ++i) lines += "line " + std::to_string(i) + "\n";
  const std::string path = dir_.write("long.c", lines);
  const std::string other = dir_.write("other.c", "x\n");
  ShowInEditor(program_, path, true, 50);
  EditorWindow* e = FindEditorWindow(program_, path);
  ASSERT_NE(e, nullptr);
  // firstVisibleLine() counts from 0, while the line passed in and the status bar count from 1.
  EXPECT_EQ(e->richEdit->firstVisibleLine(), 49);
  EXPECT_EQ(e->statusBar->text(0), "(l:c) =50:1");  // the caret at the start of the line
  // Brings another window to the front, so the first case below must activate the long file's
  // window again.
  ShowInEditor(program_, other, false, 0);
  EXPECT_NE(mdi()->activeChild(), e->window);
  struct Case {
    int64_t line;
    int first;
    const char* position;  // a line that does not exist leaves the caret where it was
  };
  const Case cases[] = {{10, 9, "10:1"},    {10, 9, "10:1"},       {0, 0, "10:1"},  {1, 0, "1:1"},
                        {100, 99, "100:1"}, {70000, 100, "100:1"}, {-5, 0, "100:1"}};
  for (const Case& c : cases) {
    ShowInEditor(program_, path, true, c.line);
    EXPECT_EQ(mdi()->activeChild(), e->window);
    EXPECT_EQ(e->richEdit->firstVisibleLine(), c.first) << c.line;
    EXPECT_EQ(e->statusBar->text(0), std::string("(l:c) =") + c.position) << c.line;
  }
  EXPECT_EQ(mdi()->children().size(), 2u);

  // Line numbers past 65535 are taken whole.
  std::string many;
  // One line more than the one asked for. A number cut to 16 bits would become 70000 - 65536 =
  // 4464 and scroll to the wrong place.
  for (int i = 1; i <= 70001; ++i) many += "x\n";
  const std::string big = dir_.write("big.c", many);
  ShowInEditor(program_, big, true, 70000);
  ASSERT_NE(FindEditorWindow(program_, big), nullptr);
  EXPECT_EQ(FindEditorWindow(program_, big)->richEdit->firstVisibleLine(), 69999);
}

TEST_F(EditorWindowTest, ShowingALineMarksTheWordsFoundInIt) {
  const std::string path = dir_.write("m.c", "int a;\nint needle = 1; /* needle */\nint b;\n");
  std::string asked;
  // Notes the line it is asked about and returns the same spans for any line, so the test checks
  // what is passed along, not how words are found. A span is a start and a length.
  const ui::SpanFinder finder = [&asked](std::string_view line) {
    asked = line;
    return std::vector<ui::TextSpan>{{4, 6}, {24, 6}};
  };
  ShowInEditor(program_, path, true, 2, finder);
  EditorWindow* e = FindEditorWindow(program_, path);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(asked, "int needle = 1; /* needle */");  // the line's bytes, without its end
  EXPECT_EQ(e->richEdit->markedLine(), 1);
  EXPECT_EQ(e->richEdit->marks(), (std::vector<ui::TextSpan>{{4, 6}, {24, 6}}));
  // Another line moves the marks; none to find clears them.
  ShowInEditor(program_, path, true, 3, finder);
  EXPECT_EQ(asked, "int b;");
  EXPECT_EQ(e->richEdit->markedLine(), 2);
  // An empty finder must clear the earlier marks, or they would stay on a line no longer shown as
  // a result.
  ShowInEditor(program_, path, true, 1, {});
  EXPECT_EQ(e->richEdit->markedLine(), -1);
  EXPECT_TRUE(e->richEdit->marks().empty());
}

TEST_F(EditorWindowTest, ResultsWindowsReachTheEditorThroughItsKind) {
  const app::ChildKind opener = program_.kinds.fileOpener();
  // className is a C string, so its text is compared and not its address.
  EXPECT_STREQ(opener.className, app::kEditorClass);
  EXPECT_EQ(opener.showFile, &ShowInEditor);
  EXPECT_EQ(opener.openFile, &OpenFileInEditor);
}

}  // namespace
}  // namespace lyr::editor

namespace lyr::editor {
namespace {

// A save keeps the file's extended attributes, and with "keep .bak" the old file itself (its
// inode) becomes the ".bak".
TEST_F(EditorWindowTest, ASaveKeepsExtendedAttributesAndTheOldFileIsTheBak) {
  program_.settings.generalOptions = app::kKeepBackup;
  const std::string path = dir_.write("x.c", "old\n");
  // Four bytes are stored without a closing NUL; the zeroed buffer below supplies it for the
  // comparison. Not every file system takes user attributes, hence the skip.
  if (::setxattr(path.c_str(), "user.lyr", "kept", 4, 0) != 0)
    GTEST_SKIP() << "no user extended attributes here";
  struct stat before;
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  EditorWindow* e = OpenEditorWindow(program_, path);
  ASSERT_NE(e, nullptr);
  e->richEdit->typeText("new ");
  ASSERT_TRUE(SaveEditorWindow(e));
  EXPECT_EQ(ReadFile(path), "new old\n");
  char value[16] = {};
  EXPECT_EQ(::getxattr(path.c_str(), "user.lyr", value, sizeof value), 4);
  EXPECT_STREQ(value, "kept");
  struct stat bak;
  ASSERT_EQ(::stat((path + ".bak").c_str(), &bak), 0);
  // The same inode means that the old file itself took the name ".bak". The saved file is then a
  // new one, and its attribute had to be carried over.
  EXPECT_EQ(bak.st_ino, before.st_ino);
}

}  // namespace
}  // namespace lyr::editor

namespace lyr::editor {
namespace {

// A file system that refuses the move of a save (a full disk, say): "Not updated", the file and
// an older ".bak" as they were, the text still marked as modified.
TEST_F(EditorWindowTest, ASaveThatFailsAtTheMoveLosesNothing) {
  program_.settings.generalOptions = app::kKeepBackup;
  const std::string path = dir_.write("m.c", "old\n");
  // An earlier copy must survive too: a save that fails at the move may not already have replaced
  // it.
  dir_.write("m.c.bak", "older\n");
  EditorWindow* e = OpenEditorWindow(program_, path);
  ASSERT_NE(e, nullptr);
  e->richEdit->typeText("new ");
  const platform::CommitFault full{platform::CommitStep::Move, ENOSPC};
  // The program holds a pointer to a local object, so it is reset right after the save; the save
  // at the end then runs without the fault.
  program_.commitFault = &full;
  EXPECT_FALSE(SaveEditorWindow(e));
  program_.commitFault = nullptr;
  EXPECT_EQ(e->statusBar->text(1), kNotUpdatedText);
  EXPECT_EQ(ReadFile(path), "old\n");
  EXPECT_EQ(ReadFile(path + ".bak"), "older\n");
  EXPECT_TRUE(e->richEdit->isModified());
  // The same window can save once the fault is gone, and only now does the backup change from
  // "older" to "old".
  ASSERT_TRUE(SaveEditorWindow(e));
  EXPECT_EQ(ReadFile(path), "new old\n");
  EXPECT_EQ(ReadFile(path + ".bak"), "old\n");
}

}  // namespace
}  // namespace lyr::editor
