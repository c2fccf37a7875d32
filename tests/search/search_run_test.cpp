// RunSearch: the whole run over a directory tree, as the sink sees it.
#include "search/search_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "search/search_query.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace lyr::search {
namespace {

using lyr::testing::TempDir;
using testing::RecordingSink;

SearchQuery Query(const TempDir& tree, const char* word, uint32_t flags) {
  SearchQuery q;
  q.baseDir = tree.path();
  q.excludeMask = "*.exe *.dll *.com *.tmp *.dat";
  q.word1 = word;
  q.flags = flags;
  return q;
}

// The descriptors the process has open: a run leaves none of its own behind (its list file).
size_t OpenDescriptors() {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++n;
  }
  return n;
}

// A run on one thread; the sink is its failure policy too.
SearchCounts RunQuery(const SearchQuery& q, RecordingSink& sink) {
  StopToken stop;
  return RunSearch(q, sink, stop, 1, &sink);
}

// The log with the tree's directory shown as "D/".
std::string Log(const RecordingSink& sink, const TempDir& tree) {
  std::string text = sink.text();
  for (size_t at; (at = text.find(tree.path())) != std::string::npos;)
    text.replace(at, tree.path().size(), "D/");
  return text;
}

TEST(RunSearch, WholeRun) {
  TempDir tree;
  tree.write("a.txt", "one\ntwo cat\nthree\n");
  tree.write("b.txt", "nothing\n");
  RecordingSink sink;
  const size_t open = OpenDescriptors();
  const SearchCounts counts = RunQuery(Query(tree, "cat", 0), sink);
  const std::string blanks(36, ' ');
  // The order of a.txt and b.txt is the platform's; only a.txt has a match.
  std::string log = Log(sink, tree);
  const std::string processA = "status Processing: D/a.txt." + blanks + "\n";
  const std::string processB = "status Processing: D/b.txt." + blanks + "\n";
  const bool aFirst = log.find(processA) < log.find(processB);
  const std::string a = processA + "pos " + (aFirst ? "1" : "2") + "\n" +
                        "add 1 <0>+ D/a.txt\nadd 2 <1> ligne    2: two cat\n"
                        "text 1 D/a.txt, 1 ligne(s).\n";
  const std::string b = processB + "pos " + (aFirst ? "2" : "1") + "\n";
  EXPECT_EQ(log,
            "caption SEARCH \"cat\" FROM D/ IN  NOT IN *.exe *.dll *.com *.tmp *.dat WITH -r0 -i0 "
            "-w0 -j0\n"
            "range 0..5000\n"
            "status Building matching files list\n"
            "range 0..2\n" +
                (aFirst ? a + b : b + a) +
                "status End of search, 1 line(s) matching in 1 \\ 2 file(s).\n"
                "focus\n");
  EXPECT_EQ(counts.fileCount, 2);
  EXPECT_EQ(counts.matchFileCount, 1);
  EXPECT_EQ(counts.matchCount, 1);
  EXPECT_EQ(OpenDescriptors(), open);
}

TEST(RunSearch, NoFileMatchesTheMasks) {
  TempDir tree;
  tree.write("a.txt", "cat\n");
  RecordingSink sink;
  SearchQuery q = Query(tree, "cat", 0);
  q.fileMask = "*.c";
  RunQuery(q, sink);
  EXPECT_EQ(sink.status, "End of search, 0 line(s) matching in 0 \\ 0 file(s).");
  EXPECT_EQ(sink.items(), "");
}

// A sink that asks the run to stop, as the window's Stop does, when the listing begins.
class StoppingSink : public RecordingSink {
 public:
  void listStarted() override {
    RecordingSink::listStarted();
    stop.stop();
  }
  StopToken stop;
};

TEST(RunSearch, StopDuringTheListingOpensNoFile) {
  TempDir tree;
  tree.write("a.txt", "cat\n");
  tree.write("b.txt", "cat\n");
  StoppingSink sink;
  sink.note = ", results altered";
  sink.stop.stop();  // a Stop given before the run started is forgotten
  RunSearch(Query(tree, "cat", 0), sink, sink.stop);
  EXPECT_EQ(sink.status,
            "Search halted by user, 0 line(s) matching in 0 \\ 2 file(s), results "
            "altered.");
  EXPECT_EQ(sink.text().find("Processing"), std::string::npos);
}

