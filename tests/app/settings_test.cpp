// The program's settings: first run, the general options fix-up, the results font text, saving.
#include "app/settings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/temp_dir.h"

namespace lyr::app {
namespace {

using lyr::testing::CurrentTempDir;
using lyr::testing::ReadFile;
using lyr::testing::WriteFile;

// The settings are dirtied before loading, so the defaults must be written over old values and not
// just left in place.
TEST(Settings, FirstRunHasEveryDefaultAndSavingWritesEveryKey) {
  CurrentTempDir dir;
  const std::string path = dir.path("Lyrgrep.ini");
  Settings s;
  std::strcpy(s.lastSearch.mask, "left over");
  s.generalOptions = 0x40000000;
  // The result tells whether a results font could be made, not whether a file was found.
  EXPECT_FALSE(LoadSettings(s, path.c_str()));  // no font text: no font object
  // Loading must not create the file; only saving does.
  EXPECT_EQ(dir.listing(), "");
  EXPECT_STREQ(s.lastSearch.mask, "");
  EXPECT_STREQ(s.lastReplace.wordSeparator, ">");
  EXPECT_STREQ(s.general.editor, "xdg-open");
  EXPECT_STREQ(s.general.exMask, "*.exe *.dll *.com *.tmp *.dat");
  EXPECT_EQ(s.generalOptions.load(), kSyntaxHighlight | kStartNone);  // a new file highlights
  EXPECT_EQ(s.general.lastX, 10);
  EXPECT_EQ(s.general.lastY, 10);
  EXPECT_EQ(s.general.lastCx, 620);
  EXPECT_EQ(s.general.lastCy, 460);

  SaveSettings(s, path.c_str());
  // The whole file is compared, so the order of sections and keys counts too. The options word is
  // written as a signed 32-bit number: -2147483646 is 0x80000002, that is kStartNone with
  // kSyntaxHighlight.
  EXPECT_EQ(ReadFile(path),
            "[last search]\nmask=\noption=0\nword link=0\nword1=\nword2=\ndir=\n\n"
            "[default search]\nmask=\noption=0\nword link=0\nword1=\nword2=\ndir=\n\n"
            "[last replace]\nmask=\ndir=\noption=0\nmode=0\nWordSeparator=>\n\n"
            "[general options]\ngow=-2147483646\neditor=xdg-open\nLastX=10\nLastCx=620\n"
            "LastY=10\nLastCy=460\nGrepFont=,0,0\nExMask=*.exe *.dll *.com *.tmp *.dat\n"
            "SearchThreads=0\nEditorArgs=\nJournalLimit=1024\n");
  EXPECT_FALSE(LoadSettings(s, path.c_str()));  // ",0,0" loads no font
}

// The highlighting default applies to a file without "gow" only: a stored word keeps its meaning.
TEST(Settings, HighlightingIsOnInANewFileAndAsStoredOtherwise) {
  // The second row has a file but no "gow" key and must behave like a new file. In the last three
  // rows the stored word decides: 1073741825 is 0x40000001, which already holds a start option and
  // so gains no kStartNone.
  const struct {
    const char* file;
    uint32_t expected;
  } cases[] = {
      {"", kSyntaxHighlight | kStartNone},
      {"[general options]\neditor=vi\n", kSyntaxHighlight | kStartNone},
      {"[general options]\ngow=-2147483648\n", kStartNone},  // unticked by the user
      {"[general options]\ngow=1073741825\n", kKeepBackup | kStartSearch},
      {"[general options]\ngow=-2147483646\n", kSyntaxHighlight | kStartNone},
  };
  for (const auto& c : cases) {
    CurrentTempDir dir;
    const std::string path = dir.path("Lyrgrep.ini");
    if (*c.file) WriteFile(path, c.file);
    Settings s;
    LoadSettings(s, path.c_str());
    EXPECT_EQ(s.generalOptions.load(), c.expected) << c.file;
  }
}

// Many values are chosen to differ from the default or to be easily lost on the way: blanks at the
// ends of texts, quotes, a zero, an empty text and a full buffer.
TEST(Settings, EverySettingSurvivesSaveAndLoad) {
  CurrentTempDir dir;
  const std::string path = dir.path("Lyrgrep.ini");
  Settings s;
  LoadSettings(s, path.c_str());
  std::strcpy(s.lastSearch.mask, "*.c *.h ");
  s.lastSearch.option = 0x3F;
  s.lastSearch.wordLink = 3;
  std::strcpy(s.lastSearch.word1, " main");
  std::strcpy(s.defaultSearch.dir, "/home/me/src/");
  s.defaultSearch.wordLink = 2;
  std::strcpy(s.lastReplace.wordSeparator, "|");
  s.lastReplace.mode = 4;
  // memset writes no terminator, so the string relies on the last byte of the array still being
  // zero.
  std::memset(s.general.editor, 'e', sizeof s.general.editor - 1);  // full: 1023 characters
  // Zero must be told apart from a missing key, which would load as 10.
  s.general.lastX = 0;
  s.general.lastCy = 999;
  // The empty text has to be stored as an empty value. Were the key left out, loading would bring
  // back the default list of masks.
  std::strcpy(s.general.exMask, "");
  std::strcpy(s.general.editorArguments, "--goto \"%f:%l\"");
  s.generalOptions = kKeepBackup | kSyntaxHighlight | kStartSearch;
  // Only the font description is set, not general.grepFont. Saving forms the text from the
  // description, which is why "Courier New,700,-13" is expected after loading.
  s.resultsFont.face = "Courier New";
  s.resultsFont.weight = 700;
  s.resultsFont.height = -13;
  SaveSettings(s, path.c_str());

  Settings back;  // a program started anew
  EXPECT_TRUE(LoadSettings(back, path.c_str()));
  EXPECT_STREQ(back.lastSearch.mask, "*.c *.h ");
  EXPECT_EQ(back.lastSearch.option, 0x3F);
  EXPECT_EQ(back.lastSearch.wordLink, 3);
  EXPECT_STREQ(back.lastSearch.word1, " main");
  EXPECT_STREQ(back.defaultSearch.dir, "/home/me/src/");
  EXPECT_EQ(back.defaultSearch.wordLink, 2);
  EXPECT_STREQ(back.lastReplace.wordSeparator, "|");
  EXPECT_EQ(back.lastReplace.mode, 4);
  EXPECT_EQ(std::string(back.general.editor), std::string(sizeof back.general.editor - 1, 'e'));
  EXPECT_EQ(back.general.lastX, 0);
  EXPECT_EQ(back.general.lastCy, 999);
  EXPECT_STREQ(back.general.exMask, "");
  EXPECT_STREQ(back.general.editorArguments, "--goto \"%f:%l\"");
  EXPECT_STREQ(back.general.grepFont, "Courier New,700,-13");
  EXPECT_EQ(back.generalOptions.load(), kKeepBackup | kSyntaxHighlight | kStartSearch);
  EXPECT_EQ(back.resultsFont.face, "Courier New");
  EXPECT_EQ(back.resultsFont.weight, 700);
  EXPECT_EQ(back.resultsFont.height, -13);
}

// kStartNone is added only to a word without any start option: 0x00000100 becomes 0x80000100.
// Other bits pass through unchanged, and a word with one or more start options is left as it is.
TEST(Settings, GeneralOptionsFixUp) {
  const std::pair<uint32_t, uint32_t> cases[] = {
      {0, kStartNone},
      {kKeepBackup | kSyntaxHighlight, kKeepBackup | kSyntaxHighlight | kStartNone},
      {0x00000100, 0x80000100},
      {kStartSearch, kStartSearch},
      {kStartReplace | kKeepBackup, kStartReplace | kKeepBackup},
      {kStartSearch | kStartReplace, kStartSearch | kStartReplace},  // opens nothing, kept
      {kStartMask, kStartMask},
  };
  for (const auto& [word, fixed] : cases) EXPECT_EQ(FixGeneralOptions(word), fixed) << word;
}

// Each item between commas is judged by itself, not by its position: one that starts with a digit
// is taken as the weight, one with a minus sign as the height, and other text as the face. So
// "-12,Courier,700" gives height -12, face "Courier" and weight 700. Blanks before a face are
// dropped, those after it are kept.
TEST(Settings, FontTextParsing) {
  struct Case {
    const char* text;
    // The expected result of ParseFontText. When it is false, the fields that could be read are
    // still filled in, so every row checks them.
    bool complete;
    const char* face;
    int32_t weight;
    int32_t height;
  };
  const Case cases[] = {
      {"Courier New,400,-12", true, "Courier New", 400, -12},
      {"-12,Courier,700", true, "Courier", 700, -12},  // any order
      {"   Lucida Console  ,400,-12", true, "Lucida Console  ", 400, -12},
      {"Courier,-12", false, "Courier", 0, -12},  // no weight: no font, fields kept
      {",0,0", false, "", 0, 0},
      {"", false, "", 0, 0},
      {"Courier,0,400,,-12,", true, "Courier", 400, -12},
      {"A,400,-12,B,700,-14", true, "B", 700, -14},  // later items replace earlier ones
      {"8514oem,-12", false, "", 8514, -12},         // a digit first: a number
      {"Face+Name,400,-10", true, "Face+Name", 400, -10},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij,400,-12", true, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde", 400,
       -12},  // face cut to 31 characters
  };
  for (const Case& c : cases) {
    // A new description for each row, so that a value left by the row before cannot pass for a
    // parsed one.
    FontDescription font;
    EXPECT_EQ(ParseFontText(c.text, font), c.complete) << c.text;
    EXPECT_EQ(font.face, c.face) << c.text;
    EXPECT_EQ(font.weight, c.weight) << c.text;
    EXPECT_EQ(font.height, c.height) << c.text;
    // The text has no item for the pitch, so it is 1 whether or not the text is complete.
    EXPECT_EQ(font.pitch, 1) << c.text;
  }
  FontDescription font;
  // The blanks at the end belong to the face and must survive forming and parsing, as only leading
  // ones are dropped.
  font.face = "Fixed  ";
  font.weight = 400;
  font.height = -11;
  EXPECT_EQ(FormFontText(font), "Fixed  ,400,-11");
  FontDescription back;
  EXPECT_TRUE(ParseFontText(FormFontText(font), back));
  EXPECT_EQ(back.face, font.face);
  // An empty description gives the same text that a first run saves, and the table above shows
  // that it parses as incomplete.
  EXPECT_EQ(FormFontText(FontDescription{}), ",0,0");
}

// The text lacks a weight, so the first load fails but keeps the face and the height. Saving then
// writes the missing weight as 0, which still counts as none: the second load fails too, with both
// known fields intact.
TEST(Settings, IncompleteFontTextIsKeptAcrossARun) {
  CurrentTempDir dir;
  Settings s;
  const std::string path = dir.write("Lyrgrep.ini", "[general options]\nGrepFont=Courier,-12\n");
  EXPECT_FALSE(LoadSettings(s, path.c_str()));
  SaveSettings(s, path.c_str());
  EXPECT_FALSE(LoadSettings(s, path.c_str()));
  EXPECT_EQ(s.resultsFont.face, "Courier");
  EXPECT_EQ(s.resultsFont.height, -12);
}

}  // namespace
}  // namespace lyr::app
