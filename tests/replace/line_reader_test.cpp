// The replace engine's lines: physical lines of any length, from a text and from a file.
#include "replace/line_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "replace/replace_request.h"
#include "replace/support/replace_fixture.h"

namespace lyr::replace {
namespace {

using namespace std::string_literals;
using testing::TempDir;
using testing::WriteFile;

// Drains the reader to its end. Each view is copied into a string of its own, because next() is
// free to reuse the bytes behind it for the following line.
std::vector<std::string> Lines(LineReader& reader) {
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.next(line)) lines.emplace_back(line);
  return lines;
}

// Lines are expected with their break still on them. The line end is "\r\n" when the first line
// ends so, and "\n" otherwise, even for an empty input or a text without any break.
struct ReaderCase {
  const char* name;
  std::string input;
  std::vector<std::string> lines;
  const char* lineEnd;
};

std::vector<ReaderCase> Cases() {
  // Read in blocks of 4096 bytes, this line of 300001 bytes has to be put together from more than
  // 73 reads.
  const std::string longLine = std::string(300000, 'x') + "\n";
  return {
      {"empty", "", {}, "\n"},
      {"a last line without a break", "a\nb", {"a\n", "b"}, "\n"},
      {"empty lines", "\n\n", {"\n", "\n"}, "\n"},
      {"zero bytes are bytes of the line", "a\0b\n\0\n"s, {"a\0b\n"s, "\0\n"s}, "\n"},
      {"carriage returns alone end no line", "a\rb\rc", {"a\rb\rc"}, "\n"},
      {"CR LF", "a\r\nb\r\n", {"a\r\n", "b\r\n"}, "\r\n"},
      {"a long line is one line", "a\n" + longLine + "b", {"a\n", longLine, "b"}, "\n"},
      {"a long first CR LF line",
       std::string(200000, 'y') + "\r\nz\n",
       {std::string(200000, 'y') + "\r\n", "z\n"},
       "\r\n"},
  };
}

TEST(LineReader, TextAndFileGiveTheSameLines) {
  for (const auto& c : Cases()) {
    LineReader text(c.input);
    EXPECT_EQ(Lines(text), c.lines) << c.name;
    EXPECT_EQ(text.lineEnd(), c.lineEnd) << c.name;

    TempDir dir;
    WriteFile(dir / "f", c.input);
    const int fd = ::open((dir / "f").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    WorkBuffer area;
    LineReader file(fd, area, 4096);
    // Asking early must not use up input, since the whole list of lines is still expected next.
    // For the 200000-byte first line the answer lies far beyond the first block of 4096.
    EXPECT_EQ(file.lineEnd(), c.lineEnd) << c.name;  // before the first line
    EXPECT_EQ(Lines(file), c.lines) << c.name;
    EXPECT_EQ(file.lineEnd(), c.lineEnd) << c.name;
    EXPECT_FALSE(file.failed()) << c.name;
    ::close(fd);
  }
}

// The area holds the current line and a block: it grows with the longest line, not the file.
TEST(LineReader, TheAreaGrowsWithTheLongestLineOnly) {
  TempDir dir;
  std::string shortLines;
  while (shortLines.size() < 4 * kReadBufferSize) shortLines += "a short line of text\n";
  const std::string longLine(1000000, 'l');
  // Each input is paired with the largest area allowed. Short lines must fit in one read buffer
  // though the text is four times that size; the long line may take twice its length plus a block,
  // which leaves room for growth by doubling.
  for (const auto& [input, most] : {std::pair{shortLines, kReadBufferSize},
                                    std::pair{shortLines + longLine + "\n" + shortLines,
                                              2 * (longLine.size() + kReadBufferSize)}}) {
    WriteFile(dir / "f", input);
    const int fd = ::open((dir / "f").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    WorkBuffer area;
    LineReader reader(fd, area, kReadBufferSize);
    size_t bytes = 0;
    std::string_view line;
    while (reader.next(line)) bytes += line.size();
    ::close(fd);
    // Breaks count as part of their lines, so the sum equals the input size exactly when no byte
    // is lost or handed out twice.
    EXPECT_EQ(bytes, input.size());
    EXPECT_LE(area.size(), most) << input.size();
  }
}

TEST(LineReader, AReadErrorIsTold) {
  WorkBuffer area;
  // No open file has descriptor -1, so the first read fails with EBADF. next() then returns false
  // just as it does at the end of the input; failed() is what tells the two apart.
  LineReader reader(-1, area, 4096);
  std::string_view line;
  EXPECT_FALSE(reader.next(line));
  EXPECT_TRUE(reader.failed());
  EXPECT_EQ(reader.error(), std::error_code(EBADF, std::generic_category()));
}

}  // namespace
}  // namespace lyr::replace
