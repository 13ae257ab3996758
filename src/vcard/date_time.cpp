#include "vcard/date_time.h"

#include <cmath>
#include <cstdint>
#include <ctime>

#include "base/serial_date.h"

namespace vcard {
namespace {
constexpr double kMinDate = -693593.0;          // 0001-01-01
constexpr double kMaxDate = 2958465.99999999;   // 9999-12-31 23:59:59.999
constexpr std::int64_t kMsPerDay = 86400000;
}  // namespace

TDateTimeParts DecodeDateTime(double value) {
  if (!std::isfinite(value)) value = 0;
  if (value < kMinDate) value = kMinDate;
  if (value > kMaxDate) value = kMaxDate;
  // Negative values count whole days back from the epoch with a positive time of
  // day, as the day count and the fraction are kept apart in this representation.
  double whole = std::trunc(value);
  double frac = std::fabs(value - whole);
  std::int64_t ms = std::llround(frac * static_cast<double>(kMsPerDay));
  std::int64_t days = static_cast<std::int64_t>(whole);
  if (ms >= kMsPerDay) {
    ms -= kMsPerDay;
    days += value < 0 ? -1 : 1;
  }
  TDateTimeParts p;
  const xls::TCivilDate date = xls::CivilFromSerialDay(days);
  p.Year = date.Year, p.Month = date.Month, p.Day = date.Day;
  std::int64_t secs = ms / 1000;
  p.Hour = static_cast<int>(secs / 3600);
  p.Minute = static_cast<int>(secs / 60 % 60);
  p.Second = static_cast<int>(secs % 60);
  return p;
}

double Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  const std::int64_t days = xls::SerialDayFromCivil(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return static_cast<double>(days) + (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) / 86400.0;
}

}  // namespace vcard
