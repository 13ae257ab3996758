/*
 * Converts serial days to and from Gregorian dates by counting in 400-year eras that begin on 1
 * March, so each leap day is the last day of its counting year.
 */
#include "base/serial_date.h"

namespace xls {

namespace {
// Day 0 counted from 1 March of year 0, where the 400-year eras of the calendar begin.
constexpr std::int64_t kDay0FromMarch0 = 693899;
}  // namespace

TCivilDate CivilFromSerialDay(std::int64_t Days) {
  const std::int64_t z = Days + kDay0FromMarch0;
  // Floor division, so a negative z falls in era -1.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  TCivilDate d;
  d.Day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  d.Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // Day 0: z 693899, era 4, doe 109511, yoe 299, doy 304, mp 9, giving 30 December 1899.
  d.Year = static_cast<int>(yoe + era * 400 + (d.Month <= 2 ? 1 : 0));
  return d;
}

std::int64_t SerialDayFromCivil(int Year, int Month, int Day) {
  const std::int64_t y = Year - (Month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (Month + (Month > 2 ? -3 : 9)) + 2) / 5 + Day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - kDay0FromMarch0;
}

}  // namespace xls
