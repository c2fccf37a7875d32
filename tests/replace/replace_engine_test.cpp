// The replace engine: every mode through a text and through a file, and what happens to the file.
#include "replace/replace_engine.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "replace/support/replace_fixture.h"

namespace lyr::replace {
namespace {

using namespace std::string_literals;
using testing::Exists;
using testing::ListDir;
using testing::MakeRequest;
using testing::ProcessFile;
using testing::ReadFile;
using testing::RecordingSink;
using testing::TempDir;
using testing::WriteFile;

// One run of the engine: the rules in `script` applied to `input` under `mode` and `options`. A
// rule is "word>text", a bare word for RemoveLine, or "offset>line" for AddAtOffset. `name` is a
// plain pointer, so what it points to must outlive the case.
struct EngineCase {
  const char* name;
  uint32_t mode;
  uint32_t options;
  std::vector<std::string> script;
  std::string input;
  std::string output;
  uint32_t changes;
};

// How `changes` counts depends on the mode: replacements made, lines removed, or lines added. With
// the rules a>b and b>c, "ab" becomes "bb" by one change and then "cc" by two more, so 3.
// RemoveLine counts a line once even if two rules find it, while AddLineAfter adds and counts one
// line for each rule that matches. An offset is the number of lines that stand before the added
// one: 0 is before the first, and a negative offset comes last, after those beyond the end.
std::vector<EngineCase> Cases() {
  // Puts the "ab" that follows it at bytes 1022 and 1023, counted from 0, so the word lies across
  // that position.
  const std::string x1022(1022, 'x');
  const std::string y475(475, 'y');
  // Ten of these in place of ten single bytes turn a short line into one of 1280 bytes.
  const std::string b128(128, 'b');
  // Larger than the read and write buffers, the first change far in: a file's unchanged start
  // is copied from the input at the first change.
  std::string big, head, tail;
  // The numbers run from 100000 to 139999, so each line is exactly 8 bytes: "l", six digits and
  // the break. That is why substr(8) drops one whole line, and why l130000 is the first line of
  // `tail`. In all, `big` has 320000 bytes, 240000 of them in `head`.
  for (int i = 0; i < 40000; ++i)
    (i < 30000 ? head : tail) += "l" + std::to_string(100000 + i) + "\n";
  big = head + tail;
  // clang-format off
  return {
      {"a late change in a large input", ReplaceWords, 0, {"l139999>END"}, big,
       head + tail.substr(0, tail.size() - 8) + "END\n", 1},
      {"a line removed far into a large input", RemoveLine, 0, {"l130000"}, big,
       head + tail.substr(8), 1},
      {"a line added after the last of a large input", AddLineAfter, 0, {"l139999>N"}, big,
       big + "N\n", 1},
      {"a line added far into a large input", AddAtOffset, 0, {"30000>N"}, big,
       head + "N\n" + tail, 1},
      {"no change in a large input", ReplaceWords, 0, {"absent>x"}, big, big, 0},
      {"inserted text is not searched again", ReplaceWords, 0, {"a>aa"}, "aaa\n", "aaaaaa\n", 3},
      {"each rule works on the result of the one before", ReplaceWords, 0, {"a>b", "b>c"},
       "ab\n", "cc\n", 3},
      {"whole word", ReplaceWords, kReplaceWholeWord, {"foo>X"}, "foo_bar foo\nfoo\n",
       "foo_bar X\nX\n", 2},
      {"ignore case writes the replacement as typed", ReplaceWords, kReplaceIgnoreCase, {"Foo>Bar"},
       "FOO foo fOo\n", "Bar Bar Bar\n", 3},
      {"whole word after a rejected occurrence sees the real byte before", ReplaceWords,
       kReplaceWholeWord, {"aa>X"}, "aaa aaaa aa\n", "aaa aaaa X\n", 1},
      {"whole word after a replacement sees the real byte before", ReplaceWords, kReplaceWholeWord,
       {"-x>Y"}, "-x-x\n", "Y-x\n", 1},
      {"bytes from 0x80 separate words", ReplaceWords, kReplaceWholeWord, {"caf>X"}, "caf\xc3\xa9\n",
       "X\xc3\xa9\n", 1},
      {"whole word at the end of a last line without a break", ReplaceWords, kReplaceWholeWord,
       {"foo>Y"}, "x foo", "x Y", 1},
      {"an empty replacement deletes", ReplaceWords, 0, {"->"}, "a-b-c\n", "abc\n", 2},
      {"a word across byte 1023 of a line is found", ReplaceWords, 0, {"ab>Z"},
       x1022 + "ab" + y475 + "\n", x1022 + "Z" + y475 + "\n", 1},
      {"a long line is written back whole", ReplaceWords, 0, {"y>z"},
       x1022 + "ab" + y475 + "\n", x1022 + "ab" + std::string(475, 'z') + "\n", 475},
      {"a line grown past 1024 bytes is kept whole", ReplaceWords, 0, {"a>" + b128},
       "aaaaaaaaaa\nnext\n", std::string(1280, 'b') + "\nnext\n", 10},
      {"a rewritten line of exactly 1024 bytes", ReplaceWords, 0, {"a>ab"},
       std::string(1021, 'x') + "a\n", std::string(1021, 'x') + "ab\n", 1},
      {"CR LF line ends stay", ReplaceWords, 0, {"a>x"}, "a\r\nb\r\n", "x\r\nb\r\n", 1},
      {"zero bytes are carried through and searched past", ReplaceWords, 0, {"foo>bar"},
       "a\0b foo\0\nfoo\n\0\n"s, "a\0b bar\0\nbar\n\0\n"s, 2},
      {"whole word next to zero bytes", ReplaceWords, kReplaceWholeWord, {"foo>X"},
       "\0foo\0 foo_\0 fo\0o\n"s, "\0X\0 foo_\0 fo\0o\n"s, 1},
      {"ignore case past zero bytes", ReplaceWords, kReplaceIgnoreCase, {"foo>x"},
       "\0\0F\0OO FoO\0\n"s, "\0\0F\0OO x\0\n"s, 1},
      {"a word after a zero byte removes its line", RemoveLine, kReplaceWholeWord, {"foo"},
       "a\0\0\0\0foo\nfoo_\0\n"s, "foo_\0\n"s, 1},
      {"a word after a zero byte adds its line", AddLineAfter, 0, {"foo>N"},
       "\0\0foo\0\nfo\0o\n"s, "\0\0foo\0\nN\nfo\0o\n"s, 1},
      {"carriage returns alone are bytes of one line", ReplaceWords, 0, {"foo>X"},
       "a foo\rb foo\rc", "a X\rb X\rc", 2},
      {"remove on a file of carriage returns alone takes its one line", RemoveLine, 0, {"foo"},
       "a\rfoo\rb\r", "", 1},
      {"add after on a file of carriage returns alone", AddLineAfter, 0, {"foo>N"},
       "a\rfoo\rb", "a\rfoo\rb\nN\n", 1},
      {"a carriage return before a word", ReplaceWords, kReplaceWholeWord, {"foo>X"},
       "\rfoo\r\n", "\rX\r\n", 1},
      {"CR LF line ends with remove", RemoveLine, 0, {"b"}, "a\r\nb\r\nc\r\n", "a\r\nc\r\n",
       1},
      {"a first CR LF line longer than a read block gives the added lines CR LF", AddLineAfter, 0,
       {"b>N"}, std::string(100000, 'a') + "\r\nb\r\n", std::string(100000, 'a') + "\r\nb\r\nN\r\n",
       1},
      {"a line found by two rules is removed once", RemoveLine, 0, {"foo", "bar"},
       "keep\nfoo bar\nkeep2\n", "keep\nkeep2\n", 1},
      {"remove line with ignore case and whole word", RemoveLine, kReplaceIgnoreCase | kReplaceWholeWord,
       {"foo"}, "FOO.\nfood\nx Foo\n", "food\n", 2},
      {"remove line with zero bytes", RemoveLine, 0, {"b"}, "a\0b foo\0\nfoo\n\0\n"s,
       "foo\n\0\n"s, 1},
      {"lines added after in rule order", AddLineAfter, 0, {"a>1", "b>2"}, "ab\nc\n",
       "ab\n1\n2\nc\n", 2},
      {"an empty text adds an empty line", AddLineAfter, 0, {"x>"}, "x\n", "x\n\n", 1},
      {"a line added after a last line without a break stands on its own", AddLineAfter, 0,
       {"a>NEW"}, "ab", "ab\nNEW\n", 1},
      {"added lines take the CR LF of the file", AddLineAfter, 0, {"a>N"}, "a\r\nb\r\n",
       "a\r\nN\r\nb\r\n", 1},
      {"add after with zero bytes", AddLineAfter, 0, {"foo>X"}, "a\0b foo\0\nfoo\n\0\n"s,
       "a\0b foo\0\nX\nfoo\nX\n\0\n"s, 2},
      {"offsets 0 and 2", AddAtOffset, 0, {"2>B", "0>A"}, "l1\nl2\nl3\n",
       "A\nl1\nl2\nB\nl3\n", 2},
      {"offsets beyond the end and negative go after the last line", AddAtOffset, 0,
       {"-1>N", "10>T"}, "l1\nl2\nl3\n", "l1\nl2\nl3\nT\nN\n", 2},
      {"offsets in an empty file", AddAtOffset, 0, {"0>A", "5>B"}, "", "A\nB\n", 2},
      {"offset after a last line without a break", AddAtOffset, 0, {"9>T"}, "l1\nl2",
       "l1\nl2\nT\n", 1},
      {"offset with zero bytes", AddAtOffset, 0, {"1>X"}, "a\0b foo\0\nfoo\n\0\n"s,
       "a\0b foo\0\nX\nfoo\n\0\n"s, 1},
  };
  // clang-format on
}

// Line lengths with the break counted: just below, at and above 1024, then far longer.
constexpr size_t kLongLineSizes[] = {1022, 1023, 1024, 1025, 2047, 70000, 1000000};

// Every "foo" of `text` replaced by `by`.
std::string ReplaceAll(std::string text, const std::string& by) {
  // The search goes on behind the inserted text, as the engine's does, so a replacement is never
  // searched itself and the loop ends even if `by` holds "foo".
  for (size_t at = text.find("foo"); at != std::string::npos; at = text.find("foo", at + by.size()))
    text.replace(at, 3, by);
  return text;
}

// Names for the generated cases (EngineCase holds a plain pointer), in the order they are made.
const std::vector<std::string>& LongLineNames() {
  // Static, so the c_str() pointers stored in the cases stay valid as long as the tests run. Four
  // names are made per size: index 6 is size 6 / 4 = 1, which is 1023, and kind 6 % 4 = 2, "add
  // after".
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all;
    for (size_t n : kLongLineSizes)
      for (const char* what : {"replace", "remove", "add after", "replace in a last line"})
        all.push_back(std::to_string(n) + "-byte line: " + what);
    return all;
  }();
  return names;
}

// Lines of any length, the word at their ends and across byte 1023: every mode sees the whole
// line and writes every byte of it back.
std::vector<EngineCase> LongLineCases() {
  std::vector<EngineCase> cases;
  for (size_t n : kLongLineSizes) {
    // Exactly n bytes: 3 for the first word, n - 7 dots, and 4 for the last word and the break.
    // For n = 1022 that is 1015 dots. The dots also separate words, so both words pass the
    // whole-word test.
    std::string line = "foo" + std::string(n - 7, '.') + "foo\n";
    // Overwrites three dots, so the length stays n. The shorter lines have no room for a third
    // word: at n = 1025 the closing one already stands at bytes 1021 to 1023, and at n = 1022 the
    // write would hit the break.
    if (n > 1100) line.replace(1021, 3, "foo");
    const uint32_t count = n > 1100 ? 3 : 2;
    const std::string b128(128, 'B');
    const std::string keep = "keep\n";
    const std::string open = line.substr(0, n - 1);  // the same line without its break
    // Each word grows by 125 bytes, so a line of 1022 bytes with two words comes out at 1272 and
    // passes 1024 while it is rewritten. The "keep" lines around it show that the neighbours are
    // not disturbed.
    cases.push_back({nullptr,
                     ReplaceWords,
                     kReplaceWholeWord,
                     {"foo>" + b128},
                     keep + line + keep,
                     keep + ReplaceAll(line, b128) + keep,
                     count});
    // One change, not `count`: the line goes once however many times the word stands in it.
    cases.push_back({nullptr, RemoveLine, 0, {"foo"}, keep + line + keep, keep + keep, 1});
    // The rule is in capitals, so the line is found by ignoring case. One line is added after it,
    // not one per occurrence.
    cases.push_back({nullptr,
                     AddLineAfter,
                     kReplaceIgnoreCase,
                     {"FOO>N"},
                     keep + line + keep,
                     keep + line + "N\n" + keep,
                     1});
    // The long line comes last and has no break; the output must not gain one.
    cases.push_back(
        {nullptr, ReplaceWords, 0, {"foo>X"}, keep + open, keep + ReplaceAll(open, "X"), count});
  }
  // Names and cases are matched by position alone. The four push_back calls above must keep the
  // order and number of the kinds in LongLineNames(), or cases get the wrong name or the index
  // runs past the end.
  for (size_t i = 0; i < cases.size(); ++i) cases[i].name = LongLineNames()[i].c_str();
  return cases;
}

std::vector<EngineCase> AllCases() {
  std::vector<EngineCase> all = Cases();
  // Moves the strings and vectors out of the temporary list, which saves copying lines of up to a
  // million bytes. The name pointer is unaffected, since it points into the static list.
  for (auto& c : LongLineCases()) all.push_back(std::move(c));
  return all;
}

std::string Escaped(const std::string& s) {
  std::string out;
  // Taken as unsigned, so that bytes from 0x80 count as large values and not as negative ones
  // where char is signed.
  for (unsigned char c : s) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c < 0x20 || c >= 0x7f)
      out += "\\x" + std::to_string(c);
    else
      out += static_cast<char>(c);
  }
  // Keeps the message of a failed case readable when the text is a megabyte long.
  return out.size() > 200 ? out.substr(0, 200) + "..." : out;
}

