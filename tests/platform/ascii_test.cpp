// ASCII folding, the wrapping decimal parse, and the message box values every layer shares.
#include "platform/ascii.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <random>
#include <string>

#include "platform/message_codes.h"

namespace lyr::platform {
namespace {

// What lower-casing must give, written without the code under test.
unsigned char ReferenceLower(unsigned char c) {
  static const char kUpper[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static const char kLower[] = "abcdefghijklmnopqrstuvwxyz";
  for (int i = 0; i < 26; ++i)
    if (c == static_cast<unsigned char>(kUpper[i])) return static_cast<unsigned char>(kLower[i]);
  return c;
}

TEST(AsciiLower, EveryByteAsTheReference) {
  for (int c = 0; c < 256; ++c) {
    const auto u = static_cast<unsigned char>(c);
    EXPECT_EQ(AsciiLower(u), ReferenceLower(u)) << c;
    EXPECT_EQ(static_cast<unsigned char>(AsciiLower(static_cast<char>(u))), ReferenceLower(u)) << c;
  }
}

TEST(AsciiLower, CopyAndInPlaceChangeOnlyLetters) {
  std::string all;
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  std::string expected = all;
  for (char& c : expected) c = static_cast<char>(ReferenceLower(static_cast<unsigned char>(c)));

  std::string copy(all.size(), '\0');
  AsciiLowerCopy(all, copy.data());
  EXPECT_EQ(copy, expected);

  std::string inPlace = all;
  AsciiLowerCopy(inPlace, inPlace.data());
  EXPECT_EQ(inPlace, expected);

  std::string terminated = all;  // bytes 1..255: the NUL after them ends the text
  AsciiLowerInPlace(terminated.data());
  EXPECT_EQ(terminated, expected);

  // A NUL inside is a byte like any other for the counted copy, the end for the in-place form.
  std::string withNul("AB\0CD", 5);
  AsciiLowerCopy(withNul, withNul.data());
  EXPECT_EQ(withNul, std::string("ab\0cd", 5));
  char cString[] = "AB\0CD";
  AsciiLowerInPlace(cString);
  EXPECT_EQ(std::string(cString, 5), std::string("ab\0CD", 5));
}

TEST(AsciiEqualFolded, EveryPairOfBytes) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const std::string x(1, static_cast<char>(a)), y(1, static_cast<char>(b));
      const bool expected = ReferenceLower(static_cast<unsigned char>(a)) ==
                            ReferenceLower(static_cast<unsigned char>(b));
      ASSERT_EQ(AsciiEqualFolded(x, y), expected) << a << " " << b;
    }
  }
}

TEST(AsciiEqualFolded, Texts) {
  const struct {
    const char* a;
    const char* b;
    bool equal;
  } cases[] = {
      {"", "", true},
      {"General Options", "GENERAL options", true},
      {"abc", "abcd", false},
      {"abc", "ab", false},
      {"\xC9t\xE9", "\xE9T\xE9", false},  // bytes above 127 are not letters
      {"[x]", "[X]", true},
      {"@", "`", false},  // the bytes before 'A' and before 'a'
      {"[", "{", false},  // the bytes after 'Z' and after 'z'
  };
  for (const auto& c : cases) EXPECT_EQ(AsciiEqualFolded(c.a, c.b), c.equal) << c.a << " " << c.b;
}

TEST(ParseWrappingInt, Table) {
  const struct {
    const char* text;
    int32_t spaceTab;  // with LeadingBlanks::kSpaceTab
    int32_t cSpace;    // with LeadingBlanks::kCSpace
  } cases[] = {
      {"", 0, 0},
      {"0", 0, 0},
      {"42", 42, 42},
      {"  -7", -7, -7},
      {"\t+5", 5, 5},
      {"-", 0, 0},
      {"+", 0, 0},
      {"--5", 0, 0},
      {"- 5", 0, 0},
      {"12abc", 12, 12},
      {"1 2", 1, 1},
      {"abc", 0, 0},
      {"2147483647", INT32_MAX, INT32_MAX},
      {"-2147483648", INT32_MIN, INT32_MIN},
      {"2147483648", INT32_MIN, INT32_MIN},   // wraps
      {"4294967295", -1, -1},                 // any unsigned 32-bit value keeps its bits
      {"4294967296", 0, 0},                   // 2^32
      {"-2147483649", INT32_MAX, INT32_MAX},  // wraps the other way
      {"99999999999", 1215752191, 1215752191},
      {"-4294967295", 1, 1},
      {"000000000000000000000017", 17, 17},
      {"\n5", 0, 5},  // the other blanks of the C library: only kCSpace skips them
      {"\v5", 0, 5},
      {"\f5", 0, 5},
      {"\r5", 0, 5},
      {" \r\n\t 9", 0, 9},
      {"\x85"
       "5",
       0, 0},  // no byte above 127 is a blank
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseWrappingInt(c.text, LeadingBlanks::kSpaceTab), c.spaceTab) << c.text;
    EXPECT_EQ(ParseWrappingInt(c.text, LeadingBlanks::kCSpace), c.cSpace) << c.text;
  }
}

TEST(ParseWrappingInt, CountedTextEndsWhereItsSizeSays) {
  const std::string_view digits = "12345";
  EXPECT_EQ(ParseWrappingInt(digits.substr(0, 3), LeadingBlanks::kSpaceTab), 123);
  EXPECT_EQ(ParseWrappingInt(std::string_view("7\0"
                                              "8",
                                              3),
                             LeadingBlanks::kCSpace),
            7);
}

TEST(ParseWrappingInt, AsAtoiWhereAtoiIsDefined) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int32_t> value(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<int> blanks(0, 3);
  const char kBlanks[] = " \t\n\v\f\r";
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    for (int b = blanks(random); b > 0; --b) text.push_back(kBlanks[random() % 6]);
    text += std::to_string(value(random));
    if (round % 3 == 0) text += "x1";
    ASSERT_EQ(ParseWrappingInt(text, LeadingBlanks::kCSpace), std::atoi(text.c_str())) << text;
  }
}

// The values are those of the native platform's constants: numbers that tests and the adapters
// compare with, so they may not move.
TEST(MessageCodes, NativeValues) {
  const std::pair<uint32_t, uint32_t> styles[] = {
      {kMbOk, 0x0},
      {kMbOkCancel, 0x1},
      {kMbAbortRetryIgnore, 0x2},
      {kMbYesNoCancel, 0x3},
      {kMbYesNo, 0x4},
      {kMbRetryCancel, 0x5},
      {kMbButtons, 0xF},
      {kMbIconError, 0x10},
      {kMbIconQuestion, 0x20},
      {kMbIconWarning, 0x30},
      {kMbIconInformation, 0x40},
      {kMbIcons, 0xF0},
  };
  for (const auto& [got, expected] : styles) EXPECT_EQ(got, expected);
  const std::pair<int, int> answers[] = {{kIdOk, 1},    {kIdCancel, 2}, {kIdAbort, 3},
                                         {kIdRetry, 4}, {kIdIgnore, 5}, {kIdYes, 6},
                                         {kIdNo, 7}};
  for (const auto& [got, expected] : answers) EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace lyr::platform
