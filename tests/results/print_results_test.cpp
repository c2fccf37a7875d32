// One recorded run printed both ways: lyrgrep's output and Print to file of a results window
// give the same bytes, because both take their texts from the one printer.
#include "results/print_results.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "results/results_feed.h"
#include "results/results_window.h"
#include "results/support/results_fixture.h"
#include "search/results_model.h"

namespace lyr::results {
namespace {

using testing::ResultsTest;

// One event of a run as a sink receives it.
struct Event {
  enum Kind { Start, List, Listed, Started, File, Line, Offset, End, RunEnd } kind;
  std::string text;    // Started, File, Line, End: the path or the line
  int64_t number = 0;  // Listed, Started, Line, Offset, End: the count, place, number or offset
  bool occurrences = false;  // End
};

// The query of the recorded run.
const search::SearchQuery& RecordedQuery() {
  static const search::SearchQuery query = [] {
    search::SearchQuery q;
    EXPECT_TRUE(search::BuildSearchQuery({"/d/", "*", "*.exe", "k", "", search::kRecurse, 0}, q));
    return q;
  }();
  return query;
}

// A run over three files, with what makes printing hard: root items whose texts change after
// they were sorted in, bytes that are not UTF-8, a tab, zero bytes, a line longer than a printed
// item.
const std::vector<Event>& RecordedRun() {
  static const std::vector<Event> run = {
      {Event::Start, ""},
      {Event::List, ""},
      {Event::Listed, "", 3},
      {Event::Started, "/d/b.c", 1},
      {Event::File, "/d/b.c"},
      {Event::Line, "k\t\xe9\xff", 3},
      {Event::Line, std::string("k\0\0z", 4), 9},
      {Event::Line, std::string(1500, 'x'), 70000},
      {Event::End, "/d/b.c", 3},
      {Event::Started, "/d/A.c", 2},
      {Event::File, "/d/A.c"},
      {Event::Line, "k", 1},
      {Event::End, "/d/A.c", 1},
      {Event::Started, "/d/a, 1 ligne(s).", 3},
      {Event::File, "/d/a, 1 ligne(s)."},
      {Event::Offset, "", 0x1a},
      {Event::Offset, "", 0xfffffff},
      {Event::End, "/d/a, 1 ligne(s).", 2, true},
      {Event::RunEnd, ""},
  };
  return run;
}

void Replay(const std::vector<Event>& run, search::SearchSink& sink) {
  for (const Event& e : run) {
    switch (e.kind) {
      case Event::Start:
        sink.runStarted(RecordedQuery());
        break;
      case Event::List:
        sink.listStarted();
        break;
      case Event::Listed:
        sink.filesListed(static_cast<int32_t>(e.number), true);
        break;
      case Event::Started:
        sink.fileStarted(e.text, static_cast<int32_t>(e.number));
        break;
      case Event::File:
        ASSERT_TRUE(sink.fileFound(e.text));
        break;
      case Event::Line:
        ASSERT_TRUE(sink.lineMatched(static_cast<int32_t>(e.number), e.text));
        break;
      case Event::Offset:
        ASSERT_TRUE(sink.offsetMatched(static_cast<uint64_t>(e.number)));
        break;
      case Event::End:
        ASSERT_TRUE(sink.fileEnded(
            e.text, static_cast<int32_t>(e.number),
            e.occurrences ? search::MatchUnit::kOccurrences : search::MatchUnit::kLines));
        break;
      case Event::RunEnd:
        sink.runEnded(search::RunEnd::kCompleted, {3, 3, 6});
        break;
    }
  }
}

template <class Write>
std::string Written(Write write) {
  char* data = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&data, &size);
  write(out);
  std::fclose(out);
  std::string text(data, size);
  std::free(data);
  return text;
}

TEST_F(ResultsTest, ARecordedRunPrintsTheSameBytesInLyrgrepAndPrintToFile) {
  // lyrgrep: the run into its in-memory tree, then the results text.
  search::ResultsModel model;
  search::ModelSink lyrgrep(model);
  Replay(RecordedRun(), lyrgrep);
  const std::string fromLyrgrep =
      Written([&](std::FILE* out) { EXPECT_TRUE(search::WriteModelText(out, lyrgrep)); });

  // Print to file: the same run fed to a results window (one with an empty search of its own),
  // every file item expanded as lyrgrep shows them.
  ui::Window* w = open(request("nothing"));
  wait(w);
  ResultsRecord* r = RecordOf(w);
  ASSERT_EQ(TreeOf(r)->count(), 0);
  ResultsFeed* own = r->feed;
  ResultsFeed feed(w, TreeOf(r), StatusOf(r), ProgressOf(r));
  r->feed = &feed;
  Replay(RecordedRun(), feed);
  feed.finish();
  expandAll(w);
  const std::string fromWindow =
      Written([&](std::FILE* out) { EXPECT_EQ(PrintResults(w, out), kPrinted); });
  r->feed = own;

  EXPECT_EQ(fromWindow, fromLyrgrep);
  EXPECT_EQ(fromLyrgrep,
            "SEARCH \"k\" FROM /d/ IN * NOT IN *.exe WITH -r1 -i0 -w0 -j0\n"
            "End of search, 6 line(s) matching in 3 \\ 3 file(s).\n"
            "/d/a, 1 ligne(s)., 2 occurence(s).\n"
            "   offset :    1Ah\n"
            "   offset :FFFFFFFh\n"
            "/d/A.c, 1 ligne(s).\n"
            "   ligne    1: k\n"
            "/d/b.c, 3 ligne(s).\n"
            "   ligne    3: k\t\xe9\xff\n"
            "   ligne    9: k^@^@z\n"
            "   ligne 70000: " +
                std::string(1020 - 13, 'x') + "\n");
}

}  // namespace
}  // namespace lyr::results
