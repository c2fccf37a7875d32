// Binary search: offsets of word 1 in files and buffers, across block boundaries.
#include "search/binary_search.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "search/line_match.h"
#include "search/search_run.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace lyr::search {
namespace {

using namespace std::string_literals;
using lyr::testing::TempDir;
using testing::RecordingSink;

// Checks binary search by running it on known bytes and comparing the text a RecordingSink
// gathered. Request fills in the query and prepares it, SearchFile sends bytes through a temporary
// file and appends the two counts, and Offsets cuts that text down to the offsets. The buffer test
// takes SearchFile's result as its expected value, while the last test calls MatchBlock directly.
std::unique_ptr<SearchState> Request(const char* word, uint32_t flags, RecordingSink& sink) {
  auto r = std::make_unique<SearchState>();
  r->query.flags = flags | kBinary;
  r->query.word1 = word;
  // The state holds only a pointer, so the caller's sink must outlive it.
  r->sink = &sink;
  // Comes after the flags and the word are set, as the shift table is built from both.
  PrepareMatching(r.get());
  return r;
}

// The items of a binary search of `bytes` read from a file.
std::string SearchFile(const char* word, uint32_t flags, const std::string& bytes) {
  RecordingSink sink;
  auto r = Request(word, flags, sink);
  TempDir dir;
  const int fd = ::open(dir.write("f", bytes).c_str(), O_RDONLY);
  auto buffer = std::make_unique<char[]>(kBinaryBlockSize);
  // EXPECT lets the function go on to close the descriptor; ASSERT would not compile in a function
  // that returns a string.
  EXPECT_TRUE(SearchBinaryFile(r.get(), fd, "/p", buffer.get()));
  ::close(fd);
  return sink.items() + "counts " + std::to_string(r->matchCount) + " " +
         std::to_string(r->matchFileCount) + "\n";
}

std::string Offsets(const std::string& items) {
  std::string out;
  // The marker is 8 characters long; the padding after it is kept, so 10 comes out as "     Ah;".
  for (size_t at = items.find("offset :"); at != std::string::npos;
       at = items.find("offset :", at + 1))
    out += items.substr(at + 8, items.find('\n', at) - at - 8) + ";";
  return out;
}

TEST(SearchBinaryFile, TwoOccurrencesInAHundredBytes) {
  std::string bytes(100, '.');
  bytes.replace(10, 5, "word!");
  bytes.replace(50, 5, "word!");
  EXPECT_EQ(SearchFile("word!", 0, bytes),
            "add 1 <0>+ /p\n"
            "add 2 <1> offset :     Ah\n"
            "add 3 <1> offset :    32h\n"
            "text 1 /p, 2 occurence(s).\n"
            "counts 2 1\n");
}

TEST(SearchBinaryFile, OffsetsTable) {
  const std::string big(3 * kBinaryBlockSize, '-');
  auto at = [&](std::initializer_list<size_t> offsets) {
    std::string b = big;
    for (size_t o : offsets) b.replace(o, 5, "ABCDE");
    return b;
  };
  struct Case {
    const char* word;
    uint32_t flags;
    std::string bytes;
    const char* offsets;
  };
  // A block is 30720 bytes, so a word at 30718 (77FEh) has two bytes in the first block and three
  // in the second.
  const Case cases[] = {
      {"ABCDE", 0, at({30710}), "  77F6h;"},
      // Across the boundary of the first two blocks: found (blocks overlap by the word less one).
      {"ABCDE", 0, at({30718}), "  77FEh;"},
      {"ABCDE", 0, at({kBinaryBlockSize * 2 + 7}), "  F007h;"},
      {"ABCDE", 0, at({5, 2 * kBinaryBlockSize - 2}), "     5h;  EFFEh;"},
      {"word", 0, "word", "     0h;"},
      {"AB", 0, "ABAB", "     0h;     2h;"},
      {"aa", 0, "aaaaa", "     0h;     2h;"},  // occurrences never overlap
      {"abc", kIgnoreCase, "xxABC", "     2h;"},
      {"a?c", kJoker, "a\nc a\0c"s, "     0h;     4h;"},
      {"a*c", kJoker, "abc a*c", "     4h;"},  // a star is an ordinary byte here
      {"a\nb", 0, "a\nb", "     0h;"},
      {"zzz", 0, "nothing here", ""},
      {"", 0, "anything", ""},  // an empty word finds nothing
      {"long word", 0, "short", ""},
  };
  for (const Case& c : cases) {
    const std::string items = SearchFile(c.word, c.flags, c.bytes);
    EXPECT_EQ(Offsets(items), c.offsets) << "word " << c.word;
    // No offsets could still leave a file line behind, so the whole text is compared.
    if (!*c.offsets) {
      EXPECT_EQ(items, "counts 0 0\n");
    }
  }
}

// Blocks in memory of any size find what one file read finds.
TEST(SearchBinaryBuffer, SameAsTheFileWhateverTheBlockSize) {
  std::string bytes;
  // Some words arise only where pieces join: i = 2 gives "nee" and i = 3 "dle-", making "needle"
  // at offset 9.
  for (int i = 0; i < 5000; ++i) bytes += (i % 7 == 0) ? "needle" : (i % 3 ? "nee" : "dle-");
  const std::string expected = SearchFile("needle", 0, bytes);
  // 6 is the word's own length, the smallest block that can hold it whole.
  for (size_t block : {6, 7, 64, 1000, 30720}) {
    RecordingSink sink;
    auto r = Request("needle", 0, sink);
    ASSERT_TRUE(SearchBinaryBuffer(r.get(), bytes.data(), bytes.size(), "/p", block));
    EXPECT_EQ(sink.items() + "counts " + std::to_string(r->matchCount) + " " +
                  std::to_string(r->matchFileCount) + "\n",
              expected)
        << "block " << block;
  }
}

TEST(MatchBlock, CountedBytesWithNul) {
  RecordingSink sink;
  auto r = Request("b", 0, sink);
  // The s suffix keeps the bytes after the NUL; a plain literal would end at "a".
  const std::string data = "a\0b"s;
  EXPECT_EQ(MatchBlock(r.get(), data.data(), "b", r->shift1, r->query.flags, data.size()), 2);
  // With a length of 2 the search must stop before the b, though it lies next in memory.
  EXPECT_EQ(MatchBlock(r.get(), data.data(), "b", r->shift1, r->query.flags, 2), -1);
}

}  // namespace
}  // namespace lyr::search