// The engine on text in memory. `output` receives the complete new text, also when nothing
// changes: the case without a match expects the whole input back with a count of 0.
TEST(ReplaceInText, Table) {
  for (const auto& c : AllCases()) {
    auto request = MakeRequest(c.mode, c.options, c.script);
    ASSERT_TRUE(request) << c.name;
    std::string output;
    const Expected<uint32_t> changes = ReplaceInText(*request, c.input, output);
    ASSERT_TRUE(changes) << c.name << ": " << changes.error().message();
    EXPECT_EQ(*changes, c.changes) << c.name;
    EXPECT_EQ(output, c.output) << c.name << "\n got: " << Escaped(output)
                                << "\nwant: " << Escaped(c.output);
  }
}

// Runs the same table through a real file with no backup choice given, and checks the events and
// the directory besides the bytes.
TEST(ReplaceInFile, TableGivesTheSameBytesAsTheText) {
  for (const auto& c : AllCases()) {
    TempDir dir;
    WriteFile(dir / "f.txt", c.input);
    auto request = MakeRequest(c.mode, c.options, c.script);
    ASSERT_TRUE(request) << c.name;
    RecordingSink sink;
    const uint32_t changes = ProcessFile(*request, dir.path(), "f.txt", &sink);
    // Without a change the file must hold what it held before, whatever the case lists as output.
    const std::string want = c.changes > 0 ? c.output : c.input;
    EXPECT_EQ(ReadFile(dir / "f.txt"), want) << c.name;
    EXPECT_EQ(changes, c.changes) << c.name;
    // The exact sequence of events, so a stray failure or log line fails the case too. The status
    // line comes for each file and the two log lines just for a changed one. The wording is the
    // same in every mode: a removed or added line is logged as a word replaced as well.
    std::string events = "status: processing " + dir.path() + "f.txt\n";
    if (c.changes > 0)
      events += "log: " + dir.path() + "f.txt\nlog:    " + std::to_string(c.changes) +
                " word(s) replaced\n";
    EXPECT_EQ(sink.all(), events) << c.name;
    // No line is ever cut, so no backup stays when the option is off.
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"f.txt"}) << c.name;
  }
}

