// Bytes to QString and back: UTF-8 when valid, else Windows-1252; an unedited text comes back
// byte for byte, an edited one keeps the bytes around the edit.
#include <gtest/gtest.h>

#include "platform/qt/text_codec.h"

namespace lyr::qt {
namespace {

TEST(TextCodec, RoundTripsEveryByteString) {
  const std::string cases[] = {
      "",
      "plain ascii",
      "caf\xc3\xa9 \xe2\x82\xac",              // valid UTF-8
      "caf\xe9 \x80",                          // Windows-1252: é and the euro sign
      std::string("\x81\x8d\x8f\x90\x9d", 5),  // the bytes Windows-1252 leaves undefined
      "\xc3\x28 broken",                       // invalid UTF-8
      "\xe0\x80\xaf",                          // an overlong form
      "\xed\xa0\x80",                          // a surrogate
      std::string("nul\0byte", 8),
  };
  for (const std::string& bytes : cases) {
    const DecodedText d = DecodeBytes(bytes);
    EXPECT_EQ(EncodeText(d.text, d.encoding), bytes) << ::testing::PrintToString(bytes);
  }
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const DecodedText d = DecodeBytes(all);
  EXPECT_EQ(d.encoding, TextEncoding::kCp1252);
  EXPECT_EQ(EncodeText(d.text, d.encoding), all);
}

TEST(TextCodec, DecodesAsTheUserReadsIt) {
  EXPECT_EQ(DecodeBytes("caf\xe9").text, QString::fromUtf8("caf\xc3\xa9"));
  EXPECT_EQ(DecodeBytes("\x80").text, QString(QChar(0x20AC)));
  EXPECT_EQ(DecodeBytes("caf\xc3\xa9").text, QString::fromUtf8("caf\xc3\xa9"));
}

TEST(TextCodec, AnEditKeepsTheOtherBytes) {
  DecodedText d = DecodeBytes("r\xe9sum\xe9 \x81");
  d.text.insert(0, "new ");
  EXPECT_EQ(EncodeText(d.text, d.encoding), "new r\xe9sum\xe9 \x81");
  // A character Windows-1252 cannot hold becomes '?'.
  d.text.append(QChar(0x3B1));
  EXPECT_EQ(EncodeText(d.text, d.encoding), "new r\xe9sum\xe9 \x81?");
  DecodedText u = DecodeBytes("\xce\xb1");
  u.text.append(QChar(0x3B2));
  EXPECT_EQ(EncodeText(u.text, u.encoding), "\xce\xb1\xce\xb2");
}

}  // namespace
}  // namespace lyr::qt
