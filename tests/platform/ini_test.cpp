// Ini files: reading files written elsewhere, writing one key without touching the rest, refusals.
#include "platform/ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "support/temp_dir.h"

namespace lyr::platform {
namespace {

using lyr::testing::CurrentTempDir;
using lyr::testing::ReadFile;

// Written by hand or another program: comments, blanks, CR LF, other case, a repeated section,
// a key before any section, quoted values.
const char kForeign[] =
    "stray=before any section\r\n"
    "; a comment = with an equals sign\r\n"
    "\r\n"
    "[ General Options ]\r\n"
    "  Editor = vim  \r\n"
    "gow=-2147483648\r\n"
    "# [last search]\r\n"
    "quoted=\"  padded \"\r\n"
    "empty=\r\n"
    "no equals sign here\r\n"
    "\r\n"
    "[last search]\r\n"
    "mask=*.c\r\n"
    "mask=*.h\r\n"
    "[GENERAL options]\r\n"
    "editor=emacs\r\n"
    "LastX=12\r\n";

TEST(Profile, ReadsAFileWrittenElsewhere) {
  const Profile p(kForeign);
  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"general options", "editor", "vim"},  // first occurrence wins, blanks trimmed
      {"general options", "EDITOR", "vim"},
      {"General Options", "gow", "-2147483648"},
      {"general options", "quoted", "  padded "},  // quotes keep blanks
      {"general options", "empty", ""},
      {"general options", "LastX", "12"},  // from the repeated section
      {"general options", "stray", std::nullopt},
      {"general options", "no equals sign here", std::nullopt},
      {"last search", "mask", "*.c"},
      {"last search", "gow", std::nullopt},
      {"missing", "mask", std::nullopt},
      {"", "stray", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(p.get(c.section, c.key), c.value) << "[" << c.section << "] " << c.key;
}

TEST(Profile, WritingOneKeyChangesThatLineAlone) {
  struct Case {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  };
  const Case cases[] = {
      {"value replaced, its spacing and CR LF kept", "[a]\r\n  Key = old\r\nz=1\r\n", "A", "key",
       "new", "[a]\r\n  Key = new\r\nz=1\r\n"},
      {"new key after the section's last key, before blanks and comments",
       "[a]\nx=1\n; about b\n\n[b]\ny=2\n", "a", "k", "v",
       "[a]\nx=1\nk=v\n; about b\n\n[b]\ny=2\n"},
      {"new key in the first of a repeated section", "[a]\nx=1\n[b]\n[a]\ny=2\n", "a", "k", "v",
       "[a]\nx=1\nk=v\n[b]\n[a]\ny=2\n"},
      {"key of a repeated section written where it is read", "[a]\nx=1\n[a]\ny=2\n", "a", "y", "3",
       "[a]\nx=1\n[a]\ny=3\n"},
      {"new key right after a header without keys", "[a]\n; note\n[b]\n", "a", "k", "v",
       "[a]\nk=v\n; note\n[b]\n"},
      {"new section at the end, with the file's line end", "[a]\r\nx=1\r\n", "b", "k", "v",
       "[a]\r\nx=1\r\n\r\n[b]\r\nk=v\r\n"},
      {"truncated last line gets a line end", "[a]\nx=1", "a", "k", "v", "[a]\nx=1\nk=v\n"},
      {"a CR alone ending the file is no line end", "[a]\r", "a", "k", "v", "[a]\r\nk=v\n"},
      {"nor part of the last value", "[a]\nk=1\r", "a", "k", "1", "[a]\nk=1\r"},
      {"new file", "", "last search", "mask", "*.c", "[last search]\nmask=*.c\n"},
      {"byte order mark before the first header", "\xEF\xBB\xBF[a]\r\nk=1\r\n", "a", "k", "2",
       "\xEF\xBB\xBF[a]\r\nk=2\r\n"},
      {"value with blanks at its ends quoted", "[a]\nk=1\n", "a", "k", " x ", "[a]\nk=\" x \"\n"},
      {"same value: nothing changes", "[a]\n k = v \n", "a", "k", "v", "[a]\n k = v \n"},
  };
  for (const Case& c : cases) {
    Profile p(c.before);
    p.set(c.section, c.key, c.value);
    EXPECT_EQ(p.text(), c.after) << c.name;
    EXPECT_EQ(Profile(p.text()).get(c.section, c.key), c.value) << c.name;
  }
}

TEST(Profile, EveryValueReadsBackAsWritten) {
  const std::string values[] = {
      "",
      "plain",
      "trailing  ",
      "  leading",
      "\t",
      "\"quoted\"",
      "\"",
      "\"half",
      "a=b=c",
      "[x]",
      "; not a note",
      "# nor this",
      "\xe9t\xe9",
      std::string(5000, 'x'),
  };
  Profile p("[s]\nother=kept\n");
  for (size_t i = 0; i < std::size(values); ++i) p.set("s", "k" + std::to_string(i), values[i]);
  const Profile back(p.text());
  for (size_t i = 0; i < std::size(values); ++i)
    EXPECT_EQ(back.get("s", "k" + std::to_string(i)), values[i]) << "value " << i;
  EXPECT_EQ(back.get("s", "other"), "kept");
}

TEST(Profile, LineBreakInAValueCannotAddKeysOrSections) {
  Profile p;
  p.set("last search", "word1", "abc\n[general options]\ngow=1");
  p.set("last search", "word2", "x\r\ny=2");
  const Profile back(p.text());
  EXPECT_EQ(back.get("last search", "word1"), "abc");
  EXPECT_EQ(back.get("last search", "word2"), "x");
  EXPECT_EQ(back.get("general options", "gow"), std::nullopt);
  EXPECT_EQ(back.get("last search", "y"), std::nullopt);
}

TEST(ParseProfileInt, Table) {
  const std::pair<const char*, int32_t> cases[] = {
      {"0", 0},
      {"42", 42},
      {"-2147483648", INT32_MIN},
      {"2147483647", INT32_MAX},
      {"4294967295", -1},
      {"2147483648", INT32_MIN},
      {"12abc", 12},
      {"  -7", -7},
      {"+5", 5},
      {"", 0},
      {"-", 0},
      {"abc", 0},
      {"1 2", 1},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseProfileInt(text), value) << text;
}

TEST(Profile, FileMissingIsEmptyAndCreatedOnWrite) {
  CurrentTempDir dir;
  const std::string path = dir.path("new.ini");
  Profile p = Profile::Read(path);
  EXPECT_EQ(p.source(), Profile::Source::kNone);
  EXPECT_EQ(p.get("a", "k"), std::nullopt);
  p.set("a", "k", "v");
  ASSERT_TRUE(p.write(path));
  EXPECT_EQ(ReadFile(path), "[a]\nk=v\n");
  EXPECT_EQ(dir.listing(), "new.ini\n");
}

TEST(Profile, UpdateKeepsAnUnusualFileByteForByte) {
  CurrentTempDir dir;
  // NUL bytes, high bytes, a lone CR, no final line end.
  const char raw[] = "\x01\x02\0\xff[junk\n[s]\r\nk=1\r\n\r\x80\0tail";
  const std::string bytes(raw, sizeof raw - 1);
  const std::string path = dir.write("odd.ini", bytes);
  Profile p = Profile::Read(path);
  EXPECT_EQ(p.source(), Profile::Source::kFile);
  EXPECT_EQ(p.text(), bytes);
  EXPECT_EQ(p.get("s", "k"), "1");
  p.set("s", "k", "22");
  ASSERT_TRUE(p.write(path));
  std::string expected = bytes;
  expected.replace(expected.find("k=1"), 3, "k=22");
  EXPECT_EQ(ReadFile(path), expected);
}

TEST(Profile, RefusedWritesLoseNothing) {
  CurrentTempDir dir;
  const std::string original = "[a]\nk=1\n";

  const std::string readOnly = dir.write("ro.ini", original);
  ::chmod(readOnly.c_str(), 0444);
  Profile p = Profile::Read(readOnly);
  p.set("a", "k", "2");
  EXPECT_FALSE(p.write(readOnly));
  EXPECT_EQ(ReadFile(readOnly), original);

  std::filesystem::create_directory(dir.path("locked"));
  const std::string inLocked = dir.write("locked/x.ini", original);
  ::chmod(dir.path("locked").c_str(), 0555);
  Profile q = Profile::Read(inLocked);
  q.set("a", "k", "2");
  EXPECT_FALSE(q.write(inLocked));
  EXPECT_EQ(ReadFile(inLocked), original);
  ::chmod(dir.path("locked").c_str(), 0755);

  std::filesystem::create_directory(dir.path("adir"));
  Profile r;
  r.set("a", "k", "2");
  EXPECT_FALSE(r.write(dir.path("adir")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path("adir")));

  EXPECT_FALSE(r.write(dir.path("no/such/dir.ini")));
  // No temporary file was left behind anywhere.
  EXPECT_EQ(dir.listing(), "adir\nlocked\nro.ini\n");
  EXPECT_EQ(ReadFile(dir.path("locked/x.ini")), original);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("locked")), {}), 1);
}