// Starts each test with one file that holds a single match and a request that changes it. A test
// sets `request`, `keepBackup` or the file first and then calls Run(). The sink and `words` add up
// over several runs in one test.
struct FileFixture : ::testing::Test {
  FileFixture() {
    WriteFile(dir / "f.txt", "one foo\ntwo\n");
    request = MakeRequest(ReplaceWords, 0, {"foo>bar"});
  }
  void Run(const std::string& name = "f.txt") { Run(dir.path(), name); }
  // Passes the members as they are at the time of the call, so a backup choice set after Run() has
  // no effect on that run.
  void Run(const std::string& directory, const std::string& name) {
    words += ProcessFile(*request, directory, name, &sink, keepBackup);
  }

  TempDir dir;
  RecordingSink sink;
  std::unique_ptr<ReplaceRequest> request;
  std::function<bool()> keepBackup;  // the run's backup choice (none: no copy)
  uint32_t words = 0;                // the changes of the files processed
};

// A failed stat is reported and gives a zeroed struct. It is an EXPECT because the ASSERT macros
// can't be used in a function that returns a value.
struct stat Stat(const std::string& path) {
  struct stat st = {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// A new content larger than 16 times the old one plus 1 MiB is refused whole, in a text and in a
// file (which stays as it was, with nothing beside it): 40 rules a>aa would double a line 40
// times. Growth within the limit is made as ever.
TEST_F(FileFixture, ARewriteThatWouldPassTheGrowthLimitIsRefusedWhole) {
  // "aa\n" has 3 bytes, so its limit is 3 * 16 + 1048576 = 1048624. Nineteen doublings give
  // 1048577 bytes with the break and still fit; the twentieth would pass the limit, long before
  // the fortieth.
  const std::vector<std::string> doublings(40, "a>aa");
  // The two inputs lie on either side of the limit. 12000 letters become 1200001 bytes against 16
  // * 12001 + 1048576 = 1240592, and fit. 13000 become 1300001 against 1256592, and are refused.
  const std::vector<std::string> hundredfold = {"a>" + std::string(100, 'b')};
  const struct {
    const char* name;
    // A reference, so the rule lists have to be declared before the table and outlive it.
    const std::vector<std::string>& script;
    std::string input;
    bool refused;
  } cases[] = {
      {"40 doublings of a 3-byte file", doublings, "aa\n", true},
      {"a hundredfold growth of 12,000 bytes", hundredfold, std::string(12000, 'a') + "\n", false},
      {"a hundredfold growth of 13,000 bytes", hundredfold, std::string(13000, 'a') + "\n", true},
  };
  const std::error_code tooLarge = MakeError(EngineError::TooLarge);
  EXPECT_EQ(tooLarge.message(),
            "the new content would be larger than 16 times the old one plus 1 MiB");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    request = MakeRequest(ReplaceWords, 0, c.script);
    std::string output;
    const Expected<uint32_t> text = ReplaceInText(*request, c.input, output);
    // An Expected converts to true when it holds a value, so !text means the rewrite was refused.
    EXPECT_EQ(!text, c.refused);
    if (!text) {
      EXPECT_EQ(text.error(), tooLarge);
      EXPECT_TRUE(output.empty());
    } else {
      EXPECT_LE(output.size(), NewContentLimit(c.input.size()));
    }
    WriteFile(dir / "f.txt", c.input);
    // The sink is shared by the rounds of this loop; events left from an earlier case would spoil
    // the comparison of failures.
    sink.events.clear();
    Run();
    if (c.refused) {
      EXPECT_EQ(ReadFile(dir / "f.txt"), c.input);
      EXPECT_EQ(sink.failures(), RecordingSink::Failure("file", dir / "f.txt", tooLarge) + "\n");
    } else {
      // The text run above serves as the expected result, so both ways through the engine must
      // agree.
      EXPECT_EQ(ReadFile(dir / "f.txt"), output);
    }
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"f.txt"});
  }
}

