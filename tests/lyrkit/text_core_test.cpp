// The text core: word characters.
#include "lyrkit/text_core.h"

#include <gtest/gtest.h>

#include <string>

namespace lyr::kit {
namespace {

// Checks all 256 byte values against a written-out set: letters, digits and the underscore count,
// while NUL and bytes above 127 do not.
TEST(IsWordChar, EveryByte) {
  const std::string word = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
  for (int c = 0; c < 256; ++c) {
    const bool expected = c != 0 && word.find(static_cast<char>(c)) != std::string::npos;
    EXPECT_EQ(IsWordChar(static_cast<unsigned char>(c)), expected) << c;
  }
}

}  // namespace
}  // namespace lyr::kit
