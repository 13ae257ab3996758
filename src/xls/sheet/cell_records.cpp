#include "xls/sheet/cell_records.h"

#include "xls/sheet/strings.h"

namespace xls {

TFormulaRecord::TFormulaRecord(std::uint16_t aId, std::vector<std::uint8_t> aData)
    : TCellRecord(aId, std::move(aData)) {
  // Ask for a recalculation when the workbook is opened again.
  if (Data.size() >= 16) SetU16(14, static_cast<std::uint16_t>(GetU16(14) | 0x0002));
}

std::unique_ptr<TBaseRecord> TFormulaRecord::DoCopyTo() const {
  auto copy = std::make_unique<TFormulaRecord>(Id, Data);
  CopyContinuesTo(*copy);
  if (FArrayRecord)
    copy->FArrayRecord.reset(static_cast<TArrayRecord*>(FArrayRecord->DoCopyTo().release()));
  if (FTableRecord)
    copy->FTableRecord.reset(static_cast<TTableRecord*>(FTableRecord->DoCopyTo().release()));
  return copy;
}

void TFormulaRecord::SaveToStream(TStream& Workbook) const {
  TCellRecord::SaveToStream(Workbook);
  if (FArrayRecord) FArrayRecord->SaveToStream(Workbook);
  if (FTableRecord) FTableRecord->SaveToStream(Workbook);
}

std::int64_t TFormulaRecord::TotalSize() const {
  return TCellRecord::TotalSize() + (FArrayRecord ? FArrayRecord->TotalSize() : 0) +
         (FTableRecord ? FTableRecord->TotalSize() : 0);
}

std::u16string TStringRecord::Value() const {
  if (Data.empty()) return {};
  const TBaseRecord* r = this;
  std::int64_t pos = 0;
  return TExcelString(2, r, pos).GetValue();
}

}  // namespace xls
