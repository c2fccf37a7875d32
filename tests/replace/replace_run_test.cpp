// The replace run: walking the tree, selecting files, the final message, and stopping.
#include "replace/replace_run.h"
#include "replace/replace_walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/dir_list.h"
#include "replace/support/replace_fixture.h"

namespace lyr::replace {
namespace {

using testing::Exists;
using testing::ListDir;
using testing::MakeDir;
using testing::MakeRequest;
using testing::ReadFile;
using testing::RecordingSink;
using testing::StoppingSink;
using testing::TempDir;
using testing::WriteFile;

// Runs a replace over small trees in temporary directories, then compares the files' content and
// the events recorded by a sink with what is expected. The fixtures build a tree and a request; a
// test adjusts the request, runs it and reads back both the files and the sink. The stop tests end
// a run midway, through a second thread, an early call or a sink that answers false, and count the
// files already changed. The last test calls the directory walk directly with its own state,
// without a sink.
constexpr const char* kDefaultExclude = "*.exe *.dll *.com *.tmp *.dat";

struct RunFixture : ::testing::Test {
  RunFixture() {
    WriteFile(dir / "a.txt", "foo\n");
    WriteFile(dir / "b.dat", "foo\n");
    WriteFile(dir / "e.txt", "none\n");
    MakeDir(dir / "sub");
    WriteFile(dir / "sub/c.txt", "foo foo\n");
    MakeDir(dir / ".hidden");
    WriteFile(dir / ".hidden/d.txt", "foo\n");
  }
  std::unique_ptr<ReplaceRequest> Request(uint32_t options, const std::string& mask = "",
                                          const std::string& exclude = kDefaultExclude) {
    auto request = MakeRequest(ReplaceWords, options, {"foo>bar"});
    request->baseDir = dir.path();
    request->fileMask = mask;
    request->excludeMask = exclude;
    return request;
  }
  // RunToEnd has no using declaration here; it is found by argument-dependent lookup, through the
  // namespace of the sink's type.
  RunOutcome Run(const ReplaceRequest& request) { return RunToEnd(request, sink); }
  // Names (relative to the directory) of the files now holding "bar".
  std::vector<std::string> Changed() {
    std::vector<std::string> changed;
    // The fixed list decides the order of the result, so comparisons don't depend on how the
    // directory lists its entries. A file missing from this list, such as a.txt.bak, goes
    // unnoticed even when it was changed.
    for (const char* name : {"a.txt", "b.dat", "e.txt", "sub/c.txt", ".hidden/d.txt"})
      if (ReadFile(dir / name).find("bar") != std::string::npos) changed.push_back(name);
    return changed;
  }

