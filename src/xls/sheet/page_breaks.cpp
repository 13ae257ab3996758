/*
 * Reads manual page breaks out of record bodies and adds single breaks to the sorted lists. Entry
 * reads the three 16-bit words of entry i at offset 2+6*i, and each BreakData maps them onto the
 * break position and its span.
 */
#include "xls/sheet/page_breaks.h"

#include <algorithm>

namespace xls {

std::size_t TPageBreakRecordBase::Count() const {
  if (Data.size() < 2) return 0;
  // A 14-byte body that claims 5 breaks gives min(5, (14-2)/6) = 2.
  return std::min<std::size_t>(GetU16(0), (Data.size() - 2) / 6);
}

void TPageBreakRecordBase::Entry(std::size_t i, std::uint16_t& a, std::uint16_t& b, std::uint16_t& c) const {
  if (i >= Count()) Fail(kErrReadingRecord);
  a = GetU16(2 + 6 * i);
  b = GetU16(4 + 6 * i);
  c = GetU16(6 + 6 * i);
}

THBreakData THPageBreakRecord::BreakData(std::size_t i) const {
  THBreakData d;
  Entry(i, d.Row, d.Col1, d.Col2);
  return d;
}

TVBreakData TVPageBreakRecord::BreakData(std::size_t i) const {
  TVBreakData d;
  Entry(i, d.Col, d.Row1, d.Row2);
  return d;
}

void THPageBreakList::AddBreak(int aRow) {
  // This is checked before Find, so a list that holds more than 1025 breaks fails even for a row
  // it already has.
  if (FList.size() > 1025) Fail(kErrTooManyPageBreaks);
  std::size_t at = 0;
  if (!Find(aRow, at))
    FList.insert(FList.begin() + std::ptrdiff_t(at), THPageBreak{{std::uint16_t(aRow), 0, 255}});
}

void TVPageBreakList::AddBreak(int aCol) {
  if (FList.size() > 1025) Fail(kErrTooManyPageBreaks);
  std::size_t at = 0;
  if (!Find(aCol, at))
    FList.insert(FList.begin() + std::ptrdiff_t(at), TVPageBreak{{std::uint16_t(aCol), 0, 65535}});
}

}  // namespace xls
