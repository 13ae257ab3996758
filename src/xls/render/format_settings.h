// Locale settings used to render numbers and dates, and to build the two
// locale-dependent built-in date formats of the format table. Tests always pass an
// explicit set; the program uses the user's system locale, read once per run.
#pragma once

#include <array>
#include <string>

namespace xls {

struct TFormatSettings {
  std::string DecimalSeparator = ".";   // UTF-8; usually one character
  std::string ThousandSeparator = ",";  // may be empty or a multi-byte character
  std::string DateSeparator = "/";
  std::string TimeSeparator = ":";
  std::string ShortDateFormat = "M/d/yyyy";   // date pattern codes of the date formatter
  std::string LongDateFormat = "dddd, MMMM d, yyyy";
  std::string ShortTimeFormat = "h:mm AMPM";
  std::string LongTimeFormat = "h:mm:ss AMPM";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  std::string ListSeparator = ",";
  std::array<std::string, 12> ShortMonthNames{};
  std::array<std::string, 12> LongMonthNames{};
  std::array<std::string, 7> ShortDayNames{};  // Sunday first
  std::array<std::string, 7> LongDayNames{};

  // The two explicit sets the tests and `xlsdump render --locale` use.
  static const TFormatSettings& English();
  static const TFormatSettings& French();
  // The user's locale (LC_NUMERIC / LC_TIME), read on first call and kept for the run.
  static const TFormatSettings& Default();
};

}  // namespace xls
