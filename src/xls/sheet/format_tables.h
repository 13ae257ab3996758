// Fixed tables of the cell formats: the built-in number formats, the two date formats
// built from the locale, the default colour palette and the colour index conversions.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "xls/render/format_settings.h"

namespace xls {

// Number of entries of the default palette (BIFF colour indexes 8 to 63).
inline constexpr int kPaletteSize = 56;

// Colours as 0x00BBGGRR (red in the low byte), position p is BIFF colour index p + 8.
const std::array<std::uint32_t, kPaletteSize>& DefaultPalette();

// The number format text of a format id that has no FORMAT record: the built-in text
// for ids 0-49 (ids 14 and 22 built from the locale), empty for every other id.
std::string BuiltInFormat(int formatId, const TFormatSettings& locale);

// The short date format (id 14) and date-time format (id 22) built from the locale's
// short date pattern and separators; the fixed fallback when the pattern has no
// day, month or year letter.
std::string LocaleDateFormat(const TFormatSettings& locale, bool withTime);

// Colour conversions into 1-based palette positions.
inline std::int32_t FontColorToPosition(std::uint16_t v) { return std::int32_t(v) - 7; }
inline std::int32_t BorderColorToPosition(std::uint32_t v7) {
  const std::int32_t p = std::int32_t(v7 & 0x7F) - 7;
  return p < 1 ? 1 : p;
}
inline std::int32_t FillColorToPosition(std::uint32_t v7) { return std::int32_t(v7 & 0x7F) - 7; }

}  // namespace xls