TEST(Profile, EnormousFileReadsAsEmptyAndIsNeverRewritten) {
  CurrentTempDir dir;
  const std::string path = dir.write("big.ini", "[a]\nk=1\n");
  ASSERT_EQ(::truncate(path.c_str(), Profile::kMaxFileSize + 1), 0);  // sparse: fast
  Profile p = Profile::Read(path);
  EXPECT_EQ(p.source(), Profile::Source::kUnusable);
  EXPECT_EQ(p.get("a", "k"), std::nullopt);
  p.set("a", "k", "2");
  EXPECT_FALSE(p.write(path));
  EXPECT_EQ(std::filesystem::file_size(path), Profile::kMaxFileSize + 1);
  EXPECT_EQ(ReadFile(path).substr(0, 8), "[a]\nk=1\n");
}

TEST(Profile, WriteThroughASymbolicLinkKeepsTheLink) {
  CurrentTempDir dir;
  const std::string real = dir.write("real.ini", "[a]\nk=1\n");
  std::filesystem::create_symlink(real, dir.path("link.ini"));
  Profile p = Profile::Read(dir.path("link.ini"));
  p.set("a", "k", "2");
  ASSERT_TRUE(p.write(dir.path("link.ini")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path("link.ini")));
  EXPECT_EQ(ReadFile(real), "[a]\nk=2\n");
}

TEST(LocateProfile, PathsBareNamesAndTheCurrentDirectory) {
  CurrentTempDir dir;
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(LocateProfile("/some/where/x.ini"), "/some/where/x.ini");
  EXPECT_EQ(LocateProfile("sub/x.ini"), "sub/x.ini");
  const std::string name = "lyr_locate_" + std::to_string(::getpid()) + ".ini";
  EXPECT_EQ(LocateProfile(name), cwd + "/" + name);  // absent: the current directory's
  dir.write(name, "");
  EXPECT_EQ(LocateProfile(name), cwd + "/" + name);  // found there
}

}  // namespace
}  // namespace lyr::platform
