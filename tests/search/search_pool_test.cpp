// The pool of a search run: with 8 threads the sink sees what it sees with one, event for event
// (but for the progress range, which grows with the list).
#include "search/search_pool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "search/search_query.h"
#include "search/search_run.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace lyr::search {
namespace {

using lyr::testing::TempDir;
using testing::RecordingSink;

// A tree of nested directories with text files of random words (some lines longer than a block
// or a hand-over buffer), a file with many matching lines, binary files, links to a file and to
// nothing (listed, cannot be opened), an empty file and names that differ only in case.
void FillTree(const TempDir& tree) {
  std::mt19937 random(14);
  const char* words[] = {"cat", "Cat", "dog", "catalog", "do*g", "x", "the", "a?c", "\t", " "};
  for (int f = 0; f < 120; ++f) {
    std::string text;
    const int lines = static_cast<int>(random() % 60);
    for (int l = 0; l < lines; ++l) {
      const int n = static_cast<int>(random() % 12);
      for (int w = 0; w < n; ++w) text += std::string(words[random() % 10]) + " ";
      if (random() % 40 == 0) text += std::string(100000 + random() % 100000, 'z') + " cat";
      if (random() % 30 == 0) text += '\0';
      text += random() % 7 == 0 ? "\r\n" : "\n";
    }
    const std::string dir =
        f % 3 == 0 ? "" : "d" + std::to_string(f % 5) + "/" + (f % 2 ? "sub/" : "");
    tree.write(dir + "f" + std::to_string(f) + (f % 4 == 0 ? ".c" : ".txt"), text);
  }
  std::string many;
  for (int l = 0; l < 60000; ++l) many += "line cat " + std::to_string(l) + "\n";
  tree.write("d1/many.txt", many);
  tree.write("bin.dat", std::string("cat\0dog\0\xff", 9));
  tree.write("empty.txt", "");
  tree.write("Case.txt", "cat\n");
  tree.write("case.txt", "cat dog\n");
  EXPECT_EQ(::symlink((tree.path() + "f0.c").c_str(), (tree.path() + "d2/link.txt").c_str()), 0);
  EXPECT_EQ(::symlink("/nonexistent-lyr-target", (tree.path() + "d3/gone.txt").c_str()), 0);
}

SearchQuery Query(const TempDir& tree, const char* word1, const char* word2, uint32_t flags,
                  uint8_t link, const char* masks = "", const char* exclude = ";") {
  SearchQuery q;
  EXPECT_TRUE(BuildSearchQuery({tree.path(), masks, exclude, word1, word2, flags, link}, q));
  return q;
}

// The events of a run without its progress ranges, which a pool sets as its list grows: the
// ranges must only grow, and the last one (the number of listed files, unless the run was
// abandoned) is put at the end.
std::string WithoutRanges(const std::string& text) {
  std::string kept, last;
  int high = -1;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at) + 1;
    const std::string line = text.substr(at, end - at);
    at = end;
    if (line.rfind("range 0..", 0) != 0) {
      kept += line;
      continue;
    }
    // The walk's range comes first; the list's ranges after it only grow.
    const int value = std::stoi(line.substr(9));
    if (high >= 0 && line != "range 0..5000\n") {
      EXPECT_GE(value, high) << line;
    }
    if (line != "range 0..5000\n") high = value;
    last = line;
  }
  return kept + "last " + last;
}

std::string RunWith(const SearchQuery& q, int threads,
                    FailureAnswer answer = FailureAnswer::kSkip) {
  RecordingSink sink;
  sink.answer = answer;
  StopToken stop;
  const SearchCounts counts = RunSearch(q, sink, stop, threads, &sink);
  return WithoutRanges(sink.text()) + "counts " + std::to_string(counts.fileCount) + " " +
         std::to_string(counts.matchFileCount) + " " + std::to_string(counts.matchCount) + "\n";
}

TEST(SearchPool, EightThreadsReportWhatOneReports) {
  TempDir tree;
  FillTree(tree);
  const struct {
    const char* word1;
    const char* word2;
    uint32_t flags;
    uint8_t link;
    const char* masks;
    const char* exclude;
  } cases[] = {
      {"cat", "", kRecurse, 0, "", ";"},
      {"cat", "", 0, 0, "*.txt", ";"},
      {"cat", "", kRecurse | kIgnoreCase, 0, "", "*.c"},
      {"cat", "", kRecurse | kWholeWord, 0, "", ";"},
      {"cat", "", kRecurse | kWholeWordStart, 0, "f*", ";"},
      {"do*g", "", kRecurse | kJoker, 0, "", ";"},
      {"a?c", "", kRecurse | kJoker | kIgnoreCase, 0, "", ";"},
      {"cat", "dog", kRecurse, kLinkAnd, "", ";"},
      {"cat", "dog", kRecurse | kIgnoreCase, kLinkOr, "", ";"},
      {"cat", "dog", kRecurse | kWholeWord, kLinkXor, "", ";"},
      {"the", "x", kRecurse, kLinkXor, "*.c *.dat", ";"},
      {"cat", "", kRecurse | kBinary, 0, "", ";"},
      {"DOG", "", kRecurse | kBinary | kIgnoreCase, 0, "", ";"},
      {"", "", kRecurse | kBinary, 0, "", ";"},
      {"nowhere", "", kRecurse, 0, "", ";"},
  };
  for (const auto& c : cases) {
    const SearchQuery q = Query(tree, c.word1, c.word2, c.flags, c.link, c.masks, c.exclude);
    SCOPED_TRACE(std::string(c.word1) + " " + c.word2 + " flags " + std::to_string(c.flags) +
                 " link " + std::to_string(c.link) + " masks " + c.masks);
    const std::string one = RunWith(q, 1);
    EXPECT_NE(one.find("End of search"), std::string::npos);
    // The tree is really searched: its files are listed (and "cat" found all over it).
    EXPECT_EQ(one.find("last range 0..0\n"), std::string::npos);
    if (std::string_view(c.word1) == "cat") {
      EXPECT_NE(one.find("add 2 <1> "), std::string::npos);
    }
    EXPECT_EQ(RunWith(q, 8), one);
    EXPECT_EQ(RunWith(q, 3), one);
  }
}

