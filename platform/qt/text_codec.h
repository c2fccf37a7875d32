// Bytes to and from QString: UTF-8 when the bytes are valid UTF-8, else Windows-1252; a text
// goes back in the encoding it came in, so a round trip never changes a byte the user did not
// edit.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace lyr::qt {

enum class TextEncoding { kUtf8, kCp1252 };

struct DecodedText {
  QString text;
  TextEncoding encoding = TextEncoding::kUtf8;
};

// Valid UTF-8 decodes as UTF-8; anything else as Windows-1252, where the five bytes the code
// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same
// number, so they come back unchanged.
DecodedText DecodeBytes(std::string_view bytes);

// Decodes in the given encoding, valid or not.
QString DecodeAs(std::string_view bytes, TextEncoding encoding);

// Encodes in `encoding`; in Windows-1252 a character the code page cannot hold becomes '?'.
std::string EncodeText(const QString& text, TextEncoding encoding);

// A text from the program shown as it is decoded (for captions, labels, messages).
inline QString ToQString(std::string_view bytes) { return DecodeBytes(bytes).text; }

}  // namespace lyr::qt
