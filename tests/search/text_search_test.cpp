// The text search of one file: line by line, in memory and by blocks give the same items.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "search/line_match.h"
#include "search/printer.h"
#include "search/search_run.h"
#include "search/vector_width.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"
#include "support/text_stream.h"

namespace lyr::search {
namespace {

using namespace std::string_literals;
using lyr::testing::TempDir;
using testing::RecordingSink;
using testing::SearchTextStream;

// Single letters keep the query tables below short; they combine with |, as in I | W.
constexpr uint32_t I = kIgnoreCase, W = kWholeWord, J = kJoker;

// One search request, filled in the order word1, word2, link, flags. The words are plain C
// strings, so a query word stops at its first zero byte, although the searched text may hold zero
// bytes. An empty word2 with link 0 asks for one word.
struct Query {
  const char* word1;
  const char* word2;
  uint8_t link;
  uint32_t flags;
};

std::unique_ptr<SearchState> Request(const Query& q, RecordingSink& sink) {
  auto r = std::make_unique<SearchState>();
  r->query.flags = q.flags;
  r->query.link = q.link;
  r->query.word1 = q.word1;
  r->query.word2 = q.word2;
  r->sink = &sink;
  PrepareMatching(r.get());
  return r;
}

// A recording sink that also keeps every matching line whole, a long one read back in pieces
// and held against the bytes searched at its offset.
class WholeLineSink : public RecordingSink {
 public:
  explicit WholeLineSink(const std::string& bytes) : bytes_(bytes) {}
  bool lineMatched(int32_t number, std::string_view text) override {
    lines += std::to_string(number) + ":" + std::string(text) + "\n";
    return RecordingSink::lineMatched(number, text);
  }
  bool longLineMatched(int32_t number, const LongLine& line) override {
    std::string text;
    char piece[777];
    for (uint64_t at = 0; at < line.length; at += sizeof piece) {
      const size_t size = static_cast<size_t>(std::min<uint64_t>(sizeof piece, line.length - at));
      if (!line.read(at, piece, size)) break;
      text.append(piece, size);
    }
    if (line.failure()) {
      text = "<unreadable>";
    } else {
      EXPECT_EQ(line.head, std::string_view(text).substr(0, kLongLineHead));
      EXPECT_TRUE(line.offset <= bytes_.size() &&
                  bytes_.compare(line.offset, text.size(), text) == 0)
          << "line " << number << " at offset " << line.offset;
    }
    lines += std::to_string(number) + ":" + text + "\n";
    return RecordingSink::lineMatched(number, line.head);
  }
  bool readsLongLines() const override { return true; }
  void fileReadFailed(std::string_view path, std::error_code reason) override {
    log("read failed " + std::string(path) + ": " + reason.message());
  }

  std::string lines;

