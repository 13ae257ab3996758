// Bytes of a vCard file or value to UTF-8 text. vCard files come in UTF-8, in UTF-16
// and in legacy code pages named by CHARSET parameters; the model holds UTF-8 only.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

#include "base/text.h"

namespace vcard {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(std::string_view bytes);

// Appends a code point as UTF-8 (a surrogate or a value past U+10FFFF as U+FFFD).
using xls::AppendUtf8;

// The bytes as UTF-8 when they already are; otherwise malformed sequences become
// U+FFFD, so the result is always well-formed.
std::string SanitizeUtf8(std::string_view bytes);

// UTF-16 code units (little- or big-endian bytes) to UTF-8; unpaired surrogates and a
// trailing odd byte become U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool big_endian);

// Converts bytes in a named character set to UTF-8. UTF-8, Windows-1252, ISO-8859-1
// and US-ASCII are converted here; other names go through the system's iconv, and a
// name it does not know is read as Windows-1252. Keeps one converter open between
// calls, as a file tends to name the same character set on every line.
class TCharsetDecoder {
 public:
  TCharsetDecoder() = default;
  TCharsetDecoder(const TCharsetDecoder&) = delete;
  TCharsetDecoder& operator=(const TCharsetDecoder&) = delete;
  ~TCharsetDecoder();

  std::string Decode(std::string_view bytes, std::string_view charset);

 private:
  bool ConvertWithIconv(std::string_view bytes, std::string_view charset, std::string& out);

  std::string open_name_;
  iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

// Windows-1252 bytes to UTF-8 (the five bytes the code page leaves undefined keep
// their C1 code points, as Windows does).
std::string Windows1252ToUtf8(std::string_view bytes);

}  // namespace vcard