TEST_F(FileFixture, AFileWithoutChangeIsNotTouched) {
  std::string text;  // larger than the write buffer
  // 12 bytes a round, 240000 in all.
  for (int i = 0; i < 20000; ++i) text += "one foo\ntwo\n";
  WriteFile(dir / "f.txt", text);
  WriteFile(dir / "f.txt.bak", "older backup");
  // A fixed time long past, for access and modification, so that any later write shows as a newer
  // one. It is set after both files are written, because making the backup file would move the
  // directory's time again.
  const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "f.txt").c_str(), old, 0), 0);
  // The directory's time moves with any file made or removed in it, a temporary one too.
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.path().c_str(), old, 0), 0);
  const struct stat before = Stat(dir / "f.txt");
  request = MakeRequest(ReplaceWords, 0, {"absent>x"});
  // The choice says yes, and still the older backup must stay: a file without a change gets no
  // backup.
  keepBackup = [] { return true; };
  Run();
  const struct stat after = Stat(dir / "f.txt");
  EXPECT_EQ(ReadFile(dir / "f.txt"), text);
  EXPECT_EQ(after.st_mtim.tv_sec, 1000000000);
  // The same inode shows that the file was not swapped for a copy with equal bytes and times.
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(Stat(dir.path()).st_mtim.tv_sec, 1000000000) << "a file was made beside it";
  EXPECT_EQ(ReadFile(dir / "f.txt.bak"), "older backup");
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"f.txt", "f.txt.bak"}));
  EXPECT_EQ(sink.logs(), "");
}

