// The general options and About dialogs.
#include "frame/general_options_dialog.h"

#include <gtest/gtest.h>

#include "app/settings.h"
#include "frame/about_dialog.h"
#include "frame/frame_fixture.h"
#include "resources/registry.h"

namespace lyr::frame::testing {
namespace {

using headless::TemplateDialog;

// Drives the general options dialog through its menu command and checks the fields it shows
// against the settings file, and what Set, Escape and the font button leave in the program's
// settings. A test writes the settings file first, then calls start(), then open(), since the file
// is read at start-up and the menu belongs to the running frame. Further tests run the modal About
// dialog from inside a callback and compare the dialog templates with fixed numbers and texts.
class GeneralOptionsTest : public FrameTest {
 protected:
  // Finds the dialog by template name after the menu command has returned, which works because
  // this dialog is modeless. The result is null when no such dialog is open, and the pointer
  // serves only for isDialogOpen() once the dialog has closed.
  TemplateDialog* open() {
    frame_->chooseMenu(kCmdGeneralOptions);
    return adapter_.findDialog("dlgGenOpt");
  }
};

TEST_F(GeneralOptionsTest, OpensWithTheStoredWordAndTexts) {
  // The word is signed decimal text: -2147483647 is 0x80000001, so bit 31 (start with nothing) and
  // bit 0 (keep backups) are set and the other boxes must be clear.
  writeSettings("[general options]\ngow=-2147483647\neditor=vim\nExMask=*.o\n");
  start();
  TemplateDialog* d = open();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->caption(), "set general options");
  EXPECT_TRUE(d->isChecked(kGenOptKeepBackup));  // 0x1
  EXPECT_FALSE(d->isChecked(kGenOptSyntaxHigh));
  EXPECT_TRUE(d->isChecked(kGenOptBeginNone));  // none
  EXPECT_FALSE(d->isChecked(kGenOptBeginGrep));
  EXPECT_FALSE(d->isChecked(kGenOptBeginReplace));
  EXPECT_EQ(d->text(kGenOptEditor), "vim");
  EXPECT_EQ(d->text(kGenOptExMask), "*.o");
}

// Set builds the word anew from the controls rather than changing single bits in the stored one,
// so the stray 0x100 must be gone afterwards. The editor text is cut to 1023 characters.
TEST_F(GeneralOptionsTest, SetStoresOnlyTheCheckedBitsAndCutTexts) {
  writeSettings("[general options]\ngow=-2147483392\n");  // bit 31 with stray bits 0x100
  start();
  TemplateDialog* d = open();
  d->click(kGenOptKeepBackup);
  d->click(kGenOptBeginGrep);  // grep: the radio group drops "none"
  d->type(kGenOptEditor, std::string(1500, 'e'));
  d->type(kGenOptExMask, "*.bin");
  EXPECT_TRUE(d->click(ui::IDOK));
  EXPECT_FALSE(adapter_.isDialogOpen(d));
  EXPECT_EQ(program_.settings.generalOptions.load(), app::kKeepBackup | app::kStartSearch);
  EXPECT_EQ(std::string(program_.settings.general.editor), std::string(1023, 'e'));
  EXPECT_EQ(std::string(program_.settings.general.exMask), "*.bin");
}

TEST_F(GeneralOptionsTest, TheEditorsArgumentsAreShownOfferedAndSet) {
  writeSettings("[general options]\nEditorArgs=+%l \"%f\"\n");
  start();
  TemplateDialog* d = open();
  // The stored text has quotes around %f and matches none of the offered lines, so the field must
  // show free text and not just pick from its list.
  EXPECT_EQ(d->text(kGenOptEditorArguments), "+%l \"%f\"");
  std::vector<std::string> offered;
  for (int i = 0; i < d->itemCount(kGenOptEditorArguments); ++i)
    offered.push_back(d->itemText(kGenOptEditorArguments, i));
  EXPECT_EQ(offered, (std::vector<std::string>{"+%l %f", "--goto %f:%l", "--line %l %f", "%f:%l"}));
  d->type(kGenOptEditorArguments, "--goto %f:%l");
  EXPECT_TRUE(d->click(ui::IDOK));
  EXPECT_STREQ(program_.settings.general.editorArguments, "--goto %f:%l");
}

TEST_F(GeneralOptionsTest, EscapeAndOtherCommandsChangeNothing) {
  start();
  // Taken after start(), because start-up itself may change the word: one without a start bit gets
  // bit 31.
  const uint32_t before = program_.settings.generalOptions;
  TemplateDialog* d = open();
  d->click(kGenOptSyntaxHigh);
  d->type(kGenOptEditor, "emacs");
  // A command number the dialog does not act on must neither store the edits nor close it.
  d->send(ui::WM_COMMAND, ui::MakeCommand(3));
  EXPECT_TRUE(adapter_.isDialogOpen(d));
  d->pressEscape();
  EXPECT_FALSE(adapter_.isDialogOpen(d));
  EXPECT_EQ(program_.settings.generalOptions.load(), before);
  EXPECT_STRNE(program_.settings.general.editor, "emacs");
}

TEST_F(GeneralOptionsTest, ResultsFontAppliesToResultsAndReplaceWindowsAndClosesTheDialog) {
  start();
  StandIn results, replace, editor;
  openChild(app::kResultsClass, results);
  openChild(app::kEditorClass, editor);
  openChild(app::kReplaceClass, replace);
  const std::string editorBefore = program_.settings.general.editor;
  TemplateDialog* d = open();
  // Typed but never confirmed with Set: choosing the font closes the dialog and drops this text.
  d->type(kGenOptEditor, "lost-editor");
  ui::FontDescription chosen{"Mono", 700, -13, true};
  // Queued before the click, as the font dialog is answered while the click is being handled.
  adapter_.answerFont(chosen);
  d->click(kGenOptResultsFont);
  EXPECT_FALSE(adapter_.isDialogOpen(d));
  EXPECT_EQ(std::string(program_.settings.general.editor), editorBefore);
  ASSERT_EQ(adapter_.fontDialogs().size(), 1u);
  EXPECT_TRUE(adapter_.fontDialogs()[0].fixedPitchOnly);
  EXPECT_EQ(adapter_.fontDialogs()[0].owner, nullptr);
  // The lastFont pointers start out null, so this has to stop the test before they are
  // dereferenced.
  ASSERT_TRUE(results.fontSet && replace.fontSet);
  EXPECT_EQ(*results.lastFont, chosen);
  EXPECT_EQ(*replace.lastFont, chosen);
  // An editor that is already open is not told of the new font.
  EXPECT_FALSE(editor.fontSet);
  // A new editor window takes it from its slot; the text form persists.
  ASSERT_NE(app::CurrentFont(frame_, app::kEditorFontSlot), nullptr);
  EXPECT_EQ(*app::CurrentFont(frame_, app::kEditorFontSlot), chosen);
  EXPECT_EQ(app::FormFontText(program_.settings.resultsFont), "Mono,700,-13");
  // Cancelled: nothing changes.
  d = open();
  // The one queued answer was used up by the first font dialog, so this one ends without a choice.
  d->click(kGenOptResultsFont);
  EXPECT_EQ(app::FormFontText(program_.settings.resultsFont), "Mono,700,-13");
}

TEST_F(FrameTest, AboutShowsTheVersionTexts) {
  const std::string text = AboutText();
  // rfind with position 0 can match only at the very start, so the result 0 means that the text
  // begins with this block.
  EXPECT_EQ(text.rfind("\n==== Lyrshell v1.01.02 =====\ngrep v1.01.05\nreplace v1.00.01\n"
                       "edit vtest Beta 1\n\n=====\n\n",
                       0),
            0u);
  EXPECT_LT(text.size(), 264u);
  // Two credit lines, each followed by a blank line, then the closing marker.
  const std::string tail = text.substr(text.find("=====\n\n") + 7);
  // Guards the substr below, which would throw if size() - 5 wrapped around to a huge position.
  ASSERT_GE(tail.size(), 5u);
  EXPECT_EQ(tail.substr(tail.size() - 5), "=====");
  // Two credit lines with two line ends each make four; the next check places the first blank line
  // directly after the first credit.
  EXPECT_EQ(std::count(tail.begin(), tail.end(), '\n'), 4);
  EXPECT_EQ(tail.find("\n\n"), tail.find('\n'));

  start();
  std::string shown;
  // The handler is set before the menu command, since chooseMenu() returns only after the modal
  // dialog has ended. It must close the dialog itself, here with Enter.
  adapter_.onModal("dlgAbout", [&](TemplateDialog& d) {
    shown = d.text(kAboutText);
    EXPECT_TRUE(d.isModal());
    EXPECT_EQ(d.owner(), frame_);
    d.pressEnter();
  });
  frame_->chooseMenu(kCmdAbout);
  EXPECT_EQ(shown, text);
  EXPECT_TRUE(adapter_.openDialogs().empty());
}

// The frame's own templates carry the numbers, texts and geometry the program relies on.
TEST(FrameTemplates, GeneralOptionsAndAboutTemplates) {
  // Spelled in capitals on purpose of the check: the lookup ignores case, while the dialog is
  // opened as "dlgGenOpt".
  const ui::DialogTemplate* gen = res::FindDialog("DLGGENOPT");
  ASSERT_NE(gen, nullptr);
  EXPECT_EQ(std::make_tuple(gen->x, gen->y, gen->cx, gen->cy), std::make_tuple(97, 78, 391, 184));
  std::map<int, std::string> texts;
  // Controls without a number are left out, and a null text counts as empty. Comparing the whole
  // map also catches a control that was added or lost.
  for (const auto& c : gen->controls)
    if (c.id != ui::kNoControl) texts[c.id] = c.text ? c.text : "";
  EXPECT_EQ(texts, (std::map<int, std::string>{{1, "S&et"},
                                               {3, "mask d'exclusion"},
                                               {100, "&keep .bak file"},
                                               {101, "&Syntaxe high"},
                                               {102, "begin with"},
                                               {110, "grep"},
                                               {111, "replace"},
                                               {112, "none"},
                                               {113, ""},
                                               {114, ""},
                                               {115, ""},
                                               {120, "Results font"}}));
  const ui::DialogTemplate* about = res::FindDialog("dlgAbout");
  ASSERT_NE(about, nullptr);
  EXPECT_STREQ(about->caption, "About");
  EXPECT_EQ(about->controls.size(), 2u);
}

}  // namespace
}  // namespace lyr::frame::testing