TEST(RunSearch, UnopenableFileSkippedOrStopped) {
  TempDir tree;
  // A link to nothing is listed as a file and cannot be opened, whoever runs the test.
  ASSERT_EQ(::symlink("/nonexistent-lyr-target", (tree.path() + "locked.txt").c_str()), 0);
  tree.write("ok.txt", "cat\n");
  for (FailureAnswer answer : {FailureAnswer::kSkip, FailureAnswer::kStop}) {
    RecordingSink sink;
    sink.answer = answer;
    RunQuery(Query(tree, "cat", 0), sink);
    const std::string log = Log(sink, tree);
    EXPECT_NE(log.find("failed D/locked.txt: No such file or directory\nask D/locked.txt\n"),
              std::string::npos)
        << log;
    // The file that cannot be opened moves no progress and adds nothing but to the listed files.
    EXPECT_EQ(log.find("Processing: D/locked.txt"), std::string::npos);
    const bool okFirst = log.find("ok.txt") < log.find("locked.txt");
    const bool skip = answer == FailureAnswer::kSkip;
    const int found = (skip || okFirst) ? 1 : 0;
    // A stop ends the search of the list as the user's Stop does.
    EXPECT_EQ(sink.status, std::string(skip ? "End of search" : "Search halted by user") + ", " +
                               std::to_string(found) + " line(s) matching in " +
                               std::to_string(found) + " \\ 2 file(s).");
    EXPECT_EQ(sink.ends, std::vector<RunEnd>{skip ? RunEnd::kCompleted : RunEnd::kHalted});
  }
}

// Three files that cannot be opened around one that can, on one thread and on several: the
// policy is asked about each, once after "skip all", and a stop ends the run at the first.
TEST(RunSearch, FailurePolicyOnBothLoops) {
  TempDir tree;
  for (const char* name : {"a1", "a2", "a3"})
    ASSERT_EQ(::symlink("/nonexistent-lyr-target", (tree.path() + name).c_str()), 0);
  tree.write("b.txt", "cat\n");
  const struct {
    FailureAnswer answer;
    size_t asked;
    RunEnd end;
  } cases[] = {
      {FailureAnswer::kSkip, 3, RunEnd::kCompleted},
      {FailureAnswer::kSkipAll, 1, RunEnd::kCompleted},
      {FailureAnswer::kStop, 1, RunEnd::kHalted},
  };
  for (int threads : {1, 4}) {
    for (const auto& c : cases) {
      RecordingSink sink;
      sink.answer = c.answer;
      StopToken stop;
      const SearchCounts counts = RunSearch(Query(tree, "cat", 0), sink, stop, threads, &sink);
      size_t failed = 0, asked = 0;
      for (const std::string& e : sink.events) {
        failed += e.rfind("failed ", 0) == 0;
        asked += e.rfind("ask ", 0) == 0;
      }
      SCOPED_TRACE(std::to_string(threads) + " threads, answer " +
                   std::to_string(static_cast<int>(c.answer)));
      EXPECT_EQ(asked, c.asked);
      // Each file is told as failed, asked about or not (a stop ends the search at the first).
      EXPECT_EQ(failed, c.end == RunEnd::kHalted ? 1u : 3u);
      EXPECT_EQ(sink.ends, std::vector<RunEnd>{c.end});
      EXPECT_EQ(counts.fileCount, 4);
      // Only a file listed before the stop is searched.
      const bool searched =
          sink.text().find("Processing: " + tree.path() + "b.txt") != std::string::npos;
      EXPECT_EQ(searched,
                c.end != RunEnd::kHalted || sink.text().find("ask ") > sink.text().find("b.txt"));
      EXPECT_EQ(counts.matchCount, searched ? 1 : 0);
    }
  }
}

