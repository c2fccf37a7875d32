// The text core: word characters and the line splitter.
#include "lyrkit/text_core.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace lyr::kit {
namespace {

TEST(IsWordChar, EveryByte) {
  const std::string word = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
  for (int c = 0; c < 256; ++c) {
    const bool expected = c != 0 && word.find(static_cast<char>(c)) != std::string::npos;
    EXPECT_EQ(IsWordChar(static_cast<unsigned char>(c)), expected) << c;
  }
}

// The lengths of the lines of `text`, split by LineLength.
std::vector<size_t> Split(const std::string& text) {
  std::vector<size_t> lengths;
  for (size_t at = 0; at < text.size();) {
    const size_t n = LineLength(text.data() + at, text.size() - at);
    if (n == 0 || n > text.size() - at) {
      ADD_FAILURE() << "no progress at " << at;
      break;
    }
    lengths.push_back(n);
    at += n;
  }
  return lengths;
}

// The same split, byte by byte, written without the code under test.
std::vector<size_t> ReferenceSplit(const std::string& text) {
  std::vector<size_t> lengths;
  size_t current = 0;
  for (char c : text) {
    ++current;
    if (c == '\n' || current == 1023) {
      lengths.push_back(current);
      current = 0;
    }
  }
  if (current > 0) lengths.push_back(current);
  return lengths;
}

TEST(LineLength, LinesAroundTheLimit) {
  const struct {
    size_t body;    // bytes before the line end
    bool lineFeed;  // whether a line feed follows them
    std::vector<size_t> lines;
  } cases[] = {
      {0, true, {1}},
      {0, false, {}},
      {1022, true, {1023}},
      {1022, false, {1022}},
      {1023, true, {1023, 1}},
      {1023, false, {1023}},
      {1024, true, {1023, 2}},
      {1024, false, {1023, 1}},
      {2046, true, {1023, 1023, 1}},
      {2047, true, {1023, 1023, 2}},
      {2047, false, {1023, 1023, 1}},
  };
  for (const auto& c : cases) {
    const std::string text = std::string(c.body, 'x') + (c.lineFeed ? "\n" : "");
    EXPECT_EQ(Split(text), c.lines) << c.body << (c.lineFeed ? " with" : " without") << " LF";
    // Followed by another line: the split goes on as the byte-by-byte reference does.
    const std::string two = text + "y\n";
    EXPECT_EQ(Split(two), ReferenceSplit(two)) << c.body << " then a line";
  }
}

TEST(CompleteLineLength, ZeroWhileTheLineMayGoOn) {
  const struct {
    std::string data;
    size_t complete;
  } cases[] = {
      {"", 0},
      {"abc", 0},  // more bytes may follow
      {"abc\n", 4},
      {"\nabc", 1},
      {"a\rb\r\n", 5},                // a CR stays in its line
      {std::string("a\0b\n", 4), 4},  // as does a NUL
      {std::string(1022, 'x'), 0},
      {std::string(1023, 'x'), 1023},  // full: ends here whatever follows
      {std::string(5000, 'x'), 1023},
      {std::string(1022, 'x') + "\n", 1023},
      {std::string(1023, 'x') + "\n", 1023},  // the line feed is the next line's
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompleteLineLength(c.data.data(), c.data.size()), c.complete) << c.data.size();
    EXPECT_EQ(LineLength(c.data.data(), c.data.size()),
              c.complete != 0 ? c.complete : c.data.size())
        << c.data.size();
  }
}

TEST(LineLength, AsTheReferenceOnRandomTexts) {
  std::mt19937 random(1023);
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int lines = static_cast<int>(random() % 8);
    for (int i = 0; i < lines; ++i) {
      // Lengths near the limit and its multiples come up often.
      const size_t body =
          random() % 2 ? random() % 40 : 1023 * (1 + random() % 2) + random() % 5 - 2;
      text += std::string(body, static_cast<char>('a' + i));
      if (random() % 4) text += random() % 2 ? "\n" : "\r\n";
    }
    ASSERT_EQ(Split(text), ReferenceSplit(text)) << "round " << round;
  }
}

}  // namespace
}  // namespace lyr::kit