TEST_F(FileFixture, KeepBackupIsReadAtTheEndOfTheFileAndReplacesAnOlderBackup) {
  WriteFile(dir / "f.txt.bak", "older backup");
  int asked = 0;
  // Always true; the comparison is there to count the calls while saying yes.
  keepBackup = [&] { return ++asked > 0; };
  Run();
  // Asked once for the file, not once for each line or change.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ReadFile(dir / "f.txt"), "one bar\ntwo\n");
  EXPECT_EQ(ReadFile(dir / "f.txt.bak"), "one foo\ntwo\n");
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"f.txt", "f.txt.bak"}));
}

TEST_F(FileFixture, WithoutKeepBackupNoCopyStaysAndThePermissionsAndOwnerDo) {
  ASSERT_EQ(::chmod((dir / "f.txt").c_str(), 0640), 0);
  const bool root = ::geteuid() == 0;  // only root can give a file to another user
  if (root) {
    ASSERT_EQ(::chown((dir / "f.txt").c_str(), 65534, 65534), 0);
  }
  // Taken after chmod and chown, since it is the owner and group set there that must survive.
  const struct stat before = Stat(dir / "f.txt");
  keepBackup = [] { return false; };
  Run();
  EXPECT_EQ(ReadFile(dir / "f.txt"), "one bar\ntwo\n");
  const struct stat after = Stat(dir / "f.txt");
  // The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type. As
  // the result is a new file, its mode and owner have to be carried over from the old one.
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_NE(after.st_ino, before.st_ino);  // a new file, moved into place whole
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"f.txt"});
  EXPECT_EQ(sink.logs(), "log: " + dir.path() + "f.txt\nlog:    1 word(s) replaced\n");
}

