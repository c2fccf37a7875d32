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

// The profile is built from a string in memory, so these lookups exercise the parsing alone.
// Section and key names match whatever their case, and blanks inside the brackets are trimmed:
// "general options" finds "[ General Options ]".
TEST(Profile, ReadsAFileWrittenElsewhere) {
  const Profile p(kForeign);
  struct Case {
    const char* section;
    const char* key;
    // An optional tells an empty value from an absent key: "empty=" gives "", while a line without
    // an equals sign gives nullopt.
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"general options", "editor", "vim"},  // first occurrence wins, blanks trimmed
      {"general options", "EDITOR", "vim"},
      {"General Options", "gow", "-2147483648"},
      {"general options", "quoted", "  padded "},  // quotes keep blanks
      {"general options", "empty", ""},
      {"general options", "LastX", std::nullopt},  // a repeated section is not read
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

// Each case compares the whole text after the write, so a change to any other line, blank or line
// end fails too.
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
      {"key of a repeated section written into the first, where it is read", "[a]\nx=1\n[a]\ny=2\n",
       "a", "y", "3", "[a]\nx=1\ny=3\n[a]\ny=2\n"},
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
    // Section and key are given in another case than the file's in the first row: "A" and "key"
    // still hit "[a]" and "  Key = old", and the line keeps its own spelling, indent and spacing
    // around the new value.
    p.set(c.section, c.key, c.value);
    EXPECT_EQ(p.text(), c.after) << c.name;
    // A fresh Profile parses the text again, so the value comes from the written bytes and not
    // from anything `p` remembers. The value " x " is stored as k=" x " and must come back without
    // the quotes.
    EXPECT_EQ(Profile(p.text()).get(c.section, c.key), c.value) << c.name;
  }
}

// A file written by hand or on the native platform reads as the native profile functions read
// it; writing one key then changes that key alone, and the file reads back the value written.
TEST(Profile, ReadsAsTheNativeFunctionsRead) {
  // `read` and `value` are separate because a lookup may find nothing where the write then creates
  // the key. With "[a]\nx=1\n[b\nk=2\n", section "b" reads as absent, and the write adds a real
  // "[b]" at the end.
  struct Case {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    std::optional<std::string> read;  // what get() gives from `before`
    const char* value;                // then written
    std::string after;
  };
  const Case cases[] = {
      // Single quotes are stripped like double ones; a value wrapped in them is written in
      // double quotes, so that it reads back with its own.
      {"single quotes stripped", "[a]\nk='v'\n", "a", "k", "v", "w", "[a]\nk=w\n"},
      {"single quotes keep blanks", "[a]\nk = ' padded '\n", "a", "k", " padded ", " padded ",
       "[a]\nk = ' padded '\n"},
      {"quotes that differ are kept", "[a]\nk='v\"\n", "a", "k", "'v\"", "'v\"", "[a]\nk='v\"\n"},
      {"a lone single quote is kept", "[a]\nk='\n", "a", "k", "'", "'", "[a]\nk='\n"},
      {"a value in single quotes is written double-quoted", "[a]\nk=1\n", "a", "k", "1", "'x'",
       "[a]\nk=\"'x'\"\n"},
      {"a double-quoted value in single quotes", "[a]\nk='\"x\"'\n", "a", "k", "\"x\"", "\"x\"",
       "[a]\nk='\"x\"'\n"},
      // A repeated section: only its first occurrence counts, and writes go there.
      {"a later occurrence is not read", "[a]\nx=1\n[b]\ny=2\n[A]\nx=2\nz=3\n", "a", "z",
       std::nullopt, "4", "[a]\nx=1\nz=4\n[b]\ny=2\n[A]\nx=2\nz=3\n"},
      {"nor does it hide the first", "[a]\nx=1\n[A]\nx=2\n", "a", "x", "1", "5",
       "[a]\nx=5\n[A]\nx=2\n"},
      {"a repeated header right after the first", "[a]\n[a]\nk=1\n", "a", "k", std::nullopt, "2",
       "[a]\nk=2\n[a]\nk=1\n"},
      // A header without ']' opens no section: the lines after it stay in the section before.
      {"keys after a header without ']'", "[a]\nx=1\n[b\nk=2\n", "a", "k", "2", "3",
       "[a]\nx=1\n[b\nk=3\n"},
      {"its section is not there", "[a]\nx=1\n[b\nk=2\n", "b", "k", std::nullopt, "3",
       "[a]\nx=1\n[b\nk=2\n\n[b]\nk=3\n"},
      {"it reads as a key when it has '='", "[a]\n[b=1\n", "a", "[b", "1", "2", "[a]\n[b=2\n"},
      // A lone CR ends a line; a file whose lines end in CR keeps them.
      {"CR-only file: value replaced", "[a]\rx=1\rk=old\r", "a", "k", "old", "new",
       "[a]\rx=1\rk=new\r"},
      {"CR-only file: new key", "[a]\rx=1\r", "a", "k", std::nullopt, "v", "[a]\rx=1\rk=v\r"},
      {"CR-only file: new section", "[a]\rx=1", "b", "k", std::nullopt, "v",
       "[a]\rx=1\r\r[b]\rk=v\r"},
      {"a lone CR among LF lines opens the next line", "[a]\nk=1\r[b]\nj=2\n", "b", "j", "2", "3",
       "[a]\nk=1\r[b]\nj=3\n"},
      {"nor is the value before it longer", "[a]\nk=1\r[b]\nj=2\n", "a", "k", "1", "4",
       "[a]\nk=4\r[b]\nj=2\n"},
      {"CR CR LF", "[a]\r\r\nk=1\r\r\n", "a", "k", "1", "2", "[a]\r\r\nk=2\r\r\n"},
  };
  for (const Case& c : cases) {
    Profile p(c.before);
    // Read before the write, since set() changes the text that get() looks at. In the
    // repeated-section case z=3 stands only under the later "[A]", so the read gives nullopt; the
    // write then puts z=4 after x=1 in the first section and leaves z=3 alone.
    EXPECT_EQ(p.get(c.section, c.key), c.read) << c.name;
    p.set(c.section, c.key, c.value);
    EXPECT_EQ(p.text(), c.after) << c.name;
    EXPECT_EQ(Profile(p.text()).get(c.section, c.key), c.value) << c.name;
  }
}