// Files large enough to be searched in parts: the lines found near and across the places where
// the parts meet, long lines, zero bytes, line ends with CR, and a last line without a line feed.
TEST(SearchPool, LargeFileInPartsReportsWhatOneThreadReports) {
  TempDir tree;
  std::mt19937 random(16);
  std::string text;
  text.reserve(40u << 20);
  while (text.size() < (34u << 20)) {
    const unsigned r = random() % 1000;
    if (r == 0)
      text += std::string(300000 + random() % 300000, 'y') + " cat";
    else if (r < 40)
      text += "a cat and a dog";
    else if (r < 45)
      text += std::string("cat\0dog");
    else if (r < 60)
      text += "dog only";
    else
      text += "nothing here to see " + std::to_string(r);
    text += r % 9 == 0 ? "\r\n" : "\n";
  }
  tree.write("large.txt", text + "last cat");
  tree.write("sub/large.txt", std::string(17u << 20, 'z') + "\ncat\n");
  tree.write("small.txt", "cat\n");
  const struct {
    const char* word1;
    const char* word2;
    uint32_t flags;
    uint8_t link;
  } cases[] = {
      {"cat", "", kRecurse, 0},
      {"cat", "dog", kRecurse | kWholeWord, kLinkXor},
      {"CAT", "", kRecurse | kIgnoreCase, 0},
      {"nowhere", "", kRecurse, 0},
  };
  for (const auto& c : cases) {
    const SearchQuery q = Query(tree, c.word1, c.word2, c.flags, c.link);
    SCOPED_TRACE(std::string(c.word1) + " " + c.word2);
    const std::string one = RunWith(q, 1);
    EXPECT_EQ(RunWith(q, 8), one);
    EXPECT_EQ(RunWith(q, 3), one);
  }
}

TEST(SearchPool, StopAtAnUnopenableFileEndsWhereOneThreadEnds) {
  TempDir tree;
  FillTree(tree);
  const SearchQuery q = Query(tree, "cat", "", kRecurse, 0);
  const std::string one = RunWith(q, 1, FailureAnswer::kStop);
  EXPECT_NE(one.find("\nask " + tree.path() + "d3/gone.txt\n"), std::string::npos);
  EXPECT_NE(one.find("Search halted by user"), std::string::npos);
  EXPECT_EQ(RunWith(q, 8, FailureAnswer::kStop), one);
}

// Every matching line whole as "PATH:N:TEXT", whether the run reports it or its threads print
// it, a long line read back in pieces; a file that could not be read as "failed PATH: reason".
class WholeLines : public SearchSink {
 public:
  class Printer : public LinePrinter {
   public:
    void print(std::string_view path, int32_t number, std::string_view text,
               std::string& out) override {
      out.append(path).append(":" + std::to_string(number) + ":").append(text).push_back('\n');
    }
    bool printLong(std::string_view path, int32_t number, const LongLine& line,
                   const std::function<bool(std::string_view)>& piece) override {
      std::string out(path);
      out += ":" + std::to_string(number) + ":";
      if (!piece(out)) return false;
      char block[10007];
      for (uint64_t at = 0; at < line.length; at += sizeof block) {
        const auto size = static_cast<size_t>(std::min<uint64_t>(sizeof block, line.length - at));
        if (!line.read(at, block, size) || !piece(std::string_view(block, size))) break;
      }
      return piece("\n");
    }
  };
  bool fileFound(std::string_view path) override {
    path_ = path;
    return true;
  }
  bool lineMatched(int32_t number, std::string_view text) override {
    printer_.print(path_, number, text, out);
    return true;
  }
  bool longLineMatched(int32_t number, const LongLine& line) override {
    return printer_.printLong(path_, number, line, [this](std::string_view piece) {
      out.append(piece);
      return true;
    });
  }
  bool readsLongLines() const override { return true; }
  std::unique_ptr<LinePrinter> linePrinter() const override {
    return std::make_unique<Printer>();
  }
  bool printedLines(std::string_view text, int32_t) override {
    out.append(text);
    return true;
  }
  void fileReadFailed(std::string_view path, std::error_code reason) override {
    out += "failed " + std::string(path) + ": " + reason.message() + "\n";
  }