TEST_F(FileFixture, AFileThatChangesBeforeItsBackupIsLeftAndReported) {
  // The keep-backup question comes just before the backup is made: a line added there makes the
  // file another one than the one read, so nothing is moved and the older backup stays.
  WriteFile(dir / "f.txt.bak", "older\n");
  // Appends 5 bytes through a second descriptor while the engine is at work. The size changes as
  // well as the time, so the difference doesn't hang on how fine the file system's clock is.
  keepBackup = [&] {
    const int fd = ::open((dir / "f.txt").c_str(), O_WRONLY | O_APPEND);
    EXPECT_EQ(::write(fd, "more\n", 5), 5);
    ::close(fd);
    return true;
  };
  Run();
  EXPECT_EQ(ReadFile(dir / "f.txt"), "one foo\ntwo\nmore\n");
  EXPECT_EQ(ReadFile(dir / "f.txt.bak"), "older\n");
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"f.txt", "f.txt.bak"}));
  const std::error_code changed = platform::MakeError(platform::RewriteError::Changed);
  EXPECT_EQ(sink.logs(), RecordingSink::Unable(dir / "f.txt", changed));
  EXPECT_EQ(sink.failures(), RecordingSink::Failure("file", dir / "f.txt", changed) + "\n");
  // One replacement had been found by then, but a file that could not be rewritten adds nothing to
  // the count.
  EXPECT_EQ(words, 0u);
}

