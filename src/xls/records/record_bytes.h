// Helpers for record bodies beside the checked reader: clamped and counted fields and
// the 8-bit text of the workbook stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/byte_cursor.h"
#include "base/excel_exception.h"
#include "base/messages.h"
#include "base/text.h"

namespace xls {

// Clamps a value into [lo, hi] and returns it as a 16-bit field value.
inline std::uint16_t ClampU16(std::int64_t v, std::int64_t lo, std::int64_t hi) {
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  return static_cast<std::uint16_t>(v);
}

// Adds delta to the 8- or 16-bit entry count stored at pos; a count that would leave
// its range is refused before anything is written.
void IncCountU8(std::uint8_t* data, std::size_t size, std::size_t pos, int delta);
void IncCountU16(std::uint8_t* data, std::size_t size, std::size_t pos, int delta);

// 8-bit text: character codes 0-255 map one to one to UTF-16 code units.
std::string WideToShort(std::u16string_view s);  // characters above 255 become '?'
std::u16string ShortToWide(std::string_view s);
bool IsWide(std::u16string_view s);  // any character above 255

}  // namespace xls
