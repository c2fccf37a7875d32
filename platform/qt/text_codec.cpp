// Bytes to and from QString.
#include "platform/qt/text_codec.h"

namespace lyr::qt {

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 marks the five undefined ones (they map to U+0080 + n).
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The lead byte gives the number of continuation bytes and the top bits of cp; each continuation
// byte then adds six bits. E2 82 AC: cp goes 0x02, 0x82, 0x20AC, which passes the range check for
// two extra bytes. An empty text is valid.
bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra;
    char32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // Keeps the reads below inside s: a text that ends in mid-sequence, such as E2 82 alone (0 + 2
    // >= 2), is invalid.
    if (i + static_cast<size_t>(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not valid.
    if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
      return false;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

}  // namespace

// Plain ASCII and empty input count as UTF-8, so characters added later are encoded as UTF-8 if
// the caller passes the returned encoding to EncodeText.
DecodedText DecodeBytes(std::string_view bytes) {
  const TextEncoding e = IsValidUtf8(bytes) ? TextEncoding::kUtf8 : TextEncoding::kCp1252;
  return {DecodeAs(bytes, e), e};
}

QString DecodeAs(std::string_view bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::kUtf8)
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    char16_t u = b;
    // Byte 0x80 becomes U+20AC; 0x81 has a 0 in the table and stays U+0081.
    if (b >= 0x80 && b < 0xA0) u = kHigh[b - 0x80] ? kHigh[b - 0x80] : b;
    text.append(QChar(u));
  }
  return text;
}

std::string EncodeText(const QString& text, TextEncoding encoding) {
  if (encoding == TextEncoding::kUtf8) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
  }
  std::string out;
  out.reserve(static_cast<size_t>(text.size()));
  // This walks UTF-16 units, so a character above U+FFFF, held as two surrogates, gives two '?'.
  for (QChar qc : text) {
    const char16_t u = qc.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      out.push_back(static_cast<char>(u));
      continue;
    }
    char byte = '?';
    // U+0081 returns to byte 0x81, but U+0080 stays '?' because byte 0x80 stands for U+20AC.
    if (u >= 0x80 && u < 0xA0 && !kHigh[u - 0x80]) byte = static_cast<char>(u);
    for (int k = 0; k < 32; ++k)
      if (kHigh[k] && kHigh[k] == u) byte = static_cast<char>(0x80 + k);
    out.push_back(byte);
  }
  return out;
}

}  // namespace lyr::qt