TEST_F(FileFixture, WhenNoNewFileCanBeMadeTheFileStaysAsItWas) {
  // 250 bytes still fit the usual limit of 255 for a file name, so the test can make the file
  // itself.
  const std::string name(250, 'n');  // no room for the temporary file's longer name
  WriteFile(dir / name, "foo\n");
  Run(name);
  EXPECT_EQ(ReadFile(dir / name), "foo\n");
  EXPECT_EQ(sink.logs(), RecordingSink::Unable(dir / name, ENAMETOOLONG));
  EXPECT_EQ(sink.failures(), RecordingSink::Failure("file", dir / name, ENAMETOOLONG) + "\n");
  // The fixture's f.txt and the long-named file, with no leftover beside them.
  EXPECT_EQ(ListDir(dir.path()).size(), 2u);
}

TEST_F(FileFixture, ABackupNameTakenByADirectoryIsReported) {
  testing::MakeDir(dir / "f.txt.bak");
  // With a file inside, the test can see that the directory was neither emptied nor replaced.
  WriteFile(dir / "f.txt.bak/inside", "x");
  keepBackup = [] { return true; };
  Run();
  EXPECT_EQ(ReadFile(dir / "f.txt"), "one foo\ntwo\n");
  EXPECT_EQ(ReadFile(dir / "f.txt.bak/inside"), "x");
  const std::error_code taken = platform::MakeError(platform::RewriteError::BackupIsDirectory);
  EXPECT_EQ(sink.logs(), RecordingSink::Unable(dir / "f.txt", taken));
  EXPECT_EQ(sink.failures(), RecordingSink::Failure("file", dir / "f.txt", taken) + "\n");
  EXPECT_EQ(words, 0u);
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"f.txt", "f.txt.bak"}));
}