// Checks that a run's log follows the order of the sink's events: the start and the list's
// start; the walk's events (before the first file on one thread, anywhere among the files on
// several); per listed file either its failure and the question, or its start (the next place)
// and its items; the end text whose counts are those of the items, the last count of listed
// files and the files told. Returns "" or what is wrong.
std::string OrderFault(const RecordingSink& sink, bool walkAmongFiles) {
  const std::vector<std::string>& e = sink.events;
  size_t i = 0;
  auto at = [&](std::string_view prefix) { return i < e.size() && e[i].rfind(prefix, 0) == 0; };
  auto where = [&] { return " at event " + std::to_string(i) + (i < e.size() ? ": " + e[i] : ""); };
  if (!at("caption SEARCH ")) return "no caption first" + where();
  ++i;
  if (!at("range 0..5000") || (++i, !at("status Building matching files list")))
    return "no list start" + where();
  ++i;
  int32_t listed = -1, started = 0, told = 0, filesWithItems = 0, lines = 0;
  bool filesBegan = false;
  for (;;) {
    if (at("range 0..") || at("too long ") ||
        (at("failed ") && e[i].find("/: ") != std::string::npos)) {
      if (filesBegan && !walkAmongFiles) return "walk event among the files" + where();
      if (at("range 0..")) {
        const int32_t n = std::stoi(e[i].substr(9));
        if (n < listed) return "listed files went down" + where();
        listed = n;
      }
      ++i;
      continue;
    }
    if (at("failed ")) {
      const std::string path = e[i].substr(7, e[i].find(": ") - 7);
      ++i;
      if (!at("ask " + path)) return "no question after a failure" + where();
      ++i;
    } else if (at("status Processing: ")) {
      const std::string path = e[i].substr(19, e[i].rfind('.') - 19);
      ++i;
      if (!at("pos " + std::to_string(++started)) ||
          e[i].size() != 4 + std::to_string(started).size())
        return "not the next place" + where();
      ++i;
      if (at("add ")) {
        const std::string id = e[i].substr(4, e[i].find(' ', 4) - 4);
        if (e[i] != "add " + id + " <0>+ " + path) return "another file's item" + where();
        ++i;
        int32_t children = 0;
        for (; at("add ") && e[i].find(" <" + id + "> ") != std::string::npos; ++i) ++children;
        if (children == 0 ||
            e[i] != "text " + id + " " + path + ", " + std::to_string(children) + " ligne(s).")
          return "the file's items do not end with its count" + where();
        ++i;
        ++filesWithItems;
        lines += children;
      }
    } else {
      break;
    }
    filesBegan = true;
    ++told;
  }
  const std::string end = "status End of search, " + std::to_string(lines) +
                          " line(s) matching in " + std::to_string(filesWithItems) + " \\ " +
                          std::to_string(told) + " file(s).";
  if (i + 2 != e.size() || e[i] != end || e[i + 1] != "focus")
    return "no end text (" + end + ")" + where();
  if (listed != told) return "listed " + std::to_string(listed) + ", told " + std::to_string(told);
  if (sink.completeLists != 1) return "complete lists: " + std::to_string(sink.completeLists);
  return "";
}

TEST(RunSearch, EventsComeInTheirOrderOnOneThreadAndSeveral) {
  TempDir tree;
  for (int f = 0; f < 30; ++f) {
    std::string text;
    for (int l = 0; l < f % 7; ++l) text += l % 2 ? "a cat\n" : "no\n";
    tree.write(
        "d" + std::to_string(f % 3) + "/s" + std::to_string(f % 2) + "/f" + std::to_string(f),
        text);
  }
  ASSERT_EQ(::symlink("/nonexistent-lyr-target", (tree.path() + "d1/gone").c_str()), 0);
  // A subdirectory whose path would be too long, and (for a user that modes stop) one that
  // cannot be listed.
  std::string deep = "d2/";
  while (tree.path().size() + deep.size() + 200 < 1023) deep += std::string(199, 'd') + "/";
  tree.write(deep + std::string(1023 - tree.path().size() - deep.size(), 'x') + "/f", "cat\n");
  tree.write("closed/f", "cat\n");
  ::chmod((tree.path() + "closed").c_str(), 0);
  const bool closed = ::geteuid() != 0;
  SearchQuery q = Query(tree, "cat", kRecurse);
  q.excludeMask = ";";
  for (int threads : {1, 4}) {
    RecordingSink sink;
    StopToken stop;
    RunSearch(q, sink, stop, threads, &sink);
    SCOPED_TRACE(std::to_string(threads) + " threads");
    EXPECT_EQ(OrderFault(sink, threads > 1), "") << sink.text();
    const std::string log = sink.text();
    EXPECT_NE(log.find("\nfailed " + tree.path() + "d1/gone: "), std::string::npos);
    EXPECT_NE(log.find("\ntoo long " + tree.path() + deep), std::string::npos);
    EXPECT_EQ(log.find("failed " + tree.path() + "closed/: ") != std::string::npos, closed);
  }
  ::chmod((tree.path() + "closed").c_str(), 0700);
}

TEST(RunSearch, BinaryModeAndItsEmptyWord) {
  TempDir tree;
  // "xxcat" is no whole word: a binary search finds it all the same.
  tree.write("a.bin", std::string("xxcat\0\ncat", 11));
  RecordingSink sink;
  sink.note = ", results altered";
  RunQuery(Query(tree, "cat", kBinary | kWholeWord), sink);
  EXPECT_NE(sink.text().find("caption SEARCH (binary mode) \"cat\""), std::string::npos);
  EXPECT_NE(sink.text().find("with -r0 -i0 -w0 -j0\n"), std::string::npos);
  EXPECT_NE(sink.text().find("a.bin, results altered." + std::string(36, ' ') + "\n"),
            std::string::npos);
  EXPECT_NE(sink.items().find("text 1 " + tree.path() + "a.bin, 2 occurence(s)."),
            std::string::npos);
  EXPECT_EQ(sink.status, "End of search, 2 line(s) matching in 1 \\ 1 file(s), results altered.");

  RecordingSink empty;
  RunQuery(Query(tree, "", kBinary), empty);
  EXPECT_EQ(empty.status,
            "End of search, 0 line(s) matching in 0 \\ 1 file(s). The word is empty: no "
            "occurrence in binary mode.");
}

