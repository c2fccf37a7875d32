// Run journals and undo: what a run records before each move, undo byte for byte with mode and
// owner, files changed after the run, undo of an undo, killed runs and the space limit.
#include "replace/run_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_output.h"
#include "replace/replace_run.h"
#include "replace/support/replace_fixture.h"
#include "replace/undo.h"

namespace lyr::replace {
namespace {

using testing::ListDir;
using testing::MakeDir;
using testing::MakeRequest;
using testing::ReadFile;
using testing::RecordingSink;
using testing::TempDir;
using testing::WriteFile;

uint64_t Hash(std::string_view bytes) {
  ContentHash h;
  h.update(bytes);
  return h.value();
}

TEST(ContentHash, DoesNotDependOnHowTheBytesAreSplit) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += static_cast<char>(i * 7 + 3);
  const uint64_t whole = Hash(text);
  for (size_t step : {1u, 3u, 8u, 31u, 32u, 33u, 100u}) {
    ContentHash h;
    for (size_t at = 0; at < text.size(); at += step) h.update(text.substr(at, step));
    EXPECT_EQ(h.value(), whole) << "step " << step;
  }
  // Texts that differ by one byte, by their length or only in their tail differ.
  std::string other = text;
  other[150] ^= 1;
  EXPECT_NE(Hash(other), whole);
  EXPECT_NE(Hash(text.substr(0, 299)), whole);
  EXPECT_NE(Hash(std::string(40, '\0')), Hash(std::string(41, '\0')));
  EXPECT_NE(Hash("ab"), Hash("ba"));
}

TEST(JournalText, EscapesBlanksControlsAndPercentAndReadsThemBack) {
  const struct {
    std::string text, escaped;
  } cases[] = {
      {"/a b/c", "/a%20b/c"},  {"100%", "100%25"}, {std::string("x\ny\0z", 5), "x%0Ay%00z"},
      {"\x7f\xe9", "%7F\xe9"}, {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeJournalText(c.text), c.escaped);
    EXPECT_EQ(UnescapeJournalText(c.escaped), c.text);
  }
}

// A tree of files, the journals in a folder of their own, and runs over them.
class JournalTest : public ::testing::Test {
 public:
  JournalTest() : place{state.path() + "runs/", kDefaultJournalLimit} {}

  // A journaled replace run of `rules` over the tree; returns the run's journal id.
  std::string Run(const std::vector<std::string>& rules, uint32_t mode = ReplaceWords) {
    auto request = MakeRequest(mode, kReplaceRecurse, rules);
    request->baseDir = tree.path();
    request->excludeMask = "*.exe";
    RecordingSink sink;
    const RunOutcome outcome = testing::RunToEnd(*request, sink, {.journal = place});
    EXPECT_EQ(sink.logs().find("not journaled"), std::string::npos) << sink.logs();
    return outcome.journal;
  }
  // Undoes the run `id` (empty: the last one), journaled; the outcome and the sink's log.
  RunOutcome Undo(std::string_view id = {}, RecordingSink* into = nullptr) {
    RecordingSink sink;
    std::unique_ptr<ReplaceRun> undo = ReplaceRun::Undo(std::string(id), {.journal = place});
    const RunOutcome outcome = undo->run(into ? *into : sink);
    EXPECT_NE(outcome.status, ReplaceStatus::NoSuchRun) << id;
    return outcome;
  }
  std::vector<std::string> Ids() {
    std::vector<std::string> ids;
    for (const RunRecord& run : ListRuns(place.runs)) ids.push_back(run.id);
    return ids;
  }

