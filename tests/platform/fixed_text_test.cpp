// Texts in fixed buffers: copied whole when they fit, cut to the buffer otherwise.
#include "platform/fixed_text.h"

#include <gtest/gtest.h>

#include <string>

namespace lyr::platform {
namespace {

TEST(CopyText, CutsToTheBuffer) {
  char small[4];
  EXPECT_TRUE(CopyText(small, sizeof small, "abc"));
  EXPECT_STREQ(small, "abc");
  EXPECT_FALSE(CopyText(small, sizeof small, "abcd"));
  EXPECT_STREQ(small, "abc");
  EXPECT_TRUE(CopyText(small, sizeof small, ""));
  EXPECT_STREQ(small, "");
  CopyText(small, sizeof small, "abc");
  EXPECT_TRUE(CopyText(small, sizeof small, std::string_view()));  // no bytes behind it at all
  EXPECT_STREQ(small, "");
  // Bytes are bytes: 255 and bytes above 127 are copied as they are.
  EXPECT_TRUE(CopyText(small, sizeof small, "\xff\xe9"));
  EXPECT_STREQ(small, "\xff\xe9");
  EXPECT_FALSE(CopyText(small, 0, "x"));
  EXPECT_STREQ(small, "\xff\xe9");  // nothing written into no room
}

}  // namespace
}  // namespace lyr::platform