TEST_F(FileFixture, FilesThatCantBeReadAreReported) {
  ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
  // A plain open of a FIFO for reading waits for a writer. None comes here, so an engine that
  // opened it that way would hang this test instead of failing it.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  Run("dangling");
  Run("fifo");
  Run("missing");
  EXPECT_EQ(sink.logs(), RecordingSink::Unable(dir / "dangling", ENOENT) +
                             RecordingSink::Unable(dir / "fifo", ENOTSUP) +
                             RecordingSink::Unable(dir / "missing", ENOENT));
  // "missing" is not in the list: a failed run must not create the file it was asked for.
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"dangling", "f.txt", "fifo"}));
  // Each is named with its reason, just before its log line.
  EXPECT_EQ(sink.failures(), RecordingSink::Failure("file", dir / "dangling", ENOENT) + "\n" +
                                 RecordingSink::Failure("file", dir / "fifo", ENOTSUP) + "\n" +
                                 RecordingSink::Failure("file", dir / "missing", ENOENT) + "\n");
  // Counted from 1 because the status line for the file comes first in the events.
  EXPECT_EQ(sink.events[1], RecordingSink::Failure("file", dir / "dangling", ENOENT));
  EXPECT_EQ(sink.events[2], "log:    unable to process");
}

TEST_F(FileFixture, APathTooLongForTheRunIsNamedWhole) {
  // Together the two parts pass 4200 bytes, more than the 4096 Linux allows for a path. Neither
  // exists on disk; what matters is that the report gives the path uncut.
  const std::string deep = dir.path() + std::string(2000, 'd') + "/";
  Run(deep, std::string(2200, 'n'));
  EXPECT_EQ(sink.failures(),
            RecordingSink::Failure("file", deep + std::string(2200, 'n'), ENAMETOOLONG) + "\n");
  EXPECT_EQ(sink.logs(), RecordingSink::Unable(deep + std::string(2200, 'n'), ENAMETOOLONG));
}

TEST_F(FileFixture, AnUnknownModeLeavesTheFileAlone) {
  // Set on the finished request, so the engine itself meets the mode, whatever building a request
  // would make of it.
  request->mode = 16;
  Run();
  EXPECT_EQ(ReadFile(dir / "f.txt"), "one foo\ntwo\n");
  // Neither a replacement nor an "unable to process" line is logged.
  EXPECT_EQ(sink.logs(), "");
}
}  // namespace
}  // namespace lyr::replace

namespace lyr::replace {
namespace {

// A last line without a break that ends exactly where a read block ends, and lines that run
// over many blocks: what is added after them follows the whole line.
TEST(ReplaceInFile, LinesEndingAtAndRunningOverReadBlocks) {
  const size_t block = kReadBufferSize;
  // The first input is 64 + (block - 66) + 2 = block bytes long, so its unbroken last line ends
  // with the block. In the second, W is the last byte of the third block and its break the first
  // byte of the fourth; the next line runs over two more blocks, and a last line without a break
  // follows.
  for (const std::string& input :
       {std::string(63, 'f') + "\n" + std::string(block - 66, 'a') + "WX",
        std::string(3 * block - 1, 'a') + "W\n" + std::string(2 * block + 5, 'b') + "X\n" +
            std::string(99, 'y')}) {
    auto request = MakeRequest(AddLineAfter, 0, {"W>one", "X>two"});
    // Filled by the text run, which has no read blocks, and then used as the result the file must
    // match.
    std::string want;
    ASSERT_EQ(ReplaceInText(*request, input, want).value(), 2u);
    TempDir dir;
    WriteFile(dir / "f.txt", input);
    ProcessFile(*request, dir.path(), "f.txt");
    EXPECT_EQ(ReadFile(dir / "f.txt"), want);
    // Checks the text run by arithmetic as well: "one\n" and "two\n" add 8 bytes. The first input
    // ends in X without a break and needs one more byte to close that line; the second ends in y,
    // after which nothing is added.
    EXPECT_EQ(want.size(), input.size() + 8 + (input.back() == 'X' ? 1 : 0));
  }
}

}  // namespace
}  // namespace lyr::replace
