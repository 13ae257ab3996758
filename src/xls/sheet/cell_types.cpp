/*
 * Checks a minimum body size in each cell, run, column and merged-range record's constructor, so
 * the getters can read fixed offsets. MULRK and MULBLANK entries are rebuilt one at a time as
 * standalone RK and BLANK records with their own row, column and XF.
 */
#include "xls/sheet/cell_types.h"

#include <algorithm>

namespace xls {

TBlankRecord::TBlankRecord(std::uint16_t aId, std::vector<std::uint8_t> aData)
    : TCellRecord(aId, std::move(aData)) {
  RequireSize(6);
}

TNumberRecord::TNumberRecord(std::uint16_t aId, std::vector<std::uint8_t> aData)
    : TCellRecord(aId, std::move(aData)) {
  RequireSize(14);
}

TRKRecord::TRKRecord(std::uint16_t aId, std::vector<std::uint8_t> aData)
    : TCellRecord(aId, std::move(aData)) {
  RequireSize(10);
}

TBoolErrRecord::TBoolErrRecord(std::uint16_t aId, std::vector<std::uint8_t> aData)
    : TCellRecord(aId, std::move(aData)) {
  RequireSize(8);
}

TCellVariant TBoolErrRecord::GetValue() const {
  // Byte 6 holds the value and byte 7 says what it is: 0 makes byte 6 a Boolean, with any nonzero
  // byte true; anything else makes byte 6 an error code that is looked up as text.
  const std::uint8_t value = GetU8(6);
  if (GetU8(7) == 0) return value != 0;
  const char* text = ErrorCodeText(value);
  return std::string(text ? text : "#NULL!");
}

TMultipleValueRecord::TMultipleValueRecord(std::uint16_t aId, std::vector<std::uint8_t> aData)
    : TBaseRecord(aId, std::move(aData)) {
  RequireSize(4);
}

std::unique_ptr<TCellRecord> TMulRKRecord::ExtractOneRecord(int i) const {
  // Entry i starts at 4 + 6i and holds a 16-bit XF index and then a 32-bit RK value; for i = 2 the
  // XF is at 16, the RK at 18..21, and the cell goes to column GetFirstColumn() + 2.
  const std::size_t at = 4 + 6 * std::size_t(i);
  auto data = TCellRecord::CreateFromData(10, GetRow(), static_cast<std::uint16_t>(GetFirstColumn() + i),
                                          GetU16(at));
  // The RK value goes to offset 6 of the new 10-byte body, which is where TRKRecord::GetValue
  // reads it.
  xls::SetU32(data.data(), data.size(), 6, GetU32(at + 2));
  return std::make_unique<TRKRecord>(kIdRK, std::move(data));
}

std::unique_ptr<TCellRecord> TMulBlankRecord::ExtractOneRecord(int i) const {
  // An entry here is only a 16-bit XF index at 4 + 2i, so the new 6-byte BLANK body holds just the
  // row, the column and that XF.
  auto data = TCellRecord::CreateFromData(6, GetRow(), static_cast<std::uint16_t>(GetFirstColumn() + i),
                                          GetU16(4 + 2 * std::size_t(i)));
  return std::make_unique<TBlankRecord>(kIdBlank, std::move(data));
}

TColInfoRecord::TColInfoRecord(std::uint16_t aId, std::vector<std::uint8_t> aData)
    : TBaseRecord(aId, std::move(aData)) {
  // The reserved field is not read; some writers store only one byte of it.
  RequireSize(10);
}

TColInfoDat TColInfoRecord::D() const {
  // Only 10 bytes are required, so Reserved is read as 0 when the body stops there.
  return {GetU16(0), GetU16(2), GetU16(4), GetU16(6), GetU16(8), Data.size() >= 12 ? GetU16(10) : std::uint16_t(0)};
}

TCellMergingRecord::TCellMergingRecord(std::uint16_t aId, std::vector<std::uint8_t> aData)
    : TBaseRecord(aId, std::move(aData)) {
  RequireSize(2);
}

std::vector<TXlsCellRange> TCellMergingRecord::Ranges() const {
  TByteCursor c = Cursor();
  const std::uint16_t n = c.U16();
  std::vector<TXlsCellRange> out;
  // The reservation is capped by what the remaining bytes can hold at 8 per range, so a large
  // count in a short record cannot reserve much memory.
  out.reserve(std::min<std::size_t>(n, c.Left() / 8));
  for (std::uint16_t i = 0; i < n; ++i) {
    TXlsCellRange r;
    r.Top = c.U16();
    r.Bottom = c.U16();
    r.Left = c.U16();
    r.Right = c.U16();
    out.push_back(r);
  }
  return out;
}

}  // namespace xls