  TempDir dir;
  RecordingSink sink;
};

TEST_F(RunFixture, RecursiveRunReportsToTheSink) {
  auto request = Request(kReplaceRecurse);
  const RunOutcome outcome = Run(*request);
  EXPECT_EQ(outcome.status, ReplaceStatus::Finished);
  EXPECT_EQ(Changed(), (std::vector<std::string>{"a.txt", "sub/c.txt"}));
  EXPECT_EQ(ReadFile(dir / "sub/c.txt"), "bar bar\n");
  // An assertion and not an expectation, because the lines below index the events.
  ASSERT_GE(sink.events.size(), 3u);
  EXPECT_EQ(sink.events[0], "title: replace in " + dir.path());
  EXPECT_EQ(sink.events[1], "status: Replace in process");
  // Three words: one in a.txt and two in sub/c.txt. Three files: e.txt counts too, though nothing
  // in it matched.
  EXPECT_EQ(sink.events.back(), "status: End of replace. 3 word(s) processed in 3 file(s).");
  EXPECT_EQ(FinalMessage(outcome), "End of replace. 3 word(s) processed in 3 file(s).");
  // Each changed file: its path, then its count, whatever order the directory lists them in.
  const std::string logs = sink.logs();
  EXPECT_NE(logs.find("log: " + dir.path() + "a.txt\nlog:    1 word(s) replaced\n"),
            std::string::npos)
      << logs;
  EXPECT_NE(logs.find("log: " + dir.path() + "sub/c.txt\nlog:    2 word(s) replaced\n"),
            std::string::npos)
      << logs;
  // Two lines for each of the two changed files; e.txt, read without a match, logs nothing.
  EXPECT_EQ(std::count(logs.begin(), logs.end(), '\n'), 4) << logs;
  // The processing status, unlike the log, is sent for unchanged files too, so e.txt brings the
  // count to 3.
  const auto processing = std::count_if(sink.events.begin(), sink.events.end(), [](auto& e) {
    return e.rfind("status: processing ", 0) == 0;
  });
  EXPECT_EQ(processing, 3);
}

TEST_F(RunFixture, WithoutRecurseSubdirectoriesAreNotEnteredAndTheSlashIsAdded) {
  auto request = Request(0, "*.txt");
  request->baseDir.pop_back();  // no final separator
  const RunOutcome outcome = Run(*request);
  EXPECT_EQ(outcome.status, ReplaceStatus::Finished);
  EXPECT_EQ(Changed(), std::vector<std::string>{"a.txt"});
  // The title shows the separator put back between the directory and the mask.
  EXPECT_EQ(sink.events[0], "title: replace in " + dir.path() + "*.txt");
  // a.txt and e.txt; sub/c.txt also fits the mask but lies below the base directory.
  EXPECT_EQ(outcome.files, 2u);
}

TEST_F(RunFixture, MasksSelectTheFiles) {
  WriteFile(dir / "a.txt.bak", "foo\n");  // a backup of an earlier run is a file like any other
  const struct {
    const char* mask;
    const char* exclude;
    uint32_t files;
    std::vector<std::string> changed;
  } cases[] = {
      {"", kDefaultExclude, 4, {"a.txt", "sub/c.txt"}},
      {"*.TXT", "", 0, {}},  // an empty exclusion mask excludes every file
      {"*.dat", "*.txt", 1, {"b.dat"}},
      {"*bak;e*", kDefaultExclude, 2, {}},
  };
  // Each case starts from fresh content, since the case before may have left "bar" behind and
  // Changed() would count it again.
  for (const auto& c : cases) {
    for (const char* name : {"a.txt", "b.dat", "e.txt", "sub/c.txt"})
      WriteFile(dir / name, std::string(name) == "e.txt" ? "none\n" : "foo\n");
    WriteFile(dir / "a.txt.bak", "foo\n");
    auto request = Request(kReplaceRecurse, c.mask, c.exclude);
    const RunOutcome outcome = Run(*request);
    EXPECT_EQ(outcome.status, ReplaceStatus::Finished) << c.mask;
    EXPECT_EQ(outcome.files, c.files) << c.mask << " / " << c.exclude;
    EXPECT_EQ(Changed(), c.changed) << c.mask << " / " << c.exclude;
  }
  EXPECT_EQ(ReadFile(dir / "a.txt.bak"), "bar\n");  // by the last case
}

TEST_F(RunFixture, ALongExclusionMaskIsKeptWhole) {
  std::string exclude = "*.one";
  // Starting from 5 characters, the loop stops at 1015, and the final " *.txt" makes 1021. If the
  // end were cut off, a.txt and sub/c.txt would be changed as well.
  for (int i = 0; exclude.size() < 1010; ++i) exclude += " *.n" + std::to_string(i);
  exclude += " *.txt";  // the last mask, by byte 1016 or so
  ASSERT_LE(exclude.size(), kMaxExcludeMask);
  auto request = Request(kReplaceRecurse, "", exclude);
  Run(*request);
  // b.dat is rewritten this time because the long mask has no *.dat in it.
  EXPECT_EQ(Changed(), std::vector<std::string>{"b.dat"});
}

TEST_F(RunFixture, AFileMaskOfUpTo1023CharactersIsKeptWhole) {
  std::string mask = "*.one";
  // Same lengths as for the exclusion mask, 1015 and then 1021, but with semicolons between the
  // masks. Losing the end here would leave no file selected at all.
  for (int i = 0; mask.size() < 1010; ++i) mask += ";*.n" + std::to_string(i);
  mask += ";b.dat";  // the last mask selects the one file changed
  ASSERT_LE(mask.size(), kMaxFileMask);
  auto request = Request(kReplaceRecurse, mask, "*.none");
  Run(*request);
  EXPECT_EQ(Changed(), std::vector<std::string>{"b.dat"});
}

TEST_F(RunFixture, ANameThatCantBeProcessedStillCounts) {
  ASSERT_EQ(::symlink("nowhere", (dir / "dangling.txt").c_str()), 0);
  auto request = Request(0, "*.txt");
  // a.txt, e.txt and the dangling link, which is counted although it can't be opened.
  EXPECT_EQ(Run(*request).files, 3u);
  EXPECT_NE(sink.logs().find("log:    unable to process\n"), std::string::npos);
  EXPECT_EQ(sink.failures(), RecordingSink::Failure("file", dir / "dangling.txt", ENOENT) + "\n");
}

TEST_F(RunFixture, AFileGivenAsTheDirectoryIsNamedAndNotFound) {
  auto request = Request(kReplaceRecurse);
  request->baseDir = dir / "a.txt";
  EXPECT_EQ(Run(*request).status, ReplaceStatus::DirNotFound);
  // The path is reported with the separator the run added, and that separator is what makes the
  // system answer ENOTDIR for a regular file.
  EXPECT_EQ(sink.failures(), RecordingSink::Failure("directory", dir / "a.txt/", ENOTDIR) + "\n");
  EXPECT_EQ(ReadFile(dir / "a.txt"), "foo\n");
}

TEST_F(RunFixture, ADirectoryReachedAgainThroughALinkIsWalkedOnce) {
  // sub/up leads back to the base directory, so the tree contains a cycle.
  ASSERT_EQ(::symlink("..", (dir / "sub/up").c_str()), 0);
  // The replacement contains the searched word, so a second pass over a file would show: a.txt
  // would end as four times foo instead of two.
  auto request = MakeRequest(ReplaceWords, kReplaceRecurse, {"foo>foofoo"});
  request->baseDir = dir.path();
  request->excludeMask = kDefaultExclude;
  EXPECT_EQ(Run(*request).status, ReplaceStatus::Finished);
  EXPECT_EQ(ReadFile(dir / "a.txt"), "foofoo\n");
  EXPECT_EQ(ReadFile(dir / "sub/c.txt"), "foofoo foofoo\n");
}

TEST_F(RunFixture, ADirectoryReachedByLinksIsWalkedOnceUnderThePathThatComesFirst) {
  // Links listed before the directory and after it, whatever order the platform lists them in.
  for (int i = 0; i < 16; ++i)
    ASSERT_EQ(::symlink("sub", (dir / ("l" + std::to_string(i))).c_str()), 0);
  std::string first;
  // The expected name is read with the platform's own listing, after the links are made, because
  // the order of entries is up to the file system. No other entry in the fixture starts with l, so
  // the first hit is either sub or one of its links.
  platform::DirListing listing(dir.path());
  for (platform::DirEntry e; first.empty() && listing.next(e);)
    if (e.name == "sub" || e.name[0] == 'l') first = e.name;
  auto request = Request(kReplaceRecurse);
  EXPECT_EQ(Run(*request).files, 3u);  // a.txt, e.txt, c.txt
  EXPECT_EQ(ReadFile(dir / "sub/c.txt"), "bar bar\n");
  // The log names the file through the entry met first, which may be a link such as l7/c.txt,
  // while the content checked above is that of sub/c.txt.
  EXPECT_NE(sink.logs().find("log: " + dir.path() + first + "/c.txt\nlog:    2 word(s) replaced\n"),
            std::string::npos)
      << sink.logs();
}

TEST(RunReplace, EndsWithTheCodeOfABaseDirectoryThatCantBeListed) {
  TempDir dir;
  RecordingSink sink;
  auto request = MakeRequest(ReplaceWords, kReplaceRecurse, {"a>b"});
  request->baseDir = dir / "missing/";
  EXPECT_EQ(RunToEnd(*request, sink).status, ReplaceStatus::DirNotFound);
  // When the base directory itself fails, the final message carries an error code in place of the
  // word and file counts.
  EXPECT_EQ(sink.events.back(), "status: End of replace. ERROR !2!, pas forcement grave!");
  EXPECT_EQ(sink.failures(), RecordingSink::Failure("directory", dir / "missing/", ENOENT) + "\n");

  // Root ignores the mode bits, so only the second half is skipped; the missing directory has been
  // checked by then.
  if (::geteuid() == 0) GTEST_SKIP() << "an unreadable directory can be read by root";
  MakeDir(dir / "closed");
  ASSERT_EQ(::chmod((dir / "closed").c_str(), 0), 0);
  request->baseDir = dir.path();
  WriteFile(dir / "z.txt", "a\n");
  // A subdirectory that can't be listed is named; the run goes on with the rest of the tree.
  sink.events.clear();
  // Unlike a base directory that fails, an unlisted subdirectory leaves the status at Finished and
  // is only counted in the final message.
  EXPECT_EQ(RunToEnd(*request, sink).status, ReplaceStatus::Finished);
  EXPECT_EQ(
      sink.events.back(),
      "status: End of replace. 1 word(s) processed in 1 file(s). 1 directory(ies) not listed.");
  EXPECT_EQ(sink.failures(), RecordingSink::Failure("directory", dir / "closed/", EACCES) + "\n");
  EXPECT_EQ(ReadFile(dir / "z.txt"), "b\n");
}

TEST(RunReplace, ARunThatSelectsNothingEndsNormally) {
  TempDir dir;
  RecordingSink sink;
  auto request = MakeRequest(ReplaceWords, 0, {"a>b"});
  request->baseDir = dir.path();
  EXPECT_EQ(RunToEnd(*request, sink).status, ReplaceStatus::Finished);
  // The whole event list is compared, so an extra status or log line for an empty directory would
  // fail here.
  EXPECT_EQ(sink.all(), "title: replace in " + dir.path() +
                            "\nstatus: Replace in process\n"
                            "status: End of replace. 0 word(s) processed in 0 file(s).\n");
}

// Six files with one word each, so the word count and the file count in a final message are equal.
struct StopFixture : ::testing::Test {
  StopFixture() {
    for (int i = 0; i < 6; ++i) WriteFile(dir / ("f" + std::to_string(i)), "foo\n");
    request = MakeRequest(ReplaceWords, 0, {"foo>bar"});
    request->baseDir = dir.path();
    request->excludeMask = kDefaultExclude;
  }
  int ChangedFiles() {
    int n = 0;
    // Compares the whole content, so a file written in part would not count as changed.
    for (int i = 0; i < 6; ++i) n += ReadFile(dir / ("f" + std::to_string(i))) == "bar\n";
    return n;
  }
  TempDir dir;
  std::unique_ptr<ReplaceRequest> request;
};

TEST_F(StopFixture, AStopFromAnotherThreadEndsTheRunAfterTheCurrentFile) {
  StoppingSink sink;
  ReplaceRun run(*request, {});
  ReplaceStatus result = ReplaceStatus::NotStarted;
  // Lets the waiting loop end if the run finishes without the sink being reached; otherwise the
  // test would hang.
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    result = run.run(sink).status;
    finished.store(true);
  });
  while (!sink.reached.load() && !finished.load()) std::this_thread::yield();
  // An expectation, because an assertion would return with the thread still joinable, and its
  // destructor would terminate the program.
  EXPECT_TRUE(sink.reached.load()) << "the run ended without logging";
  // The stop is requested before stopped is set, so a sink waiting for that flag goes on with the
  // stop already in place.
  run.stop();
  sink.stopped.store(true);
  // The join must come before result is read, as it is a plain variable written by the worker.
  worker.join();
  EXPECT_EQ(result, ReplaceStatus::UserStop);
  EXPECT_EQ(ChangedFiles(), 1);
  EXPECT_EQ(sink.events.back(),
            "status: End of replace, user stop. 1 word(s) processed in 1 file(s).");
  // A stop once the run is over changes nothing.
  run.stop();
  EXPECT_EQ(run.status(), ReplaceStatus::UserStop);
  EXPECT_EQ(FinalMessage(run.outcome()),
            "End of replace, user stop. 1 word(s) processed in 1 file(s).");
}

