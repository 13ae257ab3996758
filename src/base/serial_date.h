// Serial dates: days counted from 30 December 1899 (day 0) on the proleptic Gregorian
// calendar, as workbooks store them and contacts keep their dates.
#pragma once

#include <cstdint>

namespace xls {

struct TCivilDate {
  int Year = 1899, Month = 12, Day = 30;
};

TCivilDate CivilFromSerialDay(std::int64_t Days);
std::int64_t SerialDayFromCivil(int Year, int Month, int Day);

}  // namespace xls
