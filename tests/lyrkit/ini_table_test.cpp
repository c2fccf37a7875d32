// LoadIni and UpdateIni: defaults, round trips, files written by others, refused writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "lyrkit/lyrkit.h"
#include "support/temp_dir.h"

namespace {

using lyr::testing::CurrentTempDir;
using lyr::testing::ReadFile;

// A small table of every kind, over its own variables.
struct Vars {
  // Holds 15 characters and a NUL.
  char name[16];
  // Small on purpose of the cut: the default text is longer than the 7 characters that fit.
  char note[8];
  int32_t word;
  int32_t count;
  int32_t skipped;
  char after[16];
};

// Ties Vars to two sections of entries. An entry gives the key, its kind (0 text, 1 and 2
// integers, 3 neither read nor written), the variable, the default and, for text, the capacity; a
// null name ends a list. The entries point into this object's own v, so a copy would still refer
// to the variables of the first.
struct Table {
  Vars v{};
  SettingsEntry first[5];
  SettingsEntry second[4];
  SettingsSection sections[3];

  // The default is one integer field for all kinds: a text passes its pointer through it, a number
  // its value.
  Table()
      : first{{"name", 0, v.name, reinterpret_cast<intptr_t>("anon"), sizeof v.name},
              {"word", 2, &v.word, -5, 0},
              {"note", 0, v.note, reinterpret_cast<intptr_t>("a default that is too long"),
               sizeof v.note},
              {"count", 1, &v.count, 7, 0},
              {nullptr, 0, nullptr, 0, 0}},
        second{{"skipped", 3, &v.skipped, 99, 0},
               {"after", 0, v.after, reinterpret_cast<intptr_t>("x"), sizeof v.after},
               {nullptr, 0, nullptr, 0, 0}},
        sections{{"first", first}, {"Second Part", second}, {nullptr, nullptr}} {
    // Differs from the default 99 in the table, so a load that touched this variable would show.
    v.skipped = 1234;
  }
};

// Has no directory part, so the file belongs in the current directory, which CurrentTempDir
// provides.
std::string UniqueName() { return "lyr_table_" + std::to_string(::getpid()) + ".ini"; }

TEST(IniTable, NoFileGivesDefaultsAndCreatesNothing) {
  CurrentTempDir dir;
  Table t;
  // Leaves no NUL in the buffer, so the comparison below holds only if the load terminates the
  // text itself.
  std::memset(t.v.name, 'z', sizeof t.v.name);
  EXPECT_EQ(LoadIni(UniqueName().c_str(), t.sections), 0);
  EXPECT_STREQ(t.v.name, "anon");
  EXPECT_STREQ(t.v.note, "a defau");  // cut to size - 1
  EXPECT_EQ(t.v.word, -5);
  EXPECT_EQ(t.v.count, 7);
  EXPECT_EQ(t.v.skipped, 1234);  // kind 3: never touched
  EXPECT_STREQ(t.v.after, "x");
  EXPECT_EQ(dir.listing(), "");
}

TEST(IniTable, SaveCreatesTheFileInTheCurrentDirectoryWithEveryKey) {
  CurrentTempDir dir;
  Table t;
  // Fills the variables, which start as zeros, with the defaults that the save then writes.
  LoadIni(UniqueName().c_str(), t.sections);
  EXPECT_EQ(UpdateIni(UniqueName().c_str(), t.sections), 0);
  EXPECT_EQ(ReadFile(dir.path(UniqueName())),
            "[first]\nname=anon\nword=-5\nnote=a defau\ncount=7\n\n[Second Part]\nafter=x\n");
}

TEST(IniTable, EveryValueRoundTrips) {
  CurrentTempDir dir;
  const std::string path = dir.path("round.ini");
  struct Case {
    const char* name;
    const char* note;
    int32_t word;
  };
  // Blanks at either end, quotes and the characters of the file's own syntax have to come back
  // unchanged, as do the ends of the integer range.
  const Case cases[] = {
      {"plain", "n", 1},   {"trailing   ", "", INT32_MIN},           // bit 31 set: written negative
      {"", "  both ", -1}, {"123456789012345", "\"q\"", INT32_MAX},  // exactly size - 1 characters
      {" \t", "=;[x]", 0},
  };
  // The path is the same for all cases, so from the second on an existing file is updated rather
  // than created.
  for (const Case& c : cases) {
    Table out;
    std::strcpy(out.v.name, c.name);
    std::strcpy(out.v.note, c.note);
    out.v.word = c.word;
    // Bit 31 is set here too, to try kind 1 as word tries kind 2.
    out.v.count = static_cast<int32_t>(0x80000001u);
    std::strcpy(out.v.after, "after");
    UpdateIni(path.c_str(), out.sections);
    Table in;
    LoadIni(path.c_str(), in.sections);
    EXPECT_STREQ(in.v.name, c.name);
    EXPECT_STREQ(in.v.note, c.note);
    EXPECT_EQ(in.v.word, c.word) << c.name;
    EXPECT_EQ(static_cast<uint32_t>(in.v.count), 0x80000001u);
    EXPECT_STREQ(in.v.after, "after");
    EXPECT_EQ(in.v.skipped, 1234);
  }
}

TEST(IniTable, UnterminatedBufferIsWrittenUpToItsCapacity) {
  CurrentTempDir dir;
  const std::string path = dir.path("full.ini");
  Table t;
  LoadIni(path.c_str(), t.sections);
  std::memset(t.v.name, 'n', sizeof t.v.name);  // no NUL anywhere in the buffer
  UpdateIni(path.c_str(), t.sections);
  Table in;
  LoadIni(path.c_str(), in.sections);
  // All 16 bytes were filled, but reading leaves room for the NUL and gives 15.
  EXPECT_EQ(std::string(in.v.name), std::string(sizeof in.v.name - 1, 'n'));
}

TEST(IniTable, ForeignFileIsReadAndItsOtherLinesKept) {
  CurrentTempDir dir;
  const std::string before =
      "; settings\r\n"
      "[FIRST]\r\n"
      "  NAME = Someone  \r\n"
      "Word=-2147483648\r\n"
      "count=12abc\r\n"
      "note=" +
      std::string(100000, 'v') +
      "\r\n"
      "unknown=kept\r\n"
      "\r\n"
      "[other]\r\n"
      "name=untouched\r\n"
      "[second part]\r\n"
      "skipped=5\r\n";
  const std::string path = dir.write("foreign.ini", before);
  Table t;
  LoadIni(path.c_str(), t.sections);
  EXPECT_STREQ(t.v.name, "Someone");
  EXPECT_EQ(t.v.word, INT32_MIN);
  // Reading stops at the first character that is no digit: "12abc" gives 12.
  EXPECT_EQ(t.v.count, 12);
  EXPECT_EQ(std::string(t.v.note), "vvvvvvv");
  // No section of the file has this key, so the default is used.
  EXPECT_STREQ(t.v.after, "x");
  EXPECT_EQ(t.v.skipped, 1234);

  std::strcpy(t.v.name, "Other");
  t.v.count = 3;
  UpdateIni(path.c_str(), t.sections);
  // Changed lines keep their indentation, the case of the key and the blanks around "=", but lose
  // the blanks after the value. note is written as it was cut on loading, and the key that was
  // absent goes to the end of its section, found despite the different case.
  const std::string after =
      "; settings\r\n"
      "[FIRST]\r\n"
      "  NAME = Other\r\n"
      "Word=-2147483648\r\n"
      "count=3\r\n"
      "note=vvvvvvv\r\n"
      "unknown=kept\r\n"
      "\r\n"
      "[other]\r\n"
      "name=untouched\r\n"
      "[second part]\r\n"
      "skipped=5\r\n"
      "after=x\r\n";
  EXPECT_EQ(ReadFile(path), after);
}

// An integer reads as the native profile integer read gives it; saving writes it back as a
// signed decimal number, and only where the value changed.
TEST(IniTable, IntegersReadAsTheNativeIntegerRead) {
  struct Case {
    const char* line;  // the "count" line of the file
    int32_t read;
    const char* saved;  // the line after saving what was read
  };
  // What is compared on saving is the unquoted text, not the number: '13' already reads 13 and
  // keeps its quotes, while 0x10 equals 16 but is rewritten. 0xFFFFFFFF wraps to -1 in 32 bits,
  // and with a capital X the reading stops after the 0.
  const Case cases[] = {
      {"count='13'", 13, "count='13'"},
      {"count=\"13\"", 13, "count=\"13\""},
      {"count=0x10", 16, "count=16"},
      {"count = '0x10' ", 16, "count = 16"},
      {"count=0xFFFFFFFF", -1, "count=-1"},
      {"count=-0x10", -16, "count=-16"},
      {"count=0X10", 0, "count=0"},
      {"count=0b11", 3, "count=3"},
      {"count=''", 7, "count=7"},  // empty once unquoted: the default
      {"count='-2147483648'", INT32_MIN, "count='-2147483648'"},
  };
  for (const Case& c : cases) {
    CurrentTempDir dir;
    const std::string path = dir.write("n.ini", std::string("[first]\n") + c.line + "\n");
    Table t;
    LoadIni(path.c_str(), t.sections);
    EXPECT_EQ(t.v.count, c.read) << c.line;
    UpdateIni(path.c_str(), t.sections);
    const std::string text = ReadFile(path);
    // The newlines on both sides make the whole line match; otherwise "count=1" would be found in
    // "count=16".
    EXPECT_NE(text.find(std::string("\n") + c.saved + "\n"), std::string::npos)
        << c.line << " saved as\n"
        << text;
    // A second load shows that the saved form still means the same number.
    Table back;
    LoadIni(path.c_str(), back.sections);
    EXPECT_EQ(back.v.count, c.read) << c.line;
  }
}

TEST(IniTable, Utf16FileIsUpdatedInUtf16) {
  CurrentTempDir dir;
  // Builds little-endian UTF-16: the byte-order mark FF FE, then each ASCII character followed by
  // a zero byte.
  const auto utf16 = [](std::string_view ascii) {
    std::string out = "\xFF\xFE";
    // Braces give a string of two characters; parentheses would mean a count and a character.
    for (const char c : ascii) out += std::string{c, '\0'};
    return out;
  };
  const std::string path = dir.write("w.ini", utf16("[FIRST]\r\nname='Someone'\r\ncount=0x20\r\n"));
  Table t;
  LoadIni(path.c_str(), t.sections);
  EXPECT_STREQ(t.v.name, "Someone");
  EXPECT_EQ(t.v.count, 32);
  UpdateIni(path.c_str(), t.sections);
  // The unchanged name keeps its quotes and 0x20 becomes 32. Absent keys follow in table order,
  // then the absent section after a blank line, all in the file's encoding and with its CRLF line
  // ends.
  EXPECT_EQ(ReadFile(path), utf16("[FIRST]\r\nname='Someone'\r\ncount=32\r\nword=-5\r\n"
                                  "note=a defau\r\n\r\n[Second Part]\r\nafter=x\r\n"));
}

TEST(IniTable, EmptyValueOfAnIntegerGivesTheDefault) {
  CurrentTempDir dir;
  const std::string path = dir.write("empty.ini", "[first]\nword=\ncount=junk\n");
  Table t;
  LoadIni(path.c_str(), t.sections);
  EXPECT_EQ(t.v.word, -5);
  // "junk" is not empty, so the default 7 does not apply: with no digit to read the value is 0.
  EXPECT_EQ(t.v.count, 0);
}

TEST(IniTable, ReadOnlyFileIsLeftAsItWas) {
  CurrentTempDir dir;
  const std::string before = "[first]\nname=kept\n";
  const std::string path = dir.write("ro.ini", before);
  ::chmod(path.c_str(), 0444);
  Table t;
  LoadIni(path.c_str(), t.sections);
  std::strcpy(t.v.name, "changed");
  // The result is 0 for a refused write as well, so only the file's content tells what happened.
  EXPECT_EQ(UpdateIni(path.c_str(), t.sections), 0);
  EXPECT_EQ(ReadFile(path), before);
  // No other file is left beside it either.
  EXPECT_EQ(dir.listing(), "ro.ini\n");
  EXPECT_STREQ(t.v.name, "changed");  // the variables are not touched by a refused write
}

TEST(IniTable, EmptyTableAndBadArgumentsDoNothing) {
  CurrentTempDir dir;
  // The first entry is already the terminator, so there is no section to go through.
  const SettingsSection none[] = {{nullptr, nullptr}};
  EXPECT_EQ(LoadIni(UniqueName().c_str(), none), 0);
  EXPECT_EQ(UpdateIni(UniqueName().c_str(), none), 0);
  EXPECT_EQ(LoadIni(UniqueName().c_str(), nullptr), 0);
  EXPECT_EQ(UpdateIni(nullptr, none), 0);
  Table t;
  // Here the table is full and only the file name is empty; still nothing is created.
  EXPECT_EQ(UpdateIni("", t.sections), 0);
  EXPECT_EQ(dir.listing(), "");
}

}  // namespace
