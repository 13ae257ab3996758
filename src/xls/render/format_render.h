// Number format rendering: a cell value and its number format string (UTF-8) become the
// text a spreadsheet user sees, with flags telling whether dates or times were shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "xls/render/format_settings.h"
#include "xls/render/format_value.h"

namespace xls {

// Days added to a serial date of a workbook that counts from 1904.
inline constexpr int kDates1904Offset = 1462;
// Shown when no section of the format applies to a number, and for negative dates.
inline constexpr std::string_view kOverflowText = "###################";
// Shown when a serial date lies outside the calendar.
inline constexpr std::string_view kDateFailureText = "##";

// Per-section condition of a format such as "[<=9999999]###-####;(###) ###-####".
struct TResultCondition {
  bool SupressNeg = false;      // section chosen by its condition: drop the minus sign
  bool SupressNegComp = false;  // next section chosen because this one failed: drop it
  bool Complement = false;      // the condition does not hold for the value
  bool Assigned = false;        // the section carries a condition
};

// Renders Value with Format. Color is the cell's colour (red in the low byte); a colour
// tag of the chosen section replaces it. Settings may be null: the user's locale is used.
std::string FormatCellValue(const TVarValue& Value, std::string_view Format, bool Dates1904, std::uint32_t& Color,
                            const TFormatSettings* Settings = nullptr);

// The same for a value handed over: a text shown as it is moves into the result.
std::string FormatCellValue(TVarValue&& Value, std::string_view Format, bool Dates1904, std::uint32_t& Color,
                            const TFormatSettings* Settings = nullptr);

// The same written over Out's content: a caller rendering cell after cell into one
// string allocates only for a text longer than any before.
void FormatCellValue(std::string& Out, const TVarValue& Value, std::string_view Format, bool Dates1904,
                     std::uint32_t& Color, const TFormatSettings* Settings = nullptr);

// The same with the date/time flags of the rendering.
std::string FormatCellValue(const TVarValue& Value, std::string_view Format, bool Dates1904, std::uint32_t& Color,
                            const TFormatSettings* Settings, bool& HasDate, bool& HasTime);

// Whether Format shows a date or a time, judged on the section a positive 10 selects.
bool IsDateTimeFormat(std::string_view Format, bool& HasDate, bool& HasTime,
                      const TFormatSettings* Settings = nullptr);

}  // namespace xls