// The bytes of a UTF-16 file: its byte order mark, then `text` in the given byte order.
std::string Utf16(std::u16string_view text, bool bigEndian) {
  // The mark is U+FEFF in the chosen order. Neither of its bytes is zero, so a plain literal can
  // start the string; the text itself has zero bytes and is therefore appended byte by byte.
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t u : text) {
    // Each 16-bit unit is split on its own, without pairing surrogates, so an unpaired one can be
    // put into a file. U+00E9 gives hi 0x00 and lo 0xE9: E9 00 in little endian, 00 E9 in big
    // endian.
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
  }
  return out;
}

TEST(Profile, Utf16FileIsReadAndWrittenBackInItsOwnEncoding) {
  // Both byte orders run the same steps, and the expected bytes are built by the same helper, so
  // only the order differs.
  for (const bool be : {false, true}) {
    SCOPED_TRACE(be ? "big endian" : "little endian");
    CurrentTempDir dir;
    // The text covers a character of one unit beyond ASCII, one that needs a surrogate pair
    // (U+1F600), a value in single quotes, and a lone high surrogate. The "!" after \xD800 is no
    // hex digit and so ends the escape.
    const std::u16string before =
        u"; written elsewhere\r\n[General Options]\r\neditor=caf\u00e9 \U0001F600\r\n"
        u"count='13'\r\nlone=\xD800!\r\n";
    const std::string path = dir.write("w.ini", Utf16(before, be));
    Profile p = Profile::Read(path);
    EXPECT_EQ(p.encoding(), be ? Profile::Encoding::kUtf16BE : Profile::Encoding::kUtf16LE);
    // text() gives the file's own bytes, mark included, whereas get() gives values in UTF-8:
    // U+00E9 becomes C3 A9 and U+1F600 becomes F0 9F 98 80.
    EXPECT_EQ(p.text(), Utf16(before, be));
    EXPECT_EQ(p.get("general options", "editor"), "caf\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(p.get("general options", "count"), "13");
    // ED A0 80 is the three-byte form of the unit D800. Strict UTF-8 has no such sequence, but it
    // lets the value go back to the same unit.
    EXPECT_EQ(p.get("general options", "lone"), "\xED\xA0\x80!");  // kept as it was

    // One write replaces a value and the other adds a section, so both ways of changing the text
    // must encode what they insert. E2 82 AC is U+20AC, a single unit in the file.
    p.set("general options", "editor", "vi \xE2\x82\xAC");
    p.set("last search", "word1", "\xC3\xBC");
    ASSERT_TRUE(p.writable());
    ASSERT_TRUE(p.write(path));
    // The lines not written keep their units, including the single quotes around 13 and the lone
    // surrogate. The new section follows a blank line and takes over the file's CR LF.
    const std::u16string after =
        u"; written elsewhere\r\n[General Options]\r\neditor=vi \u20ac\r\n"
        u"count='13'\r\nlone=\xD800!\r\n\r\n[last search]\r\nword1=\u00fc\r\n";
    EXPECT_EQ(ReadFile(path), Utf16(after, be));
    // Read again from disk, so the mark must still be recognised after the rewrite.
    const Profile back = Profile::Read(path);
    EXPECT_EQ(back.get("general options", "editor"), "vi \xE2\x82\xAC");
    EXPECT_EQ(back.get("last search", "word1"), "\xC3\xBC");
  }
}

TEST(Profile, Utf16FileIsLeftUnwrittenRatherThanMixed) {
  CurrentTempDir dir;
  const std::string original = Utf16(u"[a]\r\nk=1\r\n", false);
  struct Case {
    const char* name;
    std::string bytes;
    const char* value;  // written to [a] k
  };
  // The first two rows fail on the value, the last on the file. E9 starts a sequence that never
  // completes. ED A0 80 ED B0 80 stands for D800 then DC00, which side by side in UTF-16 form the
  // pair for U+10000 and would read back as other bytes. The extra "x" is half a unit, so even the
  // plain value "2" is refused.
  const Case cases[] = {
      {"a value that is not UTF-8", original, "caf\xE9"},
      {"a lone high surrogate before a lone low one", original, "\xED\xA0\x80\xED\xB0\x80"},
      {"an odd last byte", original + "x", "2"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.write("u.ini", c.bytes);
    Profile p = Profile::Read(path);
    // The file is still readable in each case, even with the odd last byte; only writing is
    // refused.
    EXPECT_EQ(p.get("a", "k"), "1") << c.name;
    // set() reports nothing here. The refusal shows afterwards, in writable() and in the result of
    // write(), and the file on disk must keep its bytes.
    p.set("a", "k", c.value);
    EXPECT_FALSE(p.writable()) << c.name;
    EXPECT_FALSE(p.write(path)) << c.name;
    EXPECT_EQ(ReadFile(path), c.bytes) << c.name;
  }
  // Bytes that are not UTF-8 in a file of bytes are written as they are.
  const std::string path = dir.write("b.ini", "[a]\r\nk=1\r\n");
  // Without a UTF-16 mark the file counts as plain bytes, so the same value that was refused above
  // is written as it stands.
  Profile p = Profile::Read(path);
  p.set("a", "k", "caf\xE9");
  EXPECT_TRUE(p.writable());
  ASSERT_TRUE(p.write(path));
  EXPECT_EQ(ReadFile(path), "[a]\r\nk=caf\xE9\r\n");
  // Only the two files made by the test are there, so neither the refused writes nor the
  // successful one left another file behind.
  EXPECT_EQ(dir.listing(), "b.ini\nu.ini\n");
}

TEST(Profile, EveryValueReadsBackAsWritten) {
  // The values are those the format could mistake for something else: blanks at the ends, quotes
  // in pairs or alone, equals signs, and text that looks like a header or a comment. They must be
  // told apart from syntax when read back.
  const std::string values[] = {
      "",
      "plain",
      "trailing  ",
      "  leading",
      "\t",
      "\"quoted\"",
      "'single'",
      "' padded '",
      "'",
      "\"",
      "\"half",
      "a=b=c",
      "[x]",
      "; not a note",
      "# nor this",
      "\xe9t\xe9",
      std::string(5000, 'x'),
  };
  // The existing key sits above the new ones and is checked at the end, so a write that spilled
  // into a neighbouring line would show.
  Profile p("[s]\nother=kept\n");
  // All values go into one section under the keys k0 to k16, so a badly written value can also
  // damage the reading of another.
  for (size_t i = 0; i < std::size(values); ++i) p.set("s", "k" + std::to_string(i), values[i]);
  const Profile back(p.text());
  for (size_t i = 0; i < std::size(values); ++i)
    EXPECT_EQ(back.get("s", "k" + std::to_string(i)), values[i]) << "value " << i;
  EXPECT_EQ(back.get("s", "other"), "kept");
}

TEST(Profile, LineBreakInAValueCannotAddKeysOrSections) {
  Profile p;
  // The value is cut at its first line break and the rest is dropped. Otherwise the text would
  // hold a real "[general options]" header and a gow key that the next read would believe.
  p.set("last search", "word1", "abc\n[general options]\ngow=1");
  // With CR LF the cut falls before the CR, so the value is "x" without a trailing CR.
  p.set("last search", "word2", "x\r\ny=2");
  const Profile back(p.text());
  EXPECT_EQ(back.get("last search", "word1"), "abc");
  EXPECT_EQ(back.get("last search", "word2"), "x");
  EXPECT_EQ(back.get("general options", "gow"), std::nullopt);
  EXPECT_EQ(back.get("last search", "y"), std::nullopt);
}

TEST(ParseProfileInt, Table) {
  // Parsing skips leading blanks, takes one sign, then reads digits up to the first other
  // character; no digits give 0. Large numbers wrap modulo 2^32 instead of stopping at the limit:
  // 4294967295 is 2^32 - 1 and becomes -1, and 2147483648 is 2^31 and becomes INT32_MIN.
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
  for (const auto& [text, value] : cases) {
    EXPECT_EQ(ParseProfileInt(text), value) << text;
    EXPECT_EQ(ReadProfileInt(text), value) << text;  // a decimal value reads the same
  }
}

TEST(ReadProfileInt, PrefixesAsTheNativeIntegerRead) {
  // A sign may come before the prefix, and digits are read until one does not fit the base:
  // "0b102" reads 10 in binary, so 2, and "0o8" has no valid digit, so 0. A blank after the sign
  // ends the number, which makes "- 0x10" 0.
  const std::pair<const char*, int32_t> cases[] = {
      {"0x10", 16},
      {"0xff", 255},
      {"0xFF", 255},
      {"0xFFFFFFFF", -1},
      {"0x80000000", INT32_MIN},
      {"0x100000010", 16},  // wraps like a decimal value
      {"-0x10", -16},
      {"+0x10", 16},
      {"0x1g", 1},
      {"0x", 0},
      {"0xg", 0},
      {"0X10", 0},  // upper-case prefixes are no prefixes: the decimal 0
      {"0o17", 15},
      {"0o8", 0},
      {"0b101", 5},
      {"0b102", 2},
      {"010", 10},  // a leading 0 alone is decimal
      {"\v0x10", 16},
      {"- 0x10", 0},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ReadProfileInt(text), value) << text;
}

TEST(Profile, FileMissingIsEmptyAndCreatedOnWrite) {
  CurrentTempDir dir;
  const std::string path = dir.path("new.ini");
  Profile p = Profile::Read(path);
  // A missing file is told apart from an unusable one (kUnusable): both read as empty, but here
  // write() may create the file.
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
  // The length is passed because the bytes contain NUL; built from the pointer alone, the string
  // would stop after the first two bytes. The 1 taken off is the NUL that ends the literal.
  const std::string bytes(raw, sizeof raw - 1);
  const std::string path = dir.write("odd.ini", bytes);
  Profile p = Profile::Read(path);
  EXPECT_EQ(p.source(), Profile::Source::kFile);
  EXPECT_EQ(p.text(), bytes);
  EXPECT_EQ(p.get("s", "k"), "1");
  p.set("s", "k", "22");
  ASSERT_TRUE(p.write(path));
  std::string expected = bytes;
  // "k=1" occurs once, so the expected file differs in that line alone and is one byte longer.
  expected.replace(expected.find("k=1"), 3, "k=22");
  EXPECT_EQ(ReadFile(path), expected);
}

TEST(Profile, RefusedWritesLoseNothing) {
  CurrentTempDir dir;
  const std::string original = "[a]\nk=1\n";

  const std::string readOnly = dir.write("ro.ini", original);
  ::chmod(readOnly.c_str(), 0444);
  // Reading a read-only file works as usual; the refusal comes only from write().
  Profile p = Profile::Read(readOnly);
  p.set("a", "k", "2");
  EXPECT_FALSE(p.write(readOnly));
  EXPECT_EQ(ReadFile(readOnly), original);

  // Here the file itself may be written but its directory takes no new entries. The file must be
  // created before the directory loses its write permission, which is given back later so that it
  // can be cleaned up.
  std::filesystem::create_directory(dir.path("locked"));
  const std::string inLocked = dir.write("locked/x.ini", original);
  ::chmod(dir.path("locked").c_str(), 0555);
  Profile q = Profile::Read(inLocked);
  q.set("a", "k", "2");
  EXPECT_FALSE(q.write(inLocked));
  EXPECT_EQ(ReadFile(inLocked), original);
  ::chmod(dir.path("locked").c_str(), 0755);

  std::filesystem::create_directory(dir.path("adir"));
  // This profile was never read from a file, so the refusals below come from the target path
  // alone: first a directory in the file's place, then a parent directory that does not exist and
  // is not created.
  Profile r;
  r.set("a", "k", "2");
  EXPECT_FALSE(r.write(dir.path("adir")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path("adir")));

  EXPECT_FALSE(r.write(dir.path("no/such/dir.ini")));
  // No temporary file was left behind anywhere.
  EXPECT_EQ(dir.listing(), "adir\nlocked\nro.ini\n");
  EXPECT_EQ(ReadFile(dir.path("locked/x.ini")), original);
  // listing() shows "locked" only as a name, so its entries are counted here: x.ini must be the
  // only one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("locked")), {}), 1);
}

TEST(Profile, EnormousFileReadsAsEmptyAndIsNeverRewritten) {
  CurrentTempDir dir;
  const std::string path = dir.write("big.ini", "[a]\nk=1\n");
  // truncate() makes the file longer here, one byte past the limit, so it tests the smallest size
  // that is refused.
  ASSERT_EQ(::truncate(path.c_str(), Profile::kMaxFileSize + 1), 0);  // sparse: fast
  Profile p = Profile::Read(path);
  EXPECT_EQ(p.source(), Profile::Source::kUnusable);
  EXPECT_EQ(p.get("a", "k"), std::nullopt);
  // set() still works in memory, which is why write() must refuse: the profile was read as empty,
  // and saving it would replace the whole file by this one key.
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
  // Renaming a new file onto the link's own path would put a regular file in place of the link, so
  // the write has to reach the file the link points to.
  ASSERT_TRUE(p.write(dir.path("link.ini")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path("link.ini")));
  EXPECT_EQ(ReadFile(real), "[a]\nk=2\n");
}

TEST(LocateProfile, PathsBareNamesAndTheCurrentDirectory) {
  CurrentTempDir dir;
  const std::string cwd = std::filesystem::current_path().string();
  // A name with a slash comes back as given, whether or not such a file exists.
  EXPECT_EQ(LocateProfile("/some/where/x.ini"), "/some/where/x.ini");
  EXPECT_EQ(LocateProfile("sub/x.ini"), "sub/x.ini");
  // The process number makes the name unlikely to exist in any other directory that might be
  // searched.
  const std::string name = "lyr_locate_" + std::to_string(::getpid()) + ".ini";
  EXPECT_EQ(LocateProfile(name), cwd + "/" + name);  // absent: the current directory's
  dir.write(name, "");
  EXPECT_EQ(LocateProfile(name), cwd + "/" + name);  // found there
}

}  // namespace
}  // namespace lyr::platform