// A query is plain data: a word set longer than anyone may type it is compared by its first
// kMaxWordLength bytes, in text and in binary mode, and the caption shows what was compared.
TEST(RunSearch, AWordLongerThanTheLimitIsComparedByItsFirstBytes) {
  TempDir tree;
  const std::string limit(kMaxWordLength, 'x');
  tree.write("a.txt", limit + "\n" + limit.substr(1) + "\n");
  for (const uint32_t flags : {0u, uint32_t{kBinary}}) {
    SearchQuery q = Query(tree, "", flags);
    q.word1 = limit + "tail";
    RecordingSink sink;
    const SearchCounts counts = RunQuery(q, sink);
    EXPECT_EQ(counts.matchCount, 1) << flags;
    EXPECT_NE(sink.text().find("\"" + limit + "\" FROM"), std::string::npos) << sink.text();
  }
}

TEST(RunSearch, RefusedItemEndsTheRunWithoutEndText) {
  TempDir tree;
  tree.write("a.txt", "cat\ncat\n");
  RecordingSink sink;
  sink.refuseAfter = 1;  // the window went away after the file item
  const size_t open = OpenDescriptors();
  RunQuery(Query(tree, "cat", 0), sink);
  EXPECT_EQ(sink.status.find("End of search"), std::string::npos);
  EXPECT_EQ(sink.text().find("focus"), std::string::npos);
  EXPECT_EQ(OpenDescriptors(), open);
}

TEST(RunSearch, PipesAreNotWaitedFor) {
  TempDir tree;
  ASSERT_EQ(::mkfifo((tree.path() + "fifo").c_str(), 0600), 0);
  tree.write("z.txt", "cat\n");
  RecordingSink sink;
  RunQuery(Query(tree, "cat", 0), sink);
  EXPECT_EQ(sink.status, "End of search, 1 line(s) matching in 1 \\ 2 file(s).");
}

TEST(RunSearch, WithoutATemporaryListNothingIsSearched) {
  TempDir tree;
  tree.write("a.txt", "cat\n");
  const char* saved = std::getenv("TMPDIR");
  const std::string before = saved ? saved : "";
  ::setenv("TMPDIR", (tree.path() + "missing").c_str(), 1);
  RecordingSink sink;
  const SearchCounts counts = RunQuery(Query(tree, "cat", 0), sink);
  if (saved)
    ::setenv("TMPDIR", before.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  EXPECT_EQ(sink.status, "Can't create the temporary list of matching files: nothing searched.");
  EXPECT_EQ(sink.text().find("Processing"), std::string::npos);
  EXPECT_EQ(counts.matchCount, 0);
}

// A sink that holds the run inside its first line until the test has abandoned it, as a window
// closing while its worker reports does.
class HoldingSink : public RecordingSink {
 public:
  bool lineMatched(int32_t number, std::string_view text) override {
    const bool go = RecordingSink::lineMatched(number, text);
    std::unique_lock lock(mutex);
    if (!held) {
      held = true;
      changed.notify_all();
      changed.wait(lock, [this] { return released; });
    }
    return go;
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;      // guarded by mutex
  bool released = false;  // guarded by mutex
};

TEST(RunSearch, AbandonedOnItsThreadEndsAfterTheFileItIsInWithoutEndText) {
  TempDir tree;
  for (int i = 0; i < 5; ++i) tree.write("f" + std::to_string(i), "cat\ncat\n");
  HoldingSink sink;
  sink.recordStatus = false;
  SearchQuery q = Query(tree, "cat", 0);
  q.excludeMask = ";";
  StopToken stop;
  SearchCounts counts;
  std::thread run([&] { counts = RunSearch(q, sink, stop); });
  {
    std::unique_lock lock(sink.mutex);
    sink.changed.wait(lock, [&] { return sink.held; });
    stop.abandon();
    sink.released = true;
  }
  sink.changed.notify_all();
  run.join();
  // The file it was in goes on to its end (a line's report is not cut short); no other file.
  const std::string items = sink.items();
  ASSERT_EQ(items.rfind("add 1 <0>+ ", 0), 0u) << items;
  const std::string path = items.substr(11, items.find('\n') - 11);
  EXPECT_EQ(items, "add 1 <0>+ " + path +
                       "\nadd 2 <1> ligne    1: cat\n"
                       "add 3 <1> ligne    2: cat\ntext 1 " +
                       path + ", 2 ligne(s).\n");
  EXPECT_EQ(counts.matchFileCount, 1);
  EXPECT_EQ(counts.matchCount, 2);
  EXPECT_EQ(counts.fileCount, 5);
  EXPECT_EQ(sink.status.find("End of search"), std::string::npos);
  EXPECT_EQ(sink.text().find("focus"), std::string::npos);
}

}  // namespace
}  // namespace lyr::search
