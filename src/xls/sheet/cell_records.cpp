/*
 * Decodes FORMULA records and keeps the ARRAY or TABLE record that follows one as part of it. The
 * constructor checks the size, decodes the cached result into FormulaValue and sets bit 0x0002 of
 * the option word at offset 14. An attached ARRAY or TABLE is owned by the formula, copied with
 * it, written right after it and counted in its size. A following STRING is answered with Follows
 * and is never attached. Shared formulas are gathered in a list that is sorted by Key only when it
 * is first searched. STRING records read their text through TExcelString and write and count
 * nothing themselves.
 */
#include "xls/sheet/cell_records.h"

#include <algorithm>

#include "base/downcast.h"
#include "xls/sheet/cell_types.h"
#include "xls/sheet/strings.h"

namespace xls {

TCellVariant TFormulaRecord::DecodeCachedResult(const TBaseRecord& r) {
  // When the word at offset 12 is not 0xFFFF, the result is the double read from offset 6.
  // Otherwise byte 6 picks the result type and byte 8 holds its value.
  if (r.GetU16(12) != 0xFFFF) return r.GetF64(6);
  switch (r.GetU8(6)) {
    case 0: return std::string();  // the text follows in a STRING record
    // Only a value byte of exactly 1 is true; any other value reads as false.
    case 1: return r.GetU8(8) == 1;
    case 2: {
      const char* text = ErrorCodeText(r.GetU8(8));
      if (text) return std::string(text);
      // An error code that ErrorCodeText does not know gives an empty variant.
      return {};
    }
    default: return {};
  }
}

TFormulaRecord::TFormulaRecord(std::uint16_t aId, std::vector<std::uint8_t> aData)
    : TCellRecord(aId, std::move(aData)) {
  RequireSize(22);
  FormulaValue = DecodeCachedResult(*this);
  // Ask for a recalculation when the workbook is opened again.
  SetU16(14, static_cast<std::uint16_t>(GetU16(14) | 0x0002));
}

std::vector<std::uint8_t> TFormulaRecord::Tokens() const {
  // The length word at offset 20 is read first, so the cursor then yields the n token bytes from
  // offset 22.
  TByteCursor c = Cursor(20);
  const std::uint16_t n = c.U16();
  const std::uint8_t* p = c.Bytes(n);
  return {p, p + n};
}

std::vector<std::uint8_t> TFormulaRecord::ExtraData() const {
  // The extra data starts right after the tokens. For example, a token length of 5 gives a start
  // of 27, and a start at or past the end gives nothing.
  const std::size_t start = 22 + std::size_t(GetU16(20));
  if (start >= Data.size()) return {};
  return {Data.begin() + std::ptrdiff_t(start), Data.end()};
}

std::unique_ptr<TBaseRecord> TFormulaRecord::DoCopyTo(TRecordMaker aMaker) const {
  // The new record runs the constructor again, which decodes the bytes afresh. Copying
  // FormulaValue afterwards keeps a text result that a STRING record filled in.
  auto copy = std::make_unique<TFormulaRecord>(Id, Data);
  copy->FormulaValue = FormulaValue;
  CopyContinuesTo(*copy);
  if (FArrayRecord)
    copy->FArrayRecord = TakeAs<TArrayRecord>(FArrayRecord->DoCopyTo(aMaker));
  if (FTableRecord)
    copy->FTableRecord = TakeAs<TTableRecord>(FTableRecord->DoCopyTo(aMaker));
  return copy;
}

TCompanion StringMayFollow(std::uint16_t aNextId) {
  return aNextId == kIdString ? TCompanion::Follows : TCompanion::Refuse;
}

TCompanion TFormulaRecord::AcceptCompanion(std::uint16_t aNextId) const {
  // ARRAY and TABLE are attached, STRING gets Follows, and every other id gets Refuse.
  if (aNextId == kIdArray || aNextId == kIdTable) return TCompanion::Attach;
  return StringMayFollow(aNextId);
}

void TFormulaRecord::AttachCompanion(std::unique_ptr<TBaseRecord> aCompanion) {
  // A second companion of the same kind replaces the first, because the setters move into the
  // owning pointer.
  if (auto table = TakeAs<TTableRecord>(aCompanion))
    SetTableRecord(std::move(table));
  else if (auto array = TakeAs<TArrayRecord>(aCompanion))
    SetArrayRecord(std::move(array));
}

void TFormulaRecord::SaveToStream(TStream& Workbook) const {
  // The companions are written in this order, ARRAY before TABLE, and TotalSize adds their sizes
  // the same way.
  TCellRecord::SaveToStream(Workbook);
  if (FArrayRecord) FArrayRecord->SaveToStream(Workbook);
  if (FTableRecord) FTableRecord->SaveToStream(Workbook);
}

std::int64_t TFormulaRecord::TotalSize() const {
  return TCellRecord::TotalSize() + (FArrayRecord ? FArrayRecord->TotalSize() : 0) +
         (FTableRecord ? FTableRecord->TotalSize() : 0);
}

TShrFmlaRecord::TShrFmlaRecord(std::uint16_t aId, std::vector<std::uint8_t> aData)
    : TBaseRecord(aId, std::move(aData)) {
  RequireSize(10);
}

void TShrFmlaRecordList::Add(std::unique_ptr<TShrFmlaRecord> aRecord) {
  FList.push_back(std::move(aRecord));
  Sorted = false;
}

const TShrFmlaRecord* TShrFmlaRecordList::Find(std::int32_t aKey) {
  if (!Sorted) {
    // The sort is stable, so of two records with one Key, the one added first is found.
    std::stable_sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) { return a->Key < b->Key; });
    Sorted = true;
  }
  // lower_bound gives the first record whose Key is not below aKey; anything but an exact match
  // returns nullptr.
  auto it = std::lower_bound(FList.begin(), FList.end(), aKey, [](const auto& r, std::int32_t k) { return r->Key < k; });
  return it != FList.end() && (*it)->Key == aKey ? it->get() : nullptr;
}

std::u16string TStringRecord::Value() const {
  // An empty body gives an empty text without reading any bytes.
  if (Data.empty()) return {};
  const TBaseRecord* r = this;
  std::int64_t pos = 0;
  return TExcelString(2, r, pos).GetValue();
}

}  // namespace xls
