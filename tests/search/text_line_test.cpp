// ReadTextLine, and the same lines found in memory by records.
#include "search/text_line.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace lyr::search {
namespace {

using namespace std::string_literals;

// Every line ReadTextLine (size 1024) gives for `bytes`.
std::vector<std::string> LinesByStream(const std::string& bytes) {
  std::vector<std::string> lines;
  std::FILE* file = ::fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  if (bytes.empty() || !file) return lines;
  char buffer[1024];
  while (ReadTextLine(buffer, sizeof buffer, file)) lines.emplace_back(buffer);
  std::fclose(file);
  return lines;
}

std::vector<std::string> LinesByRecords(const std::string& bytes) {
  std::vector<std::string> lines;
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  while (p < end) {
    const char* next = RecordEnd(p, end);
    lines.emplace_back(p, RecordTextLength(p, static_cast<size_t>(next - p)));
    p = next;
  }
  return lines;
}

TEST(ReadTextLine, StripsTrailingControlBytesOnly) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"abc \t\r\n", {"abc "}},     {"\n", {""}},
      {"a\n\nb", {"a", "", "b"}},   {"x\r\ny\r\n", {"x", "y"}},
      {" \x01\x1f\n", {" "}},       {"tab\there\n", {"tab\there"}},
      {"a\0b\nc\n"s, {"a", "c"}},  // a NUL ends the line's text
      {"\xff\xfe\n", {"\xff\xfe"}}, {"", {}},
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(LinesByStream(bytes), expected);
}

TEST(ReadTextLine, LongLinesComeBackInParts) {
  const std::string line(1023 * 2 + 5, 'x');
  const auto lines = LinesByStream(line + "\nnext\n");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].size(), 1023u);
  EXPECT_EQ(lines[1].size(), 1023u);
  EXPECT_EQ(lines[2], "xxxxx");
  EXPECT_EQ(lines[3], "next");
}

// Random texts with every kind of awkward line, read both ways and counted.
TEST(Records, SameLinesAsReadTextLine) {
  std::mt19937 random(7);
  const std::string pieces[] = {"a",
                                "word ",
                                "\n",
                                "\r\n",
                                "\t",
                                std::string(1, '\0'),
                                "\xff",
                                "\x01",
                                std::string(1022, 'L'),
                                std::string(1023, 'M'),
                                std::string(1500, 'N'),
                                std::string(3000, 'O')};
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
      const size_t pick = random() % 100 < 90 ? random() % 8 : 8 + random() % 4;
      bytes += pieces[pick];
    }
    const auto expected = LinesByStream(bytes);
    ASSERT_EQ(LinesByRecords(bytes), expected) << "round " << round;
    const char* begin = bytes.data();
    EXPECT_EQ(CountRecords(begin, begin + bytes.size()), expected.size()) << "round " << round;
    // The complete records of any prefix are records of the whole text.
    const size_t prefix = bytes.empty() ? 0 : random() % bytes.size();
    const size_t whole = CompleteRecordsSize(begin, prefix);
    EXPECT_LE(prefix - whole, 1022u);
    EXPECT_EQ(CountRecords(begin, begin + whole) + LinesByRecords(bytes.substr(whole)).size(),
              expected.size())
        << "round " << round;
  }
}

}  // namespace
}  // namespace lyr::search
