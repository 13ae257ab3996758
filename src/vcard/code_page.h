// UTF-8 text to the Windows-1252 code page, used where a vCard line declares that
// code page. Written out as a table so the conversion does not depend on the C
// library's locale data.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vcard {

// The code point of a Windows-1252 byte; the five bytes the code page leaves
// undefined keep their C1 code points.
char32_t FromWindows1252(unsigned char byte);

// The Windows-1252 byte of a code point, or nothing when the code page lacks it.
std::optional<unsigned char> ToWindows1252(char32_t cp);

// The whole text in Windows-1252, or nothing when one character cannot be written.
std::optional<std::string> Utf8ToWindows1252(std::string_view text);

// The text in Windows-1252 with every character the code page lacks written as "?",
// as a Windows program saving text in the ANSI code page does.
std::string Utf8ToWindows1252Lossy(std::string_view text);

}  // namespace vcard