 private:
  const std::string& bytes_;
};

// What one search of `bytes` gave: the items and counters, and the matching lines whole.
struct Found {
  std::string items;
  std::string lines;
};

// One search of `bytes` by `way`: 0 line by line (the reference), 1 in memory, 2 from a file by
// blocks of `block` bytes, 3 from a file as a part that ends it, 4 from a pipe; a line that fills
// `window` bytes is tested window by window.
Found SearchBy(const Query& q, const std::string& bytes, int way, size_t block = 0,
               size_t window = TextSearch::kLineWindow) {
  WholeLineSink sink(bytes);
  auto r = Request(q, sink);
  TextSearch text;
  EXPECT_TRUE(text.prepare(r.get(), block ? block : TextSearch::kDefaultBlockSize, window));
  if (way == 0) {
    std::FILE* f = bytes.empty() ? std::tmpfile()
                                 : ::fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    SearchTextStream(r.get(), f, "/d/f");
    std::fclose(f);
  } else if (way == 1) {
    SearchTextBuffer(r.get(), bytes.data(), bytes.size(), "/d/f", text);
  } else if (way == 4) {
    int pipe[2];
    EXPECT_EQ(::pipe(pipe), 0);
    std::thread writer([&] {
      for (size_t at = 0; at < bytes.size();) {
        const ssize_t put =
            ::write(pipe[1], bytes.data() + at, std::min<size_t>(bytes.size() - at, 5000));
        if (put <= 0) break;
        at += static_cast<size_t>(put);
      }
      ::close(pipe[1]);
    });
    SearchTextFile(r.get(), pipe[0], "/d/f", text);
    writer.join();
    ::close(pipe[0]);
  } else {
    TempDir dir;
    const int fd = ::open(dir.write("f", bytes).c_str(), O_RDONLY);
    int32_t lines = 0;
    if (way == 3)
      SearchTextPart(r.get(), fd, 0, bytes.size(), true, "/d/f", text, lines);
    else
      SearchTextFile(r.get(), fd, "/d/f", text);
    ::close(fd);
  }
  return {sink.items() + "counts " + std::to_string(r->matchCount) + " " +
              std::to_string(r->matchFileCount) + "\n",
          sink.lines};
}

// The items and counters alone.
std::string Search(const Query& q, const std::string& bytes, int way, size_t block = 0) {
  return SearchBy(q, bytes, way, block).items;
}

TEST(TextSearch, MatchesOnLinesThreeAndTen) {
  std::string bytes;
  for (int i = 1; i <= 12; ++i)
    bytes += (i == 3 ? "the cat sat"s : i == 10 ? "cat\tfood\r"s : "dog"s) + "\r\n";
  EXPECT_EQ(Search({"cat", "", 0, 0}, bytes, 2),
            "add 1 <0>+ /d/f\n"
            "add 2 <1> ligne    3: the cat sat\n"
            "add 3 <1> ligne   10: cat\tfood\n"
            "text 1 /d/f, 2 ligne(s).\n"
            "counts 2 1\n");
}

TEST(TextSearch, LinksOfTwoWords) {
  const std::string bytes = "alpha beta\nalpha\nbeta\ngamma\n";
  const std::pair<uint8_t, const char*> cases[] = {
      {kLinkAnd, "ligne    1: alpha beta\n"},
      {0, "ligne    1: alpha beta\n"},
      {kLinkOr, "ligne    1: alpha beta\nligne    2: alpha\nligne    3: beta\n"},
      {kLinkXor, "ligne    2: alpha\nligne    3: beta\n"},
  };
  for (const auto& [link, lines] : cases) {
    std::string got = Search({"alpha", "beta", link, 0}, bytes, 1);
    std::string shown;
    // `at` is the '>' before a line item, so the text starts at at + 2, and the length newline -
    // at - 1 takes the line feed along. The file's own items do not contain "> ligne" and are
    // passed over.
    for (size_t at = got.find("> ligne"); at != std::string::npos; at = got.find("> ligne", at + 1))
      shown += got.substr(at + 2, got.find('\n', at) - at - 1);
    EXPECT_EQ(shown, lines) << "link " << int(link);
  }
}

// The item of a matching line as the printer shows it.
std::string Item(int number, const std::string& text) {
  // The text is copied into a string of its own before `texts` is destroyed.
  ItemTexts texts;
  return std::string(texts.line(number, text));
}

// Lines of any length, zero bytes and byte 255, through every way of reading: the line
// numbers are those of `grep -n`, a match anywhere in a line is found.
TEST(TextSearch, ExactLinesThroughEveryWay) {
  // 200007 bytes, with the word at the very end: a search that cut long lines into pieces would
  // lose the match or number the following lines wrongly.
  const std::string longLine = std::string(200000, 'y') + " needle";
  const struct {
    const char* name;
    Query query;
    std::string bytes;
    std::vector<std::pair<int, std::string>> lines;  // number and text of the matching lines
  } cases[] = {
      {"after a zero byte", {"cat", "", 0, 0}, "a\0cat\nno\n"s, {{1, "a\0cat"s}}},
      {"zero bytes at the end go", {"cat", "", 0, 0}, "cat\0\0\n"s, {{1, "cat"}}},
      {"a zero byte separates words", {"cat", "", 0, W}, "\0cat\0\n"s, {{1, "\0cat"s}}},
      {"a word with a zero byte around", {"a?c", "", 0, J}, "a\0c\n"s, {{1, "a\0c"s}}},
      {"across 1023 bytes",
       {"needle", "", 0, 0},
       std::string(1020, 'x') + "needle\n",
       {{1, std::string(1020, 'x') + "needle"}}},
      {"numbered after a long line",
       {"needle", "", 0, 0},
       "x\n" + std::string(2500, 'y') + "\nneedle\n",
       {{3, "needle"}}},
      {"at the end of a long line",
       {"needle", "", 0, W},
       "a\n" + longLine + "\nb\n",
       {{2, longLine}}},
      {"two words far apart",
       {"first", "last", kLinkAnd, 0},
       "first" + std::string(100000, ' ') + "last\nfirst\n",
       {{1, "first" + std::string(100000, ' ') + "last"}}},
      {"carriage returns alone",
       {"needle", "", 0, 0},
       "a\rb needle\rc\r\nd\n",
       {{1, "a\rb needle\rc"}}},
      {"byte 255 in text mode", {"f\xff", "", 0, I}, "caF\xff\nf\xfe\n", {{1, "caF\xff"}}},
      {"a last line without line feed",
       {"end", "", 0, 0},
       std::string(3000, 'z') + "\nend",
       {{2, "end"}}},
  };
  for (const auto& c : cases) {
    std::string expected;
    if (!c.lines.empty()) expected = "add 1 <0>+ /d/f\n";
    int item = 1;
    for (const auto& [number, text] : c.lines)
      expected += "add " + std::to_string(++item) + " <1> " + Item(number, text) + "\n";
    if (!c.lines.empty())
      expected += "text 1 /d/f, " + std::to_string(c.lines.size()) + " ligne(s).\n";
    expected += "counts " + std::to_string(c.lines.size()) + " " +
                std::to_string(c.lines.empty() ? 0 : 1) + "\n";
    EXPECT_EQ(Search(c.query, c.bytes, 0), expected) << c.name << ", line by line";
    EXPECT_EQ(Search(c.query, c.bytes, 1), expected) << c.name << ", in memory";
    EXPECT_EQ(Search(c.query, c.bytes, 2), expected) << c.name << ", from a file";
    // With the smallest block, most of these texts do not fit at once, so lines cross block ends
    // and the block has to grow.
    EXPECT_EQ(Search(c.query, c.bytes, 2, TextSearch::kMinBlockSize), expected)
        << c.name << ", from a file by small blocks";
  }
}

// The s suffix keeps the bytes after the zero; without it the string would end at "a" and nothing
// would match. The zero is turned into ^@ in the shown text, not in the searched bytes.
TEST(TextSearch, ShowsAZeroByteAsCaretAt) {
  EXPECT_EQ(Search({"cat", "", 0, 0}, "a\0cat\n"s, 2),
            "add 1 <0>+ /d/f\n"
            "add 2 <1> ligne    1: a^@cat\n"
            "text 1 /d/f, 1 ligne(s).\n"
            "counts 1 1\n");
}

TEST(TextSearch, BlockGrowsWithTheLongestLineOnly) {
  RecordingSink sink;
  auto r = Request({"needle", "", 0, 0}, sink);
  TextSearch text;
  // The 19-byte short lines fit the smallest block, so they give no cause to grow it; the
  // 5007-byte line in the middle does. The whole file has 81007 bytes.
  ASSERT_TRUE(text.prepare(r.get(), TextSearch::kMinBlockSize));
  std::string bytes;
  for (int i = 0; i < 2000; ++i) bytes += "short line of text\n";
  bytes += std::string(5000, 'x') + "needle\n";
  for (int i = 0; i < 2000; ++i) bytes += "short line of text\n";
  TempDir dir;
  const int fd = ::open(dir.write("f", bytes).c_str(), O_RDONLY);
  ASSERT_TRUE(SearchTextFile(r.get(), fd, "/d/f", text));
  ::close(fd);
  EXPECT_EQ(r->matchCount, 1);
  EXPECT_NE(sink.items().find("ligne 2001: xxx"), std::string::npos) << sink.items();
  // Doubled from 64 bytes until the 5007-byte line fitted: far less than the file.
  EXPECT_EQ(text.blockSize(), 8192u);
}

TEST(TextSearch, NoMatchAddsNothing) {
  EXPECT_EQ(Search({"zebra", "", 0, 0}, "no such animal\n", 2), "counts 0 0\n");
}

// Words and options of the differential tests.
const Query kQueries[] = {
    {"cat", "", 0, 0},
    {"cat", "", 0, I},
    {"cat", "", 0, W},
    {"cat", "", 0, I | W},
    {"c?t", "", 0, J},
    {"c*t", "", 0, J | W},
    {"cat", "dog", kLinkAnd, 0},
    {"cat", "dog", kLinkOr, I},
    {"cat", "dog", kLinkXor, W},
    {"c?t", "D*g", kLinkXor, J | I},
    {"at", "cat", kLinkOr, 0},
    {"cat", "***", kLinkOr, J},
    {"", "", 0, 0},
    {"", "", 0, W},
    {"a", "", 0, 0},
    {"\xff"
     "c",
     "", 0, 0},
    {"?", "", 0, J},
    {"cat\r", "", 0, 0},
    {"ca", "", 0, I | J},
    {"***", "", 0, J},
};

// Every way of reading gives the same items, whatever the words, options and awkward bytes.
TEST(TextSearch, AllWaysAgree) {
  const std::string pieces[] = {"cat",
                                "CAT",
                                "dog",
                                " ",
                                "_",
                                "\n",
                                "\r\n",
                                "\t",
                                "Cat.",
                                "concat",
                                std::string(1, '\0'),
                                "\xff",
                                "x",
                                std::string(1020, 'p'),
                                std::string(1500, 'q') + "cat",
                                std::string(70000, 'r') + "cat "};
  std::mt19937 random(11);
  for (int round = 0; round < 120; ++round) {
    std::string bytes;
    const int count = static_cast<int>(random() % 60);
    for (int i = 0; i < count; ++i) {
      const size_t pick = random() % 100 < 95 ? random() % 13 : 13 + random() % 3;
      bytes += pieces[pick];
    }
    for (const Query& q : kQueries) {
      const std::string expected = Search(q, bytes, 0);
      ASSERT_EQ(Search(q, bytes, 1), expected) << "round " << round << " word " << q.word1;
      ASSERT_EQ(Search(q, bytes, 3), expected) << "round " << round << " word " << q.word1;
      // The scans with 16-byte vectors find what those with 32-byte ones find.
      AllowWideVectors(false);
      ASSERT_EQ(Search(q, bytes, 1), expected) << "round " << round << " word " << q.word1;
      AllowWideVectors(true);
      ASSERT_EQ(Search(q, bytes, 2, 2048), expected) << "round " << round << " word " << q.word1;
      ASSERT_EQ(Search(q, bytes, 2, TextSearch::kMinBlockSize), expected)
          << "round " << round << " word " << q.word1;
      if (round % 10 == 0) {
        ASSERT_EQ(Search(q, bytes, 2), expected) << "round " << round;
      }
    }
  }
}

// The words and options of kQueries and a few more whose segments and last bytes meet a
// window's ends: several joker segments with whole word, a '?' that would take a trailing
// control byte.
std::vector<Query> WindowQueries() {
  std::vector<Query> queries(std::begin(kQueries), std::end(kQueries));
  queries.push_back({"c*a*t", "", 0, J | W});
  queries.push_back({"ca*t*dog", "cat", kLinkAnd, J | W});
  queries.push_back({"t?", "", 0, J});
  queries.push_back({"dog", "cat", kLinkXor, I | W});
  return queries;
}

// A line that fills the window is tested window by window: the same items and the same whole
// lines as the reference, read line by line, gives, wherever the window's ends fall, through
// memory, a file, a part of a file and a pipe.
TEST(TextSearch, LongLinesWindowByWindowAgree) {
  const std::string pieces[] = {"cat",
                                "CAT",
                                "dog",
                                " ",
                                "_",
                                "\t",
                                "\r",
                                std::string(1, '\0'),
                                "\xff",
                                "x",
                                "concat",
                                "c",
                                "t",
                                "a",
                                std::string(90, 'p'),
                                std::string(150, '\t'),
                                "\r\n",
                                "\n"};
  const std::vector<Query> queries = WindowQueries();
  std::mt19937 random(29);
  for (int round = 0; round < 60; ++round) {
    std::string bytes;
    const int count = static_cast<int>(random() % 400);
    for (int i = 0; i < count; ++i) {
      const size_t pick = random() % 100 < 96 ? random() % 16 : 16 + random() % 2;
      bytes += pieces[pick];
    }
    const size_t window = 64 + random() % 200;
    for (const Query& q : queries) {
      const Found expected = SearchBy(q, bytes, 0);
      for (const int way : {1, 2, 3, 4}) {
        const Found got = SearchBy(q, bytes, way, TextSearch::kMinBlockSize, window);
        ASSERT_EQ(got.items, expected.items)
            << "round " << round << " way " << way << " word " << q.word1 << " window " << window;
        ASSERT_EQ(got.lines, expected.lines)
            << "round " << round << " way " << way << " word " << q.word1 << " window " << window;
      }
    }
  }
}

// Long lines against a window of 64 bytes: where the words lie in them, what the whole-word,
// joker and link rules make of them there, and the bytes that end them.
TEST(TextSearch, LongLinesThroughEveryWay) {
  const std::string y(300, 'y');
  // "needle" starting at every byte around the first window's end, one line each.
  std::string shifted;
  std::vector<std::pair<int, std::string>> shiftedLines;
  for (int at = 55; at < 70; ++at) {
    shiftedLines.push_back({at - 54, std::string(at, 'y') + "needle" + y});
    shifted += shiftedLines.back().second + "\n";
  }
  // Lines of "needle" after a word character at each of those places: no whole word.
  std::string shiftedWords;
  for (int at = 55; at < 70; ++at) shiftedWords += std::string(at, 'y') + "needle." + y + "\n";
  const struct {
    const char* name;
    Query query;
    std::string bytes;
    std::vector<std::pair<int, std::string>> lines;  // number and text of the matching lines
  } cases[] = {
      {"a word at the start", {"needle", "", 0, W}, "needle " + y + "\n", {{1, "needle " + y}}},
      {"a word at the end", {"needle", "", 0, W}, "a\n" + y + " needle\n", {{2, y + " needle"}}},
      {"a word across each byte of a window's end", {"needle", "", 0, 0}, shifted, shiftedLines},
      {"a whole word is decided by the byte after a window's end",
       {"needle", "", 0, W},
       std::string(58, ' ') + "needlex" + y + "\n" + std::string(58, ' ') + "needle " + y + "\n",
       {{2, std::string(58, ' ') + "needle " + y}}},
      {"a whole word is decided by the byte before a window's start",
       {"needle", "", 0, W},
       shiftedWords + y + ".needle." + y + "\n",
       {{16, y + ".needle." + y}}},
      {"joker segments in different windows",
       {"ab*cd*ef", "", 0, J | W},
       "ab" + y + "cd" + y + "ef\n" + "ab" + y + "ef" + y + "cd\n" + "xab" + y + "cd" + y + "ef\n",
       {{1, "ab" + y + "cd" + y + "ef"}}},
      {"each segment at its leftmost place after the previous one",
       {"a?c*d", "", 0, J},
       y + "abc" + y + "d\n" + "d" + y + "abc\n",
       {{1, y + "abc" + y + "d"}}},
      {"and across windows",
       {"first", "last", kLinkAnd, 0},
       "first" + y + "last\n" + "first" + y + "\n" + y + "last\n",
       {{1, "first" + y + "last"}}},
      {"xor across windows",
       {"first", "last", kLinkXor, 0},
       "first" + y + "last\n" + "first" + y + "\n" + y + "last\n",
       {{2, "first" + y}, {3, y + "last"}}},
      {"zero bytes and byte 255",
       {"c\xff", "", 0, I},
       std::string(200, '\0') + "C\xff" + std::string(100, '\0') + "x\n" + std::string(200, '\xff') +
           "\n",
       {{1, std::string(200, '\0') + "C\xff" + std::string(100, '\0') + "x"}}},
      {"a carriage return before the line feed is not in the text",
       {"a?", "", 0, J},
       y + "a\r\n" + y + "a\rb\r\n",
       {{2, y + "a\rb"}}},
      {"trailing control bytes longer than a window are not in the text",
       {"x?", "", 0, J},
       "x" + std::string(200, '\t') + "\n" + "x" + std::string(200, '\t') + "z\n",
       {{2, "x" + std::string(200, '\t') + "z"}}},
      {"a long last line without a line feed",
       {"end", "", 0, W},
       "a\n" + y + " end",
       {{2, y + " end"}}},
      {"numbered after long lines", {"cat", "", 0, 0}, y + "\n" + y + "\ncat\n", {{3, "cat"}}},
  };
  for (const auto& c : cases) {
    std::string expected;
    if (!c.lines.empty()) expected = "add 1 <0>+ /d/f\n";
    int item = 1;
    std::string whole;
    for (const auto& [number, text] : c.lines) {
      expected += "add " + std::to_string(++item) + " <1> " + Item(number, text) + "\n";
      whole += std::to_string(number) + ":" + text + "\n";
    }
    if (!c.lines.empty())
      expected += "text 1 /d/f, " + std::to_string(c.lines.size()) + " ligne(s).\n";
    expected += "counts " + std::to_string(c.lines.size()) + " " +
                std::to_string(c.lines.empty() ? 0 : 1) + "\n";
    for (const int way : {0, 1, 2, 3, 4}) {
      const Found got = SearchBy(c.query, c.bytes, way, TextSearch::kMinBlockSize, 64);
      EXPECT_EQ(got.items, expected) << c.name << ", way " << way;
      EXPECT_EQ(got.lines, whole) << c.name << ", way " << way;
    }
  }
}

// A line longer than the window is never held whole: the block grows to the window and no more.
TEST(TextSearch, BlockStopsGrowingAtTheWindow) {
  RecordingSink sink;
  auto r = Request({"needle", "", 0, 0}, sink);
  TextSearch text;
  ASSERT_TRUE(text.prepare(r.get(), TextSearch::kMinBlockSize, 1000));
  TempDir dir;
  const int fd = ::open(dir.write("f", std::string(100000, 'x') + "needle\nneedle\n").c_str(),
                        O_RDONLY);
  ASSERT_TRUE(SearchTextFile(r.get(), fd, "/d/f", text));
  ::close(fd);
  EXPECT_EQ(r->matchCount, 2);
  EXPECT_EQ(text.blockSize(), 1000u);
}

// Memory that cannot be had: a block that cannot grow leaves the window as the block is, and no
// match is missed.
TEST(TextSearch, ABlockThatCannotGrowMissesNothing) {
  struct NoGrowth : BufferAllocator {
    char* allocate(size_t size) override {
      ++asked;
      return size > TextSearch::kMinBlockSize && size != kLongLineHead ? nullptr
                                                                        : new char[size];
    }
    int asked = 0;
  } allocator;
  const std::string bytes = "a\n" + std::string(5000, 'x') + " needle\nb needle\n";
  WholeLineSink sink(bytes);
  auto r = Request({"needle", "", 0, W}, sink);
  r->allocator = &allocator;
  TextSearch text;
  ASSERT_TRUE(text.prepare(r.get(), TextSearch::kMinBlockSize));
  TempDir dir;
  const int fd = ::open(dir.write("f", bytes).c_str(), O_RDONLY);
  ASSERT_TRUE(SearchTextFile(r.get(), fd, "/d/f", text));
  ::close(fd);
  EXPECT_GT(allocator.asked, 2);  // a larger block was asked for
  EXPECT_EQ(text.blockSize(), TextSearch::kMinBlockSize);
  EXPECT_EQ(sink.lines, "2:" + std::string(5000, 'x') + " needle\n3:b needle\n");
}

// A long line of a pipe is kept for the sink only when it reads long lines: the rest of it
// cannot be read again from the pipe.
TEST(TextSearch, ALongLineOfAPipeIsKeptOnlyForASinkThatReadsIt) {
  struct HeadOnly : WholeLineSink {
    using WholeLineSink::WholeLineSink;
    bool readsLongLines() const override { return false; }
  };
  const std::string bytes = std::string(10000, 'x') + " needle\n";
  HeadOnly sink(bytes);
  auto r = Request({"needle", "", 0, 0}, sink);
  TextSearch text;
  ASSERT_TRUE(text.prepare(r.get(), TextSearch::kMinBlockSize, 1024));
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  std::thread writer([&] {
    EXPECT_EQ(::write(pipe[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(pipe[1]);
  });
  EXPECT_TRUE(SearchTextFile(r.get(), pipe[0], "(standard input)", text));
  writer.join();
  ::close(pipe[0]);
  EXPECT_EQ(r->matchCount, 1);
  EXPECT_EQ(sink.lines, "1:<unreadable>\n");
  EXPECT_NE(sink.text().find("read failed (standard input): "), std::string::npos) << sink.text();
}

// Lines that come through a pipe are searched as they come, not once a block is full.
TEST(TextSearch, LinesOfAPipeAsTheyCome) {
  struct FirstLine : SearchSink {
    bool lineMatched(int32_t, std::string_view) override {
      if (!seen.exchange(true)) found.set_value();
      return true;
    }
    std::atomic<bool> seen{false};
    std::promise<void> found;
  } sink;
  SearchState state;
  state.query.word1 = "needle";
  state.sink = &sink;
  PrepareMatching(&state);
  TextSearch text;
  ASSERT_TRUE(text.prepare(&state));
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  std::future<void> found = sink.found.get_future();
  bool inTime = false;
  std::thread writer([&] {
    EXPECT_EQ(::write(pipe[1], "a needle\nmore", 14), 14);
    // The pipe stays open until the line has been found, or for 10 s.
    inTime = found.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    ::close(pipe[1]);
  });
  EXPECT_TRUE(SearchTextFile(&state, pipe[0], "(standard input)", text));
  writer.join();
  ::close(pipe[0]);
  EXPECT_TRUE(inTime);
  EXPECT_EQ(state.matchCount, 1);
}

}  // namespace
}  // namespace lyr::search
