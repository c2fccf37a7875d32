// The program's settings: first run, the general options fix-up, the results font text, saving.
#include "app/settings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/temp_dir.h"

namespace lyr::app {
namespace {

using lyr::testing::CurrentTempDir;
using lyr::testing::ReadFile;

TEST(Settings, FirstRunHasEveryDefaultAndSavingWritesEveryKey) {
  CurrentTempDir dir;
  const std::string path = dir.path("Lyrgrep.ini");
  std::strcpy(LastSearch.mask, "left over");
  GeneralOptions = 0x40000000;
  EXPECT_FALSE(LoadSettings(path.c_str()));  // no font text: no font object
  EXPECT_EQ(dir.listing(), "");
  EXPECT_STREQ(LastSearch.mask, "");
  EXPECT_STREQ(LastReplace.wordSeparator, ">");
  EXPECT_STREQ(General.editor, "xdg-open");
  EXPECT_STREQ(General.exMask, "*.exe *.dll *.com *.tmp *.dat");
  EXPECT_EQ(GeneralOptions.load(), kStartNone);
  EXPECT_EQ(General.lastX, 10);
  EXPECT_EQ(General.lastY, 10);
  EXPECT_EQ(General.lastCx, 620);
  EXPECT_EQ(General.lastCy, 460);

  SaveSettings(path.c_str());
  EXPECT_EQ(ReadFile(path),
            "[last search]\nmask=\noption=0\nword link=0\nword1=\nword2=\ndir=\n\n"
            "[default search]\nmask=\noption=0\nword link=0\nword1=\nword2=\ndir=\n\n"
            "[last replace]\nmask=\ndir=\noption=0\nmode=0\nWordSeparator=>\n\n"
            "[general options]\ngow=-2147483648\neditor=xdg-open\nLastX=10\nLastCx=620\n"
            "LastY=10\nLastCy=460\nGrepFont=,0,0\nExMask=*.exe *.dll *.com *.tmp *.dat\n");
  EXPECT_FALSE(LoadSettings(path.c_str()));  // ",0,0" loads no font
}

TEST(Settings, EverySettingSurvivesSaveAndLoad) {
  CurrentTempDir dir;
  const std::string path = dir.path("Lyrgrep.ini");
  LoadSettings(path.c_str());
  std::strcpy(LastSearch.mask, "*.c *.h ");
  LastSearch.option = 0x3F;
  LastSearch.wordLink = 3;
  std::strcpy(LastSearch.word1, " main");
  std::strcpy(DefaultSearch.dir, "/home/me/src/");
  DefaultSearch.wordLink = 2;
  std::strcpy(LastReplace.wordSeparator, "|");
  LastReplace.mode = 4;
  std::memset(General.editor, 'e', sizeof General.editor - 1);  // full: 1023 characters
  General.lastX = 0;
  General.lastCy = 999;
  std::strcpy(General.exMask, "");
  GeneralOptions = kKeepBackup | kSyntaxHighlight | kStartSearch;
  ResultsFont.face = "Courier New";
  ResultsFont.weight = 700;
  ResultsFont.height = -13;
  SaveSettings(path.c_str());

  LastSearch = {};
  DefaultSearch = {};
  LastReplace = {};
  General = {};
  GeneralOptions = 0;
  ResultsFont = {};
  EXPECT_TRUE(LoadSettings(path.c_str()));
  EXPECT_STREQ(LastSearch.mask, "*.c *.h ");
  EXPECT_EQ(LastSearch.option, 0x3F);
  EXPECT_EQ(LastSearch.wordLink, 3);
  EXPECT_STREQ(LastSearch.word1, " main");
  EXPECT_STREQ(DefaultSearch.dir, "/home/me/src/");
  EXPECT_EQ(DefaultSearch.wordLink, 2);
  EXPECT_STREQ(LastReplace.wordSeparator, "|");
  EXPECT_EQ(LastReplace.mode, 4);
  EXPECT_EQ(std::string(General.editor), std::string(sizeof General.editor - 1, 'e'));
  EXPECT_EQ(General.lastX, 0);
  EXPECT_EQ(General.lastCy, 999);
  EXPECT_STREQ(General.exMask, "");
  EXPECT_STREQ(General.grepFont, "Courier New,700,-13");
  EXPECT_EQ(GeneralOptions.load(), kKeepBackup | kSyntaxHighlight | kStartSearch);
  EXPECT_EQ(ResultsFont.face, "Courier New");
  EXPECT_EQ(ResultsFont.weight, 700);
  EXPECT_EQ(ResultsFont.height, -13);
}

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

TEST(Settings, FontTextParsing) {
  struct Case {
    const char* text;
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
    FontDescription font;
    EXPECT_EQ(ParseFontText(c.text, font), c.complete) << c.text;
    EXPECT_EQ(font.face, c.face) << c.text;
    EXPECT_EQ(font.weight, c.weight) << c.text;
    EXPECT_EQ(font.height, c.height) << c.text;
    EXPECT_EQ(font.pitch, 1) << c.text;
  }
  FontDescription font;
  font.face = "Fixed  ";
  font.weight = 400;
  font.height = -11;
  EXPECT_EQ(FormFontText(font), "Fixed  ,400,-11");
  FontDescription back;
  EXPECT_TRUE(ParseFontText(FormFontText(font), back));
  EXPECT_EQ(back.face, font.face);
  EXPECT_EQ(FormFontText(FontDescription{}), ",0,0");
}

TEST(Settings, IncompleteFontTextIsKeptAcrossARun) {
  CurrentTempDir dir;
  const std::string path = dir.write("Lyrgrep.ini", "[general options]\nGrepFont=Courier,-12\n");
  EXPECT_FALSE(LoadSettings(path.c_str()));
  SaveSettings(path.c_str());
  EXPECT_FALSE(LoadSettings(path.c_str()));
  EXPECT_EQ(ResultsFont.face, "Courier");
  EXPECT_EQ(ResultsFont.height, -12);
}

}  // namespace
}  // namespace lyr::app
