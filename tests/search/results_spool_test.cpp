// SpoolSink: lyrgrep's results text through a temporary file is what the in-memory tree prints.
#include "search/results_spool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <random>
#include <string>

#include "platform/temp_file.h"
#include "search/results_model.h"
#include "search/search_query.h"
#include "search/search_run.h"
#include "support/temp_dir.h"

namespace lyr::search {
namespace {

using lyr::testing::TempDir;

// The whole content of a stream written from its start.
std::string Content(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  return text;
}

// Feeds both sinks the same events and returns both texts (the model's, the spool's).
template <class Events>
std::pair<std::string, std::string> BothTexts(Events&& events, bool captionAtOnce) {
  ResultsModel model;
  ModelSink modelSink(model);
  std::FILE* out = platform::OpenTempFile();
  std::FILE* spool = platform::OpenTempFile();
  EXPECT_TRUE(out && spool);
  SpoolSink spoolSink(out, spool, captionAtOnce);
  events(static_cast<SearchSink&>(modelSink));
  events(static_cast<SearchSink&>(spoolSink));
  std::FILE* modelOut = platform::OpenTempFile();
  EXPECT_TRUE(WriteModelText(modelOut, modelSink));
  EXPECT_TRUE(spoolSink.finish());
  std::pair<std::string, std::string> texts(Content(modelOut), Content(out));
  std::fclose(out);
  std::fclose(spool);
  std::fclose(modelOut);
  return texts;
}

// Paths made of bytes that sort around the ',' of an item text ("a, 2 ligne(s)."), with case
// differences and prefixes of each other: the pairs for which the tree's order is not the order
// of the paths; then the same paths in random report orders.
TEST(SpoolSink, FileOrderIsTheTreesForEveryOrderOfReports) {
  std::mt19937 random(7);
  const char alphabet[] = {'a', 'A', 'b', ' ', ',', '!', '/', '.', '1', '\xff'};
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> paths;
    const int files = 1 + static_cast<int>(random() % 12);
    for (int f = 0; f < files; ++f) {
      std::string path = "d/";
      const int length = 1 + static_cast<int>(random() % 4);
      for (int k = 0; k < length; ++k) path += alphabet[random() % sizeof alphabet];
      paths.push_back(path);
    }
    // Rounds without the awkward bytes take the sorting path.
    if (round % 3 == 0)
      for (std::string& p : paths)
        for (char& c : p.replace(0, 2, "d/"))
          if (c == ' ' || c == ',' || c == '!') c = 'b';
    const uint64_t seed = random();
    auto events = [&](SearchSink& sink) {
      std::mt19937 counts(static_cast<uint32_t>(seed));
      SearchQuery q;
      q.word1 = "cat";
      sink.runStarted(q);
      SearchCounts total;
      for (const std::string& path : paths) {
        const int lines = 1 + static_cast<int>(counts() % 12);
        sink.fileFound(path);
        for (int l = 1; l <= lines; ++l) sink.lineMatched(l * 3, "cat " + path);
        sink.fileEnded(path, lines, MatchUnit::kLines);
        ++total.fileCount;
        ++total.matchFileCount;
        total.matchCount += lines;
      }
      sink.runEnded(RunEnd::kCompleted, total);
    };
    const auto [model, spool] = BothTexts(events, round % 2 == 0);
    ASSERT_EQ(spool, model) << "round " << round;
  }
}

TEST(SpoolSink, OffsetsAPartFileAndNoCaption) {
  auto events = [](SearchSink& sink) {
    sink.runEnded(RunEnd::kNoMemory, {});
    sink.fileFound("b.bin");
    sink.offsetMatched(0x1A2B);
    sink.fileEnded("b.bin", 1, MatchUnit::kOccurrences);
    sink.fileFound("a.txt");  // the run ended inside this file
    sink.lineMatched(4, std::string("x\0y", 3));
  };
  const auto [model, spool] = BothTexts(events, true);
  EXPECT_EQ(spool, model);
  EXPECT_EQ(spool,
            "\nNOT_ENOUGH MEMORY\na.txt\n   ligne    4: x^@y\nb.bin, 1 occurence(s).\n"
            "   offset :  1A2Bh\n");
}

// Whole runs over a tree whose names break the order of paths, and over one whose names do not.
TEST(SpoolSink, WholeRunPrintsWhatTheModelPrints) {
  for (bool awkward : {false, true}) {
    TempDir tree;
    for (const char* name : {"a", "B", "b.txt", "c", "d/e", "d/f g"})
      tree.write(name, std::string("cat ") + name + "\nno\ncat\n");
    if (awkward)
      for (const char* name : {"A", "a b", "a, 1 ligne(s).x", "a!", "d/F", "d/f"})
        tree.write(name, std::string(std::strlen(name), '\n') + "cat\n");
    SearchQuery q;
    ASSERT_TRUE(BuildSearchQuery({tree.path(), "", ";", "cat", "", kRecurse, 0}, q));
    auto events = [&](SearchSink& sink) {
      StopToken stop;
      RunSearch(q, sink, stop, 4);
    };
    const auto [model, spool] = BothTexts(events, false);
    EXPECT_EQ(spool, model) << "awkward " << awkward;
    EXPECT_NE(spool.find(tree.path() + "d/e, 2 ligne(s)."), std::string::npos);
  }
}

// Output into a pipe whose reader has gone: a file's end says stop within a few files, and
// finish() fails with EPIPE (lyrgrep then ends quietly); while the reader is there, nothing stops.
TEST(SpoolSink, PipeWithoutReaderStopsTheRun) {
  const auto previous = std::signal(SIGPIPE, SIG_IGN);  // as lyrgrep runs
  for (bool readerGone : {false, true}) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::FILE* out = ::fdopen(fds[1], "w");
    std::FILE* spool = platform::OpenTempFile();
    ASSERT_TRUE(out && spool);
    if (readerGone) ::close(fds[0]);
    SpoolSink sink(out, spool, false);
    int ended = 0;
    for (; ended < 100; ++ended) {
      const std::string path = "f" + std::to_string(ended);
      if (!sink.fileFound(path) || !sink.lineMatched(1, "cat") ||
          !sink.fileEnded(path, 1, MatchUnit::kLines))
        break;
    }
    SCOPED_TRACE(readerGone ? "reader gone" : "reader there");
    EXPECT_EQ(ended, readerGone ? 31 : 100);
    // Within one large file, the lines say stop within a few megabytes of them.
    SpoolSink large(out, spool, false);
    const std::string line(1000, 'x');
    ASSERT_TRUE(large.fileFound("large"));
    int lines = 0;
    for (; lines < 20000; ++lines) {
      if (!(lines % 2 ? large.lineMatched(lines, line) : large.printedLines(line, 1))) break;
    }
    EXPECT_EQ(lines < 20000, readerGone) << lines;
    if (readerGone) {
      EXPECT_FALSE(sink.finish());
      EXPECT_EQ(errno, EPIPE);
    } else {
      ::close(fds[0]);  // its results are not read: the pipe's buffer would fill
    }
    std::fclose(out);
    std::fclose(spool);
  }
  std::signal(SIGPIPE, previous);
}

}  // namespace
}  // namespace lyr::search
