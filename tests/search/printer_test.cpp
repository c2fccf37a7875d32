// The printer's item texts: exactly the texts a results tree and lyrgrep show.
#include "search/printer.h"

#include <gtest/gtest.h>

#include <string>

namespace lyr::search {
namespace {

// Compares the texts that ItemTexts makes for files, matching lines and offsets with exact
// strings, covering padding, cutting to the buffer size and the display of zero bytes. One object
// serves many calls in turn, and each text is compared or copied before the next is made.
TEST(ItemTexts, FileLineAndOffsetTexts) {
  ItemTexts t;
  EXPECT_EQ(ItemTexts::file("/d/a, b.c"), "/d/a, b.c");
  EXPECT_EQ(t.fileEnd("/d/a, b.c", 2, MatchUnit::kLines), "/d/a, b.c, 2 ligne(s).");
  EXPECT_EQ(t.fileEnd("/d/b.bin", 12, MatchUnit::kOccurrences), "/d/b.bin, 12 occurence(s).");
  // The number is padded to four columns, a minus sign included, and longer numbers widen the
  // text.
  const std::pair<int32_t, const char*> lines[] = {
      {7, "ligne    7: int x;"},
      {12345, "ligne 12345: int x;"},
      {70000, "ligne 70000: int x;"},
      {0, "ligne    0: int x;"},
      {999, "ligne  999: int x;"},
      {1000, "ligne 1000: int x;"},
      {2147483647, "ligne 2147483647: int x;"},
      {-5, "ligne   -5: int x;"},
  };
  for (const auto& [number, text] : lines) EXPECT_EQ(t.line(number, "int x;"), text);
  EXPECT_EQ(t.line(1, ""), "ligne    1: ");
  EXPECT_EQ(t.line(3, std::string("a\t\xe9\xff", 4)), "ligne    3: a\t\xe9\xff");
  // Upper-case hex padded to six columns; the last value needs more than 32 bits.
  const std::pair<uint64_t, const char*> offsets[] = {
      {0, "offset :     0h"},
      {0x1a, "offset :    1Ah"},
      {0xabcdef, "offset :ABCDEFh"},
      {0x123456789ull, "offset :123456789h"},
  };
  for (const auto& [offset, text] : offsets) EXPECT_EQ(t.offset(offset), text);
}

TEST(ItemTexts, LongTextsAreCutToTheirBuffers) {
  ItemTexts t;
  const std::string line = std::string(t.line(5, std::string(2000, 'x')));
  EXPECT_EQ(line.size(), ItemTexts::kLineItemSize - 1);
  // The 12 characters of the label survive, and the cut falls on the line's own text.
  EXPECT_EQ(line.substr(0, 13), "ligne    5: x");
  const std::string path(2000, 'p');
  EXPECT_EQ(t.fileEnd(path, 1, MatchUnit::kLines).size(), ItemTexts::kFileItemSize - 1);
}

TEST(ItemTexts, ZeroBytesShownAsCaretAt) {
  using namespace std::string_literals;
  ItemTexts t;
  const std::pair<std::string, std::string> cases[] = {
      {"a\0b"s, "ligne    1: a^@b"},
      {"\0\0"s, "ligne    1: ^@^@"},
      {"\0"s, "ligne    1: ^@"},
      {"x\0\xff\0"s, "ligne    1: x^@\xff^@"},
  };
  for (const auto& [line, text] : cases) EXPECT_EQ(t.line(1, line), text);
  // Cut at the buffer's end, never inside a ^@: 1,093 bytes of the line fit after the label.
  const size_t room = ItemTexts::kLineItemSize - 1 - 12;
  // One byte is left after the x's, but ^@ needs two, so the text ends there.
  EXPECT_EQ(t.line(1, std::string(room - 1, 'x') + "\0y"s),
            "ligne    1: " + std::string(room - 1, 'x'));
  // Here ^@ fills the last two bytes exactly, and only the y is lost.
  EXPECT_EQ(t.line(1, std::string(room - 2, 'x') + "\0y"s),
            "ligne    1: " + std::string(room - 2, 'x') + "^@");
  // 1,093 is odd: 546 pairs take 1,092 bytes and the last one stays unused.
  EXPECT_EQ(t.line(1, std::string(2000, '\0')).size(), ItemTexts::kLineItemSize - 1 - 1);
}

}  // namespace
}  // namespace lyr::search