  TempDir tree, state;
  JournalPlace place;
};

struct FileCase {
  const char* name;
  std::string bytes;
  mode_t mode;
};
const std::vector<FileCase>& Files() {
  static const std::vector<FileCase> files = {
      {"plain.txt", "foo one\nno word\nfoo foo\n", 0644},
      {"crlf.txt", "a foo\r\nb\r\nfoo", 0600},
      {"nul.bin", std::string("\0foo\0\nfoo\xff", 10), 0755},
      {"sub/deep.c", "int foo;\n", 0640},
      {"sub/untouched.c", "int bar;\n", 0644},
  };
  return files;
}

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(JournalTest, UndoPutsBackEveryFileByteForByteWithItsMode) {
  MakeDir(tree / "sub");
  for (const FileCase& f : Files()) {
    WriteFile(tree / f.name, f.bytes);
    ::chmod((tree / f.name).c_str(), f.mode);
  }
  const std::string id = Run({"foo>quux"});
  EXPECT_EQ(ReadFile(tree / "plain.txt"), "quux one\nno word\nquux quux\n");
  RunRecord run;
  ASSERT_TRUE(FindRun(place.runs, "", run));
  EXPECT_EQ(run.id, id);
  EXPECT_TRUE(run.finished);
  EXPECT_EQ(run.directory, tree.path());
  EXPECT_EQ(run.script, "replace: foo>quux");
  EXPECT_EQ(run.files.size(), 4u);  // the file without the word is not recorded
  for (const JournalEntry& e : run.files) {
    EXPECT_EQ(e.hash, Hash(ReadFile(e.path))) << e.path;
    EXPECT_EQ(e.size, ReadFile(e.path).size());
  }

  RecordingSink sink;
  const RunOutcome outcome = Undo({}, &sink);
  EXPECT_EQ(outcome.putBack.size(), 4u);
  EXPECT_TRUE(outcome.leftAlone.empty());
  EXPECT_EQ(outcome.failedFiles, 0u);
  for (const FileCase& f : Files()) {
    EXPECT_EQ(ReadFile(tree / f.name), f.bytes) << f.name;
    EXPECT_EQ(ModeOf(tree / f.name), f.mode) << f.name;
  }
  EXPECT_NE(sink.all().find("title: undo of the run in " + tree.path()), std::string::npos);
  EXPECT_NE(sink.logs().find("log: " + (tree / "plain.txt") + "\nlog:    put back\n"),
            std::string::npos)
      << sink.all();
  // No backup, no temporary left beside the files.
  EXPECT_EQ(ListDir(tree.path()),
            (std::vector<std::string>{"crlf.txt", "nul.bin", "plain.txt", "sub"}));
}

TEST_F(JournalTest, UndoPutsTheOwnerBack) {
  if (::geteuid() != 0) GTEST_SKIP() << "changing a file's owner needs root";
  WriteFile(tree / "owned", "foo\n");
  ASSERT_EQ(::chown((tree / "owned").c_str(), 4321, 4322), 0);
  Run({"foo>bar"});
  ASSERT_EQ(::chown((tree / "owned").c_str(), 0, 0), 0);  // as an editor that saved it might
  // The content is what the run wrote, so undo puts back the old content with the old owner.
  EXPECT_EQ(Undo().putBack.size(), 1u);
  struct stat st;
  ASSERT_EQ(::stat((tree / "owned").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
  EXPECT_EQ(ReadFile(tree / "owned"), "foo\n");
}

TEST_F(JournalTest, AFileChangedAfterTheRunIsLeftAloneAndNamed) {
  WriteFile(tree / "kept", "foo\n");
  WriteFile(tree / "edited", "foo\n");
  WriteFile(tree / "same size", "foo\n");
  WriteFile(tree / "removed", "foo\n");
  Run({"foo>bar"});
  ASSERT_EQ(::unlink((tree / "removed").c_str()), 0);
  WriteFile(tree / "edited", "bar\nmore\n");
  WriteFile(tree / "same size", "baz\n");  // same size, other bytes
  RecordingSink sink;
  const RunOutcome outcome = Undo({}, &sink);
  EXPECT_EQ(outcome.putBack, (std::vector<std::string>{tree / "kept"}));
  std::vector<std::string> left = outcome.leftAlone;
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left,
            (std::vector<std::string>{tree / "edited", tree / "removed", tree / "same size"}));
  EXPECT_EQ(outcome.failedFiles, 0u);
  EXPECT_FALSE(testing::Exists(tree / "removed"));
  EXPECT_EQ(ReadFile(tree / "kept"), "foo\n");
  EXPECT_EQ(ReadFile(tree / "edited"), "bar\nmore\n");
  EXPECT_EQ(ReadFile(tree / "same size"), "baz\n");
  EXPECT_NE(sink.logs().find("log: " + (tree / "edited") +
                             "\nlog:    left alone: it changed after the run\n"),
            std::string::npos)
      << sink.all();
}

// The undo puts back only what it can prove: a table of trees and journals changed after a run
// of foo>bar over sub/f.txt and g.txt, each with the contents the files must have after the undo,
// what it names as left alone, the faults of the journal it names, and a line of its log.
class TamperedUndoTest : public JournalTest {
 public:
  // The run's journal and the old content of `name`.
  std::string Journal() { return place.runs + id + "/journal"; }
  std::string OldContent(const std::string& name) {
    RunRecord run;
    EXPECT_TRUE(FindRun(place.runs, id, run));
    for (const JournalEntry& e : run.files)
      if (e.path == tree / name) return run.oldContent(e);
    ADD_FAILURE() << "no record of " << name;
    return {};
  }
  // Rewrites the journal's record of `name` by `change` (the line without its line feed).
  void ChangeRecord(const std::string& name, const std::function<void(std::string&)>& change) {
    std::string text = ReadFile(Journal());
    const std::string key = " " + EscapeJournalText(tree / name) + " ";
    const size_t at = text.find(key);
    ASSERT_NE(at, std::string::npos) << text;
    const size_t begin = text.rfind('\n', at) + 1, end = text.find('\n', at);
    std::string line = text.substr(begin, end - begin);
    change(line);
    WriteFile(Journal(), text.replace(begin, end - begin, line));
  }
  // The `n`th blank-separated field of a record (from 0, the key).
  static std::string& Field(std::string& line, size_t n, std::string& field) {
    size_t begin = 0;
    for (size_t i = 0; i < n; ++i) begin = line.find(' ', begin) + 1;
    field = line.substr(begin, line.find(' ', begin) - begin);
    return field;
  }
  static void SetField(std::string& line, size_t n, const std::string& value) {
    size_t begin = 0;
    for (size_t i = 0; i < n; ++i) begin = line.find(' ', begin) + 1;
    line.replace(begin, line.find(' ', begin) - begin, value);
  }

  // Each case begins with an empty tree, nothing outside and no journal.
  void TearDownTree() {
    for (const std::string* dir : {&tree.path(), &outside.path(), &state.path()})
      for (const auto& entry : std::filesystem::directory_iterator(*dir))
        std::filesystem::remove_all(entry.path());
  }

  TempDir outside;
  std::string id;
};

TEST_F(TamperedUndoTest, PutsBackOnlyWhatItCanProve) {
  struct Case {
    const char* name;
    std::function<void(TamperedUndoTest&)> tamper;
    std::string f, g;                    // sub/f.txt and g.txt after the undo
    std::vector<std::string> leftAlone;  // relative to the tree
    uint32_t faults;
    std::string log;  // a part of the undo's log
  };
  using T = TamperedUndoTest;
  const std::string f0 = "foo\n", g0 = "foo foo\n", f1 = "bar\n", g1 = "bar bar\n";
  const std::vector<Case> cases = {
      {"nothing changed", [](T&) {}, f0, g0, {}, 0, "   put back"},
      {"a directory moved out and a link to it put in its place",
       [](T& t) {
         ASSERT_EQ(::rename((t.tree / "sub").c_str(), (t.outside / "sub").c_str()), 0);
         ASSERT_EQ(::symlink((t.outside / "sub").c_str(), (t.tree / "sub").c_str()), 0);
       },
       f1,
       g0,
       {"sub"},
       0,
       "   is now a symbolic link; left alone"},
      {"a link put where the file was",
       [](T& t) {
         WriteFile(t.outside / "x", "bar bar\n");  // what the run wrote, even
         ASSERT_EQ(::unlink((t.tree / "g.txt").c_str()), 0);
         ASSERT_EQ(::symlink((t.outside / "x").c_str(), (t.tree / "g.txt").c_str()), 0);
       },
       f0,
       g1,
       {"g.txt"},
       0,
       "   is now a symbolic link; left alone"},
      {"the old content cut to 3 bytes",
       [](T& t) { ASSERT_EQ(::truncate(t.OldContent("g.txt").c_str(), 3), 0); },
       f0,
       g1,
       {"g.txt"},
       0,
       "   its old content in the journal is not the one the run kept; left alone"},
      {"the old content grown by 1 MiB",
       [](T& t) {
         const std::string old = t.OldContent("g.txt");
         WriteFile(old, ReadFile(old) + std::string(1 << 20, 'x'));
       },
       f0,
       g1,
       {"g.txt"},
       0,
       "   its old content in the journal is not the one the run kept"},
      {"the old content changed, its size kept",
       [](T& t) { WriteFile(t.OldContent("g.txt"), "fox fox\n"); },
       f0,
       g1,
       {"g.txt"},
       0,
       "   its old content in the journal is not the one the run kept"},
      {"the old content a link to a file outside",
       [](T& t) {
         WriteFile(t.outside / "secret", "secret\n");
         const std::string old = t.OldContent("g.txt");
         ASSERT_EQ(::unlink(old.c_str()), 0);
         ASSERT_EQ(::symlink((t.outside / "secret").c_str(), old.c_str()), 0);
       },
       f0,
       g1,
       {"g.txt"},
       0,
       "   its old content in the journal is not a regular file; left alone"},
      {"the old content a FIFO",
       [](T& t) {
         const std::string old = t.OldContent("g.txt");
         ASSERT_EQ(::unlink(old.c_str()), 0);
         ASSERT_EQ(::mkfifo(old.c_str(), 0600), 0);
       },
       f0,
       g1,
       {"g.txt"},
       0,
       "   its old content in the journal is not a regular file"},
      {"the old content a link to /dev/zero",
       [](T& t) {
         const std::string old = t.OldContent("g.txt");
         ASSERT_EQ(::unlink(old.c_str()), 0);
         ASSERT_EQ(::symlink("/dev/zero", old.c_str()), 0);
       },
       f0,
       g1,
       {"g.txt"},
       0,
       "   its old content in the journal is not a regular file"},
      {"the old content removed",
       [](T& t) { ASSERT_EQ(::unlink(t.OldContent("g.txt").c_str()), 0); },
       f0,
       g1,
       {"g.txt"},
       0,
       "   its old content is missing from the journal; left alone"},
      {"a zero byte in a record",
       [](T& t) { t.ChangeRecord("g.txt", [](std::string& l) { l[6] = '\0'; }); },
       f0,
       g1,
       {},
       1,
       "the record can't be read (a zero byte)"},
      {"a bad number in a record",
       [](T& t) { t.ChangeRecord("g.txt", [](std::string& l) { SetField(l, 3, "8x"); }); },
       f0,
       g1,
       {},
       1,
       "the record can't be read (a bad number)"},
      {"a signed number in a record",
       [](T& t) { t.ChangeRecord("g.txt", [](std::string& l) { SetField(l, 5, "-1"); }); },
       f0,
       g1,
       {},
       1,
       "the record can't be read (a bad number)"},
      {"a bad hash in a record",
       [](T& t) {
         t.ChangeRecord("g.txt", [](std::string& l) {
           std::string hash;
           SetField(l, 2, Field(l, 2, hash).substr(1));
         });
       },
       f0,
       g1,
       {},
       1,
       "the record can't be read (a bad hash)"},
      {"the journal without its end",
       [](T& t) {
         std::string text = ReadFile(t.Journal());
         ASSERT_EQ(text.substr(text.size() - 4), "end\n");
         WriteFile(t.Journal(), text.substr(0, text.size() - 4));
       },
       f0,
       g0,
       {},
       1,
       "   the journal has no end: it was cut short"},
      {"the journal cut within its last record",
       [](T& t) {
         const std::string text = ReadFile(t.Journal());
         const size_t last = text.rfind("\nfile ");
         WriteFile(t.Journal(), text.substr(0, last + 20));
       },
       f0,
       g1,
       {},
       2,
       "the record can't be read (cut off before its end)"},  // g.txt's
      // A journal of the version before: no old content's hash and size; still undone.
      {"a journal without the old contents' hashes",
       [](T& t) {
         for (const char* name : {"sub/f.txt", "g.txt"})
           t.ChangeRecord(name, [](std::string& l) { l.resize(l.rfind(' ', l.rfind(' ') - 1)); });
       },
       f0,
       g0,
       {},
       0,
       "   put back"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDownTree();
    MakeDir(tree / "sub");
    WriteFile(tree / "sub/f.txt", f0);
    WriteFile(tree / "g.txt", g0);
    id = Run({"foo>bar"});
    ASSERT_FALSE(id.empty());
    c.tamper(*this);
    RecordingSink sink;
    const RunOutcome outcome = Undo(id, &sink);
    EXPECT_EQ(ReadFile(tree / "g.txt"), c.g);
    EXPECT_EQ(ReadFile(tree / "sub/f.txt"), c.f);
    std::vector<std::string> left;
    for (const std::string& name : c.leftAlone) left.push_back(tree / name);
    EXPECT_EQ(outcome.leftAlone, left);
    EXPECT_EQ(outcome.journalFaults, c.faults);
    EXPECT_EQ(outcome.failedFiles, 0u);
    EXPECT_NE(sink.logs().find(c.log), std::string::npos) << sink.all();
    if (c.faults > 0) {  // each fault names the journal, and the final message counts them
      EXPECT_NE(sink.all().find("log: " + Journal() + "\n"), std::string::npos) << sink.all();
    }
    EXPECT_EQ(FinalMessage(outcome).find(" fault(s) in its journal.") != std::string::npos,
              c.faults > 0);
    // Whatever was refused, nothing outside the tree was written, nor was a link replaced.
    if (testing::Exists(outside / "secret")) {
      EXPECT_EQ(ReadFile(outside / "secret"), "secret\n");
    }
    if (testing::Exists(outside / "x")) {
      EXPECT_EQ(ReadFile(outside / "x"), "bar bar\n");
      struct stat st;
      EXPECT_TRUE(::lstat((tree / "g.txt").c_str(), &st) == 0 && S_ISLNK(st.st_mode));
    }
  }
}

// A file a run rewrote through a link is journaled by its real path: one in the tree while the
// run named its directory through a link, and one outside that the run was told to follow. The
// undo finds both, and the links stay links.
TEST_F(JournalTest, AFileRewrittenThroughALinkIsPutBackByItsRealPath) {
  TempDir outside;
  MakeDir(tree / "sub");
  WriteFile(tree / "sub/t.txt", "foo in\n");
  WriteFile(outside / "o.txt", "foo out\n");
  ASSERT_EQ(::symlink("sub/t.txt", (tree / "in.txt").c_str()), 0);
  ASSERT_EQ(::symlink((outside / "o.txt").c_str(), (tree / "out.txt").c_str()), 0);
  const std::string alias = state / "alias";
  ASSERT_EQ(::symlink(tree.path().c_str(), alias.c_str()), 0);
  auto request = MakeRequest(ReplaceWords, 0, {"foo>bar"});  // sub/ is not walked
  request->baseDir = alias + "/";
  request->excludeMask = "*.exe";
  request->followLinks = true;
  RecordingSink sink;
  testing::RunToEnd(*request, sink, {.journal = place});
  ASSERT_EQ(ReadFile(tree / "sub/t.txt"), "bar in\n") << sink.all();
  ASSERT_EQ(ReadFile(outside / "o.txt"), "bar out\n");
  RunRecord run;
  ASSERT_TRUE(FindRun(place.runs, "", run));
  EXPECT_EQ(run.directory, alias + "/");
  std::vector<std::string> paths;
  for (const JournalEntry& e : run.files) paths.push_back(e.path);
  std::vector<std::string> want = {outside / "o.txt", tree / "sub/t.txt"};
  std::sort(paths.begin(), paths.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(paths, want);

  const RunOutcome outcome = Undo();
  EXPECT_EQ(outcome.putBack.size(), 2u);
  EXPECT_TRUE(outcome.leftAlone.empty());
  EXPECT_EQ(ReadFile(tree / "sub/t.txt"), "foo in\n");
  EXPECT_EQ(ReadFile(outside / "o.txt"), "foo out\n");
  struct stat st;
  for (const char* link : {"in.txt", "out.txt"})
    EXPECT_TRUE(::lstat((tree / link).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << link;
}

TEST_F(JournalTest, AnUndoIsJournaledAndCanBeUndone) {
  WriteFile(tree / "a", "foo\n");
  WriteFile(tree / "b", "x foo y\n");
  const std::string first = Run({"foo>bar"});
  Undo();
  EXPECT_EQ(ReadFile(tree / "a"), "foo\n");
  RunRecord undo;
  ASSERT_TRUE(FindRun(place.runs, "", undo));
  EXPECT_NE(undo.id, first);
  EXPECT_EQ(undo.script, "undo of " + first);
  EXPECT_EQ(undo.files.size(), 2u);
  EXPECT_EQ(Undo().putBack.size(), 2u);  // the undo of the undo: the run's content again
  EXPECT_EQ(ReadFile(tree / "a"), "bar\n");
  EXPECT_EQ(ReadFile(tree / "b"), "x bar y\n");
  EXPECT_EQ(Undo(first).putBack.size(), 2u);  // and the first run once more, by its id
  EXPECT_EQ(ReadFile(tree / "b"), "x foo y\n");
  EXPECT_EQ(Ids().size(), 4u);
}

// An undo cut short (stopped after its first file, or killed there) is finished, not undone, by
// the next plain undo, in its own journal; the undo of that journal then gives the run's content
// back to every file.
TEST_F(JournalTest, AnUndoCutShortIsFinishedByTheNextUndo) {
  struct StopAfterOne : RecordingSink {
    bool filePutBack(std::string_view path) override {
      RecordingSink::filePutBack(path);
      return false;
    }
  };
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "stopped");
    for (const char* name : {"a", "b", "c"}) WriteFile(tree / name, "foo\n");
    const std::string run = Run({"foo>bar"});
    StopAfterOne stopping;
    const RunOutcome first = Undo({}, &stopping);
    ASSERT_EQ(first.putBack.size(), 1u);
    ASSERT_EQ(first.status, ReplaceStatus::UserStop);
    const std::string cut = first.journal;
    if (killed) {  // no end, and its open mark still stands, as a kill leaves them
      const std::string file = place.runs + cut + "/journal";
      const std::string text = ReadFile(file);
      ASSERT_EQ(text.substr(text.size() - 12), "end stopped\n");
      WriteFile(file, text.substr(0, text.size() - 12));
      WriteFile(place.runs + ".open/" + cut, "");
    }
    RunRecord record;
    ASSERT_TRUE(FindRun(place.runs, cut, record));
    EXPECT_NE(DescribeRun(record).find("undo of " + run + "  (cut short)"), std::string::npos)
        << DescribeRun(record);

    const RunOutcome rest = Undo();
    EXPECT_EQ(rest.putBack.size(), 2u);
    EXPECT_EQ(rest.alreadyOld, 1u);
    EXPECT_EQ(rest.journal, cut);  // the same journal went on
    for (const char* name : {"a", "b", "c"}) EXPECT_EQ(ReadFile(tree / name), "foo\n") << name;
    ASSERT_TRUE(FindRun(place.runs, "", record));
    EXPECT_EQ(record.id, cut);
    EXPECT_EQ(record.files.size(), 3u);
    EXPECT_FALSE(record.cutShort);
    EXPECT_TRUE(record.faults.empty());
    EXPECT_EQ(DescribeRun(record).find("cut short"), std::string::npos);

    EXPECT_EQ(Undo().putBack.size(), 3u);  // the undo of the whole undo
    for (const char* name : {"a", "b", "c"}) EXPECT_EQ(ReadFile(tree / name), "bar\n") << name;
  }
}

// An undo of a run that is not journaled (or of the last one, when none changed a file) says so,
// touches nothing and leaves no journal of its own.
TEST_F(JournalTest, AnUndoWithoutItsRunSaysSoAndChangesNothing) {
  WriteFile(tree / "a", "foo\n");
  for (const std::string id : {"", "no-such-run"}) {
    RecordingSink sink;
    const RunOutcome outcome = ReplaceRun::Undo(id, {.journal = place})->run(sink);
    EXPECT_EQ(outcome.status, ReplaceStatus::NoSuchRun) << id;
    EXPECT_EQ(outcome.undone, id);
    EXPECT_EQ(sink.all(), "status: " + FinalMessage(outcome) + "\n");
    EXPECT_TRUE(outcome.journal.empty());
  }
  EXPECT_EQ(ReadFile(tree / "a"), "foo\n");
  EXPECT_TRUE(Ids().empty());
}

// A save of a file named without its directory journals the current one: its undo finds no
// fault in the journal.
TEST_F(JournalTest, AJournalBegunWithoutADirectoryNamesTheCurrentOne) {
  testing::CurrentTempDir here;
  WriteFile(here / "a.txt", "old\n");
  std::error_code error;
  auto journal = RunJournal::Begin(place, "", "save in the editor", error);
  ASSERT_TRUE(journal);
  {
    platform::FileOutput out("a.txt");
    out.journal(journal.get());
    ASSERT_TRUE(out.write("new\n"));
    ASSERT_TRUE(out.commit());
  }
  journal->finish();
  RunRecord run;
  ASSERT_TRUE(FindRun(place.runs, "", run));
  EXPECT_EQ(run.directory, here.path());
  EXPECT_TRUE(run.faults.empty());
  const RunOutcome outcome = Undo();
  EXPECT_EQ(outcome.putBack, std::vector<std::string>{here / "a.txt"});
  EXPECT_EQ(outcome.journalFaults, 0u);
  EXPECT_EQ(ReadFile(here / "a.txt"), "old\n");
}

TEST_F(JournalTest, ARunThatChangesNothingLeavesNoJournal) {
  WriteFile(tree / "a", "nothing\n");
  Run({"foo>bar"});
  EXPECT_TRUE(Ids().empty());
  EXPECT_EQ(ModeOf(place.runs), 0700u);
}

TEST_F(JournalTest, ACommitThatFailsDropsItsRecord) {
  WriteFile(tree / "a", "foo\n");
  WriteFile(tree / "b", "foo\n");
  const platform::CommitFault fault{platform::CommitStep::Move, EIO};
  std::error_code error;
  auto journal = RunJournal::Begin(place, tree.path(), "test", error);
  ASSERT_TRUE(journal);
  {
    platform::FileOutput out(tree / "a");
    out.journal(journal.get());
    out.inject(&fault);
    ASSERT_TRUE(out.write("new\n"));
    EXPECT_FALSE(out.commit());
  }
  {
    platform::FileOutput out(tree / "b");
    out.journal(journal.get());
    ASSERT_TRUE(out.write("new\n"));
    EXPECT_TRUE(out.commit());
  }
  {
    WriteFile(tree / "c", "foo\n");  // recorded ahead for a batch, then discarded
    platform::FileOutput out(tree / "c");
    out.journal(journal.get());
    ASSERT_TRUE(out.write("new\n"));
    ASSERT_TRUE(out.recordInJournal());
    struct stat st;
    ASSERT_EQ(::stat((tree / "c").c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 2u);
  }
  journal->finish();
  RunRecord run;
  ASSERT_TRUE(FindRun(place.runs, "", run));
  ASSERT_EQ(run.files.size(), 1u);
  EXPECT_EQ(run.files[0].path, tree / "b");
  EXPECT_EQ(ReadFile(tree / "c"), "foo\n");
  EXPECT_EQ(ListDir(run.folder), (std::vector<std::string>{"2", "journal"}));
  struct stat st;
  ASSERT_EQ(::stat((tree / "a").c_str(), &st), 0);
  EXPECT_EQ(st.st_nlink, 1u);  // no link of the journal is left on the file that stayed
}

// A run killed between the record and the move: the file still has its old content (and a link
// in the journal). The next journal drops the record and any link no record names, so no file
// keeps an extra link; the files the run did move are undone.
TEST_F(JournalTest, ARunKilledBeforeAMoveIsTidiedAndUndone) {
  WriteFile(tree / "moved", "foo\n");
  WriteFile(tree / "stayed", "foo\n");
  std::string killedId;
  {
    std::error_code error;
    auto journal = RunJournal::Begin(place, tree.path(), "killed", error);
    ASSERT_TRUE(journal);
    killedId = journal->id();
    platform::FileOutput out(tree / "moved");
    out.journal(journal.get());
    ASSERT_TRUE(out.write("bar\n"));
    ASSERT_TRUE(out.commit());
    platform::FileOutput second(tree / "stayed");
    ASSERT_TRUE(second.write("bar\n"));
    uint64_t entry = 0;
    const std::string stayed = tree / "stayed";
    ASSERT_FALSE(journal->recordCommit({AT_FDCWD, stayed.c_str(), stayed.c_str(), true},
                                       second.descriptor(), entry));
    // What a kill leaves: no "end", no move, the lock gone with the process. Here the journal
    // is made to look so by cutting its end off after it was written.
    journal->finish();
    const std::string file = place.runs + killedId + "/journal";
    std::string text = ReadFile(file);
    ASSERT_EQ(text.substr(text.size() - 4), "end\n");
    WriteFile(file, text.substr(0, text.size() - 4));
    WriteFile(place.runs + ".open/" + killedId, "");  // its open mark, which finish() took away
    // Killed between the link of an old content and its record: a link that nothing names.
    WriteFile(tree / "linked", "foo\n");
    ASSERT_EQ(::link((tree / "linked").c_str(), (place.runs + killedId + "/99").c_str()), 0);
  }
  struct stat st;
  ASSERT_EQ(::stat((tree / "stayed").c_str(), &st), 0);
  EXPECT_EQ(st.st_nlink, 2u);
  {
    std::error_code error;
    auto next = RunJournal::Begin(place, tree.path(), "next", error);  // tidies
  }
  ASSERT_EQ(::stat((tree / "stayed").c_str(), &st), 0);
  EXPECT_EQ(st.st_nlink, 1u);
  ASSERT_EQ(::stat((tree / "linked").c_str(), &st), 0);
  EXPECT_EQ(st.st_nlink, 1u);
  RunRecord run;
  ASSERT_TRUE(FindRun(place.runs, killedId, run));
  ASSERT_EQ(run.files.size(), 1u);
  EXPECT_EQ(Undo(killedId).putBack, (std::vector<std::string>{tree / "moved"}));
  EXPECT_EQ(ReadFile(tree / "moved"), "foo\n");
  EXPECT_EQ(ReadFile(tree / "stayed"), "foo\n");
}

TEST_F(JournalTest, CommitsOnManyThreadsAreAllRecorded) {
  constexpr int kThreads = 8, kFiles = 25;
  for (int i = 0; i < kThreads * kFiles; ++i) WriteFile(tree / ("f" + std::to_string(i)), "old");
  std::error_code error;
  auto journal = RunJournal::Begin(place, tree.path(), "threads", error);
  ASSERT_TRUE(journal);
  std::vector<std::thread> threads;
  // Half the threads commit file by file, half record a batch ahead and sync it once.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      std::vector<std::unique_ptr<platform::FileOutput>> batch;
      for (int i = t * kFiles; i < (t + 1) * kFiles; ++i) {
        batch.push_back(std::make_unique<platform::FileOutput>(tree / ("f" + std::to_string(i))));
        batch.back()->journal(journal.get());
        batch.back()->write("new " + std::to_string(i));
        if (t % 2 == 0) batch.back()->commit();
        if (t % 2 == 1) batch.back()->recordInJournal();
      }
      if (t % 2 == 1 && !journal->syncRecords())
        for (auto& out : batch) out->commit();
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(journal->fileCount(), static_cast<uint32_t>(kThreads * kFiles));
  journal->finish();
  EXPECT_EQ(Undo().putBack.size(), static_cast<size_t>(kThreads * kFiles));
  for (int i = 0; i < kThreads * kFiles; ++i)
    ASSERT_EQ(ReadFile(tree / ("f" + std::to_string(i))), "old");
}

TEST_F(JournalTest, TheOldestRunsGoFirstWhenTheJournalsPassTheLimit) {
  WriteFile(tree / "big", std::string(4000, 'x') + "foo\n");
  const std::string a = Run({"foo>bar"});
  const std::string b = Run({"bar>baz"});
  const std::string c = Run({"baz>qux"});
  EXPECT_EQ(Ids(), (std::vector<std::string>{a, b, c}));
  KeepRunsWithin(place.runs, 9000, c);  // each run holds 4004 bytes
  EXPECT_EQ(Ids(), (std::vector<std::string>{b, c}));
  KeepRunsWithin(place.runs, 10, c);  // the run to keep stays, even over the limit
  EXPECT_EQ(Ids(), (std::vector<std::string>{c}));
  // The dropped journals wait in the trash for the next run, which removes them as it works.
  const auto trashed = [&] {
    std::vector<std::string> names;
    if (DIR* d = ::opendir((place.runs + ".trash").c_str())) {
      while (const dirent* e = ::readdir(d))
        if (e->d_name[0] != '.') names.emplace_back(e->d_name);
      ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ(trashed(), (std::vector<std::string>{a, b}));
  place.limit = 5000;
  const std::string d = Run({"qux>foo"});  // a finished run keeps the journals within the limit
  EXPECT_EQ(Ids(), (std::vector<std::string>{d}));
  EXPECT_EQ(trashed(), (std::vector<std::string>{c}));
  EmptyTrash(place.runs);
  EXPECT_TRUE(trashed().empty());
}

TEST_F(JournalTest, TheEstimateOfARunCountsTheSelectedFiles) {
  MakeDir(tree / "sub");
  MakeDir(tree / ".hidden");
  WriteFile(tree / "a.txt", std::string(100, 'a'));
  WriteFile(tree / "b.dat", std::string(1000, 'b'));  // excluded
  WriteFile(tree / "sub/c.txt", std::string(10, 'c'));
  WriteFile(tree / ".hidden/d.txt", std::string(10000, 'd'));
  auto request = MakeRequest(ReplaceWords, kReplaceRecurse, {"a>b"});
  request->baseDir = tree.path();
  request->excludeMask = "*.dat";
  EXPECT_EQ(EstimateRunBytes(*request, false, UINT64_MAX), 110u);
  EXPECT_GT(EstimateRunBytes(*request, false, 50), 50u);
  request->options = 0;
  EXPECT_EQ(EstimateRunBytes(*request, false, UINT64_MAX), 100u);
}

TEST_F(JournalTest, TheEstimateCountsWhatTheRunTakes) {
  // Sizes of distinct bits: the sum tells which files were counted.
  TempDir outside;
  WriteFile(tree / "a.txt", std::string(1, 'a'));
  MakeDir(tree / "sub");
  WriteFile(tree / "sub/b.txt", std::string(2, 'b'));
  MakeDir(tree / ".hidden");
  WriteFile(tree / ".hidden/h.txt", std::string(4, 'h'));
  WriteFile(outside / "o.txt", std::string(8, 'o'));
  WriteFile(tree / "old.bak", std::string(16, 'k'));
  WriteFile(tree / "a.txt.lyrtmpAbC123", std::string(32, 't'));
  outside.write("deep/d.txt", std::string(64, 'd'));
  for (const auto& [target, name] : std::vector<std::pair<std::string, std::string>>{
           {".hidden/h.txt", "h1.txt"},  // the file of two links, counted once
           {"../.hidden/h.txt", "sub/h2.txt"},
           {outside / "o.txt", "o.txt"},     // only when links out are followed
           {outside / "deep", "deep"},       // never entered
           {"sub", "sub-again"},             // walked once
           {"..", "sub/up"},                 // a loop
           {".hidden", "hid-dir"},           // h.txt again, counted once
           {"../a.txt", "sub/a-again.txt"},  // counted where it lies
       })
    ASSERT_EQ(::symlink(target.c_str(), (tree / name).c_str()), 0) << name;
  auto request = MakeRequest(ReplaceWords, kReplaceRecurse, {"a>b"});
  request->baseDir = tree.path();
  request->excludeMask = ";";
  EXPECT_EQ(EstimateRunBytes(*request, false, UINT64_MAX), 1u + 2 + 4 + 16);
  EXPECT_EQ(EstimateRunBytes(*request, true, UINT64_MAX), 1u + 2 + 4);
  request->followLinks = true;
  EXPECT_EQ(EstimateRunBytes(*request, false, UINT64_MAX), 1u + 2 + 4 + 8 + 16);

  // The files a preview of the run reads are those counted.
  request->previewMode = PreviewMode::Preview;
  RecordingSink sink;
  EXPECT_EQ(testing::RunToEnd(*request, sink).files, 5u);
  std::vector<std::string> read;
  for (const std::string& event : sink.events)
    if (event.rfind("status: processing ", 0) == 0) read.push_back(event.substr(event.rfind('/')));
  std::sort(read.begin(), read.end());
  EXPECT_EQ(read, (std::vector<std::string>{"/a.txt", "/b.txt", "/h.txt", "/o.txt", "/old.bak"}));
}

}  // namespace
}  // namespace lyr::replace