TEST_F(StopFixture, AStopBeforeTheStartIsKept) {
  RecordingSink sink;
  ReplaceRun run(*request, {});
  run.stop();
  // Starting the run must not clear a stop requested earlier; the final message is still sent,
  // with zero counts.
  EXPECT_EQ(run.run(sink).status, ReplaceStatus::UserStop);
  EXPECT_EQ(ChangedFiles(), 0);
  EXPECT_EQ(sink.events.back(),
            "status: End of replace, user stop. 0 word(s) processed in 0 file(s).");
}

// A stop asked while a file is being rewritten (or previewed) is honoured inside it: the file
// keeps its old content, nothing is left beside it, and it is not reported.
TEST_F(StopFixture, AStopAskedInsideAFileLeavesItUntouched) {
  struct StopAtThird : RecordingSink {
    bool fileStarted(std::string_view path) override {
      RecordingSink::fileStarted(path);
      // True for the first two files and false for the third, which is thus abandoned after it was
      // started.
      return ++started < 3;
    }
    int started = 0;
  };
  for (const PreviewMode mode : {PreviewMode::Off, PreviewMode::Preview}) {
    request->previewMode = mode;
    StopAtThird sink;
    EXPECT_EQ(RunToEnd(*request, sink).status, ReplaceStatus::UserStop);
    // No fourth file is started after the refusal.
    EXPECT_EQ(sink.started, 3);
    // The two files before the refusal are rewritten when preview is off; a preview writes none,
    // yet both modes report 2 words.
    EXPECT_EQ(ChangedFiles(), mode == PreviewMode::Off ? 2 : 0);
    EXPECT_EQ(sink.failures(), "");
    // (A preview counts the words it would change.)
    EXPECT_EQ(sink.events.back(),
              "status: End of replace, user stop. 2 word(s) processed in 2 file(s).");
    EXPECT_EQ(ListDir(dir.path()).size(), 6u);
    // Restores the two files rewritten by the first pass, so the preview finds "foo" in all six
    // again.
    for (int i = 0; i < 6; ++i) WriteFile(dir / ("f" + std::to_string(i)), "foo\n");
  }
}

