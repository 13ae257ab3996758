// Text conversions shared by every layer: UTF-16 and UTF-8, one rule for bad input.
// A lone surrogate, a malformed or truncated UTF-8 sequence, an overlong form or a code
// point outside Unicode each become U+FFFD; a malformed sequence costs one byte, so the
// bytes after it are read again as the start of the next character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace xls {

std::string ToUtf8(std::u16string_view s);
std::u16string Utf8ToUtf16(std::string_view s);
// Appends the code point as UTF-8; a surrogate or a value past U+10FFFF becomes U+FFFD.
void AppendUtf8(std::string& out, char32_t c);
// The code point at pos, which moves past it.
char32_t NextCodePoint(std::string_view s, std::size_t& pos);

// True when the bytes are well-formed UTF-8: no overlong form, surrogate or code point
// past U+10FFFF, no sequence cut short.
bool IsValidUtf8(std::string_view bytes);

// s without the blanks and control characters (bytes up to the space) at either end.
std::string_view Trim(std::string_view s);

}  // namespace xls
