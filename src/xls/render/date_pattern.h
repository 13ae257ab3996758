// The date pattern formatter: serial dates (days since 30 December 1899, the time of
// day as the fraction) shown through date/time codes and the locale's names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xls/render/format_settings.h"

namespace xls::render {

struct TDateTimeParts {
  int Year = 1899, Month = 12, Day = 30;
  int DayOfWeek = 6;  // 0 = Sunday
  int Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};

// Splits a serial date; fails outside the years 1 to 9999 and for values that are not
// numbers.
std::optional<TDateTimeParts> DecodeSerialDate(double Serial);

// Formats Serial with Pattern. TwelveHour puts every hour code on a 12-hour clock (the
// pattern's own AM/PM codes do so for the hour codes before them). Fails as
// DecodeSerialDate does.
std::optional<std::string> FormatDatePattern(std::string_view Pattern, double Serial, const TFormatSettings& Settings,
                                             bool TwelveHour = false);

}  // namespace xls::render
