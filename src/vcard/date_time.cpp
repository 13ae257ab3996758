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
// Serial day of 1970-01-01, where the system clock counts from.
const std::int64_t kDaysTo1970 = xls::SerialDayFromCivil(1970, 1, 1);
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

double NowUtc() {
  const std::int64_t t = static_cast<std::int64_t>(std::time(nullptr));
  const std::int64_t days = (t >= 0 ? t : t - 86399) / 86400;
  const std::int64_t secs = t - days * 86400;
  return static_cast<double>(days + kDaysTo1970) + static_cast<double>(secs) / 86400.0;
}

double EncodeDateTime(int year, int month, int day, int hour, int minute, int second) {
  const std::int64_t days = xls::SerialDayFromCivil(year, month, day);
  const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
  // Before the epoch the day count and the time of day are kept apart by the sign, as
  // DecodeDateTime reads them.
  return days < 0 ? static_cast<double>(days) - time : static_cast<double>(days) + time;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace vcard