TEST_F(StopFixture, ASinkThatDeclinesStopsTheRunAfterTheFile) {
  struct Declining : RecordingSink {
    bool logLine(std::string_view line) override {
      RecordingSink::logLine(line);
      return false;
    }
  } sink;
  EXPECT_EQ(RunToEnd(*request, sink).status, ReplaceStatus::UserStop);
  // The refusal comes with the first log line, but the file it belongs to is still finished.
  EXPECT_EQ(ChangedFiles(), 1);
  // The first "replaced\n", 9 characters long, must be the end of the log; lines of a second file
  // would make it longer.
  EXPECT_EQ(sink.logs().size(), sink.logs().find("replaced\n") + 9);  // the file's two lines
}

}  // namespace
}  // namespace lyr::replace

namespace lyr::replace {
namespace {

TEST(ReplaceInDirectory, OnItsOwnWalksEverySubdirectory) {
  TempDir dir;
  for (const char* sub : {"one", "two", "three"}) {
    MakeDir(dir / sub);
    WriteFile(dir / (std::string(sub) + "/f"), "foo\n");
  }
  auto request = MakeRequest(ReplaceWords, kReplaceRecurse, {"foo>bar"});
  request->excludeMask = kDefaultExclude;
  RunState state(*request);
  // The directory is passed as an argument and the request's baseDir is not set here. A walk that
  // went through returns Running, not Finished.
  EXPECT_EQ(ReplaceInDirectory(state, dir.path()), ReplaceStatus::Running);
  EXPECT_EQ(state.fileCount.load(), 3u);
  for (const char* sub : {"one", "two", "three"})
    EXPECT_EQ(ReadFile(dir / (std::string(sub) + "/f")), "bar\n") << sub;
}

}  // namespace
}  // namespace lyr::replace
