// RunSearch: the whole run over a directory tree, as the sink sees it.
#include "search/search_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "search/line_match.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace lyr::search {
namespace {

using lyr::testing::TempDir;
using testing::RecordingSink;

std::unique_ptr<SearchRequest> Request(const TempDir& tree, const char* word, uint32_t flags,
                                       RecordingSink& sink) {
  auto r = std::make_unique<SearchRequest>();
  InitSearchRequest(r.get());
  CopyText(r->baseDir, sizeof r->baseDir, tree.path().c_str());
  CopyText(r->excludeMask, sizeof r->excludeMask, "*.exe *.dll *.com *.tmp *.dat");
  CopyText(r->word1, sizeof r->word1, word);
  r->flags = flags;
  r->sink = &sink;
  return r;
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
  auto r = Request(tree, "cat", 0, sink);
  RunSearch(r.get());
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
  EXPECT_EQ(r->listFile, nullptr);
}

TEST(RunSearch, NoFileMatchesTheMasks) {
  TempDir tree;
  tree.write("a.txt", "cat\n");
  RecordingSink sink;
  auto r = Request(tree, "cat", 0, sink);
  CopyText(r->fileMask, sizeof r->fileMask, "*.c");
  RunSearch(r.get());
  EXPECT_EQ(sink.status, "End of search, 0 line(s) matching in 0 \\ 0 file(s).");
  EXPECT_EQ(sink.items(), "");
}

// A sink that asks the run to stop, as the window's Stop does, when the listing begins.
class StoppingSink : public RecordingSink {
 public:
  void setStatusText(std::string_view text) override {
    RecordingSink::setStatusText(text);
    if (text == "Building matching files list") request->stopRequested.store(kStop);
  }
  SearchRequest* request = nullptr;
};

TEST(RunSearch, StopDuringTheListingOpensNoFile) {
  TempDir tree;
  tree.write("a.txt", "cat\n");
  tree.write("b.txt", "cat\n");
  StoppingSink sink;
  auto r = Request(tree, "cat", 0, sink);
  sink.request = r.get();
  r->alteredNote.store(kResultsAlteredNote);
  RunSearch(r.get());
  EXPECT_EQ(sink.status,
            "Search halted by user, 0 line(s) matching in 0 \\ 2 file(s), results "
            "altered.");
  EXPECT_EQ(sink.text().find("Processing"), std::string::npos);
}

TEST(RunSearch, UnopenableFileSkippedOrCancelled) {
  TempDir tree;
  // A link to nothing is listed as a file and cannot be opened, whoever runs the test.
  ASSERT_EQ(::symlink("/nonexistent-lyr-target", (tree.path() + "locked.txt").c_str()), 0);
  tree.write("ok.txt", "cat\n");
  for (int answer : {kIdOk, kIdCancel}) {
    RecordingSink sink;
    sink.answer = answer;
    auto r = Request(tree, "cat", 0, sink);
    RunSearch(r.get());
    const std::string log = Log(sink, tree);
    EXPECT_NE(log.find("box Lyrgrep Error 17 Can't open file ''D/locked.txt'' !!!\n\n"
                       "          SKIP ?"),
              std::string::npos);
    const bool okFirst = log.find("ok.txt") < log.find("locked.txt");
    const int found = (answer == kIdOk || okFirst) ? 1 : 0;
    EXPECT_EQ(sink.status, "End of search, " + std::to_string(found) + " line(s) matching in " +
                               std::to_string(found) + " \\ 2 file(s).");
  }
}

TEST(RunSearch, BinaryModeAndItsEmptyWord) {
  TempDir tree;
  tree.write("a.bin", std::string("xx\0cat\ncat", 10));
  RecordingSink sink;
  auto r = Request(tree, "cat", kBinary | kWholeWord, sink);
  r->alteredNote.store(kResultsAlteredNote);
  RunSearch(r.get());
  EXPECT_EQ(r->flags & kWholeWord, 0u);
  EXPECT_NE(sink.text().find("caption SEARCH (binary mode) \"cat\""), std::string::npos);
  EXPECT_NE(sink.text().find("with -r0 -i0 -w0 -j0\n"), std::string::npos);
  EXPECT_NE(sink.text().find("a.bin, results altered." + std::string(36, ' ') + "\n"),
            std::string::npos);
  EXPECT_NE(sink.items().find("text 1 " + tree.path() + "a.bin, 2 occurence(s)."),
            std::string::npos);
  EXPECT_EQ(sink.status, "End of search, 2 line(s) matching in 1 \\ 1 file(s), results altered.");

  RecordingSink empty;
  auto e = Request(tree, "", kBinary, empty);
  RunSearch(e.get());
  EXPECT_EQ(empty.status,
            "End of search, 0 line(s) matching in 0 \\ 1 file(s). The word is empty: no "
            "occurrence in binary mode.");
}

TEST(RunSearch, RefusedItemEndsTheRunWithoutEndText) {
  TempDir tree;
  tree.write("a.txt", "cat\ncat\n");
  RecordingSink sink;
  sink.refuseAfter = 1;  // the window went away after the file item
  auto r = Request(tree, "cat", 0, sink);
  RunSearch(r.get());
  EXPECT_EQ(sink.status.find("End of search"), std::string::npos);
  EXPECT_EQ(sink.text().find("focus"), std::string::npos);
  EXPECT_EQ(r->listFile, nullptr);
}

TEST(RunSearch, PipesAreNotWaitedFor) {
  TempDir tree;
  ASSERT_EQ(::mkfifo((tree.path() + "fifo").c_str(), 0600), 0);
  tree.write("z.txt", "cat\n");
  RecordingSink sink;
  auto r = Request(tree, "cat", 0, sink);
  RunSearch(r.get());
  EXPECT_EQ(sink.status, "End of search, 1 line(s) matching in 1 \\ 2 file(s).");
}

TEST(RunSearch, WithoutATemporaryListNothingIsSearched) {
  TempDir tree;
  tree.write("a.txt", "cat\n");
  const char* saved = std::getenv("TMPDIR");
  const std::string before = saved ? saved : "";
  ::setenv("TMPDIR", (tree.path() + "missing").c_str(), 1);
  RecordingSink sink;
  auto r = Request(tree, "cat", 0, sink);
  RunSearch(r.get());
  if (saved)
    ::setenv("TMPDIR", before.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  EXPECT_EQ(sink.status, "Can't create the temporary list of matching files: nothing searched.");
  EXPECT_EQ(sink.text().find("Processing"), std::string::npos);
  EXPECT_EQ(r->matchCount, 0);
}

TEST(RunSearch, OnAThreadStoppedByTheWindow) {
  TempDir tree;
  for (int i = 0; i < 50; ++i) tree.write("f" + std::to_string(i), "cat\n");
  RecordingSink sink;
  sink.recordStatus = false;
  auto* r = new SearchRequest;
  InitSearchRequest(r);
  CopyText(r->baseDir, sizeof r->baseDir, tree.path().c_str());
  CopyText(r->excludeMask, sizeof r->excludeMask, ";");
  CopyText(r->word1, sizeof r->word1, "cat");
  r->sink = &sink;
  r->thread = std::thread(RunSearch, r);
  DestroySearchRequest(r);  // abandons and joins the run first
}

}  // namespace
}  // namespace lyr::search
