// ReadTextLine, and the lines of a block of bytes.
#include "search/text_line.h"
#include "search/vector_width.h"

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

// The lines of `bytes` as the search finds them in memory.
std::vector<std::string> LinesInMemory(const std::string& bytes) {
  std::vector<std::string> lines;
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  while (p < end) {
    const char* next = LineEnd(p, end);
    lines.emplace_back(p, LineTextLength(p, static_cast<size_t>(next - p)));
    p = next;
  }
  return lines;
}

// The same lines the plain way: split at every line feed, trailing bytes below 32 dropped.
std::vector<std::string> LinesBySplit(const std::string& bytes) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < bytes.size();) {
    size_t lf = bytes.find('\n', at);
    if (lf == std::string::npos) lf = bytes.size();
    std::string line = bytes.substr(at, lf - at);
    while (!line.empty() && static_cast<unsigned char>(line.back()) < 32) line.pop_back();
    lines.push_back(line);
    at = lf + 1;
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

TEST(Lines, EveryByteUpToTheLineFeed) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"abc \t\r\n", {"abc "}},
      {"\n", {""}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\0b\nc\n"s, {"a\0b"s, "c"}},  // a zero byte is a byte of its line
      {"\0\0\n"s, {""}},               // trailing zero bytes go with the line end
      {"x\ry\rz\r", {"x\ry\rz"}},      // carriage returns alone do not end lines
      {std::string(5000, 'L') + "\nnext", {std::string(5000, 'L'), "next"}},
      {"", {}},
      // More line feeds than a byte counts, as the vector scans count them lane by lane.
      {std::string(70000, '\n'), std::vector<std::string>(70000)},
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(LinesInMemory(bytes), expected);
    EXPECT_EQ(CountLines(bytes.data(), bytes.data() + bytes.size()), expected.size());
  }
}

// Random texts with every kind of awkward line, found in memory, split and counted.
TEST(Lines, SameLinesAsAPlainSplit) {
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
                                std::string(70000, 'O')};
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
      const size_t pick = random() % 100 < 90 ? random() % 8 : 8 + random() % 4;
      bytes += pieces[pick];
    }
    const auto expected = LinesBySplit(bytes);
    ASSERT_EQ(LinesInMemory(bytes), expected) << "round " << round;
    const char* begin = bytes.data();
    EXPECT_EQ(CountLines(begin, begin + bytes.size()), expected.size()) << "round " << round;
    AllowWideVectors(false);
    EXPECT_EQ(CountLines(begin, begin + bytes.size()), expected.size()) << "round " << round;
    AllowWideVectors(true);
    // The whole lines of any prefix are lines of the whole text, and what follows them holds no
    // line feed.
    const size_t prefix = bytes.empty() ? 0 : random() % bytes.size();
    const size_t whole = CompleteLinesSize(begin, prefix);
    EXPECT_EQ(bytes.substr(whole, prefix - whole).find('\n'), std::string::npos);
    EXPECT_EQ(CountLines(begin, begin + whole) + LinesBySplit(bytes.substr(whole)).size(),
              expected.size())
        << "round " << round;
  }
}

}  // namespace
}  // namespace lyr::search