  std::string out;

 private:
  std::string path_;
  Printer printer_;
};

// Lines longer than the window (1 MiB), in a file searched whole and in one large enough to be
// searched in parts: every one of them comes whole, read again from the file, on one thread as
// on several, in parts as in one piece.
TEST(SearchPool, LongLinesComeWholeOnEveryThread) {
  TempDir tree;
  std::mt19937 random(21);
  std::string big, expected;
  int number = 0;
  while (big.size() < (20u << 20)) {
    std::string line;
    if (random() % 3 == 0) {
      line = std::string(1000000 + random() % 2000000, 'y');
      for (int k = 0; k < 3; ++k) line.replace(random() % (line.size() - 3), 3, "cat");
    } else {
      line = random() % 2 ? "a cat" : "a dog";
    }
    big += line + "\n";
    ++number;
    if (line.find("cat") != std::string::npos)
      expected += tree.path() + "big.txt:" + std::to_string(number) + ":" + line + "\n";
  }
  tree.write("big.txt", big);
  tree.write("long.txt", "x\n" + std::string(3000000, 'z') + " cat\n");
  for (const int threads : {1, 3, 8}) {
    SCOPED_TRACE(threads);
    WholeLines sink;
    StopToken stop;
    RunSearch(Query(tree, "cat", "", 0, 0, "big.txt"), sink, stop, threads);
    EXPECT_TRUE(sink.out == expected) << sink.out.size() << " bytes, " << expected.size()
                                      << " expected";
    WholeLines other;
    RunSearch(Query(tree, "cat", "", 0, 0, "long.txt"), other, stop, threads);
    EXPECT_EQ(other.out, tree.path() + "long.txt:2:" + std::string(3000000, 'z') + " cat\n");
  }
}

// A part of a large file that cannot have its buffers is named, and ends the file there.
TEST(SearchPool, APartWithoutMemoryIsNamed) {
  struct Refuse : BufferAllocator {
    char* allocate(size_t) override { return nullptr; }
  } refuse;
  TempDir tree;
  const std::string path = tree.write("big.txt", std::string(17u << 20, 'y') + "\ncat\n");
  WholeLines sink;
  SearchState state;
  state.query.word1 = "cat";
  state.sink = &sink;
  state.allocator = &refuse;
  PrepareMatching(&state);
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(SearchTextFileInParts(&state, fd, path.c_str(), 17u << 20 | 5, 4, nullptr));
  ::close(fd);
  EXPECT_EQ(sink.out, "failed " + path + ": " + std::strerror(ENOMEM) + "\n");
  EXPECT_EQ(state.matchCount, 0);
}

// Asks the run to stop (the user's Stop) once `after` files have ended, or refuses the item
// after `refuse` items, as a window that went away does.
class StopAfterSink : public RecordingSink {
 public:
  bool fileEnded(std::string_view path, int32_t count, MatchUnit unit) override {
    const bool go = RecordingSink::fileEnded(path, count, unit);
    if (++ended == after) stop.stop();
    return go;
  }
  StopToken stop;
  int after = -1;
  int ended = 0;
};

TEST(SearchPool, StopAndRefusalEndWhereOneThreadEnds) {
  TempDir tree;
  FillTree(tree);
  const SearchQuery q = Query(tree, "cat", "", kRecurse, 0);
  for (int variant = 0; variant < 4; ++variant) {
    std::string logs[2];
    for (int threads : {1, 8}) {
      StopAfterSink sink;
      if (variant < 2) sink.after = variant == 0 ? 1 : 20;
      if (variant >= 2) sink.refuseAfter = variant == 2 ? 2 : 5000;
      RunSearch(q, sink, sink.stop, threads);
      logs[threads == 8] = WithoutRanges(sink.text());
      // A run that is abandoned during the walk never learns the length of the list.
      if (variant >= 2) logs[threads == 8].erase(logs[threads == 8].rfind("last "));
    }
    SCOPED_TRACE("variant " + std::to_string(variant));
    EXPECT_EQ(logs[1], logs[0]);
    EXPECT_EQ(logs[0].find("End of search"), std::string::npos);
  }
}

// Abandons the run from its first line on; the pool ends without end text and leaves no thread.
class AbandonSink : public RecordingSink {
 public:
  bool lineMatched(int32_t number, std::string_view text) override {
    stop.abandon();
    return RecordingSink::lineMatched(number, text);
  }
  StopToken stop;
};

TEST(SearchPool, AbandonedRunEndsWithoutEndText) {
  TempDir tree;
  FillTree(tree);
  AbandonSink sink;
  RunSearch(Query(tree, "cat", "", kRecurse, 0), sink, sink.stop, 8);
  EXPECT_EQ(sink.text().find("End of search"), std::string::npos);
  EXPECT_EQ(sink.text().find("focus"), std::string::npos);
  // It ended within the file it was in.
  EXPECT_EQ(sink.items().find("add 1 <0>+ ", 1), std::string::npos);
}

}  // namespace
}  // namespace lyr::search
