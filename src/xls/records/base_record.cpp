/*
 * Holds one record as its id, its body and a singly linked chain of CONTINUE records, each owning
 * the next. Saving writes the body and then each continuation, each with its own 4-byte header,
 * and the size methods count a header per piece. TSubListRecord writes a whole list at its
 * position and counts 0 itself. Row and column records shift their positions with clamping.
 * ReadContinuedMem and ReadContinuedStr read across the chain; they carry Record and Pos by
 * reference, so a caller can resume where the last read stopped.
 */
#include "xls/records/base_record.h"

#include <algorithm>

#include "xls/records/record_list.h"

namespace xls {

TBaseRecord::TBaseRecord(std::uint16_t aId, std::vector<std::uint8_t> aData)
    : Id(aId), Data(std::move(aData)) {
  // A body is at most 65535 bytes: the header holds its size in 16 bits.
  if (Data.size() > 0xFFFF) Fail(kErrReadingRecord);
}

TBaseRecord::~TBaseRecord() {
  // Unlink the chain iteratively so that a very long chain cannot exhaust the stack.
  std::unique_ptr<TContinueRecord> next = std::move(Continue);
  while (next) next = std::move(next->Continue);
}

bool IsCompanionId(std::uint16_t aId) {
  return aId == kIdString || aId == kIdArray || aId == kIdTable || aId == kIdScreenTip;
}

std::unique_ptr<TBaseRecord> TBaseRecord::DoCopyTo(TRecordMaker aMaker) const {
  // Only Id and Data pass through the maker, so anything a subclass holds outside the body is
  // rebuilt from the body or lost.
  auto copy = aMaker(Id, Data);
  CopyContinuesTo(*copy);
  return copy;
}

void TBaseRecord::RequireSize(std::size_t aMinimum) const {
  if (Data.size() < aMinimum) Fail(kErrRecordInvalid, {Id});
}

void TBaseRecord::CopyContinuesTo(TBaseRecord& aCopy) const {
  // tail always points at the last link of the copy, so the continuations keep their order.
  TBaseRecord* tail = &aCopy;
  for (const TContinueRecord* c = Continue.get(); c; c = c->Continue.get()) {
    tail->Continue = std::make_unique<TContinueRecord>(c->Id, c->Data);
    tail = tail->Continue.get();
  }
}

void TBaseRecord::SaveToStream(TStream& Workbook) const {
  SaveDataToStream(Workbook, Data);
  for (const TContinueRecord* c = Continue.get(); c; c = c->Continue.get()) c->SaveDataToStream(Workbook, c->Data);
}

void TBaseRecord::SaveDataToStream(TStream& Workbook, const std::vector<std::uint8_t>& aData) const {
  // Id and size are written low byte first. For example, the BOF id with a 20-byte body gives 09
  // 08 14 00. The size fits 16 bits because the constructor refuses longer bodies.
  const std::uint8_t header[4] = {static_cast<std::uint8_t>(Id), static_cast<std::uint8_t>(Id >> 8),
                                  static_cast<std::uint8_t>(aData.size()),
                                  static_cast<std::uint8_t>(aData.size() >> 8)};
  Workbook.Write(header, 4);
  if (!aData.empty()) Workbook.Write(aData.data(), aData.size());
}

std::int64_t TBaseRecord::TotalSize() const {
  // A 10-byte body with one 6-byte continuation gives 4 + 10 + 4 + 6 = 24.
  std::int64_t total = 4 + static_cast<std::int64_t>(Data.size());
  for (const TContinueRecord* c = Continue.get(); c; c = c->Continue.get())
    total += 4 + static_cast<std::int64_t>(c->Data.size());
  return total;
}

std::int64_t TBaseRecord::TotalSizeNoHeaders() const {
  // The same record gives 10 + 6 = 16 here.
  std::int64_t total = static_cast<std::int64_t>(Data.size());
  for (const TContinueRecord* c = Continue.get(); c; c = c->Continue.get())
    total += static_cast<std::int64_t>(c->Data.size());
  return total;
}

void TBaseRecord::AddContinue(std::unique_ptr<TContinueRecord> aContinue) {
  // A record holds only one direct continuation; a second call fails instead of replacing the
  // first.
  if (Continue) Fail(kErrSecondContinue);
  Continue = std::move(aContinue);
}

std::unique_ptr<TBaseRecord> TBaseRecord::CopyTo(const TBaseRecord* aRecord, TRecordMaker aMaker) {
  return aRecord ? aRecord->DoCopyTo(aMaker) : nullptr;
}

TCompanion TBaseRecord::AcceptCompanion(std::uint16_t) const { return TCompanion::Refuse; }

// Only reached for a record that answered Attach without taking the companion: the
// companion is dropped, as for one of an unexpected class.
void TBaseRecord::AttachCompanion(std::unique_ptr<TBaseRecord>) {}

std::unique_ptr<TSubListRecord> TSubListRecord::CreateAndAssign(const TBaseRecordList* aSubList) {
  // The constructor is private, so std::make_unique cannot reach it, and new is used here inside
  // the class.
  std::unique_ptr<TSubListRecord> r(new TSubListRecord());
  r->FSubList = aSubList;
  return r;
}

std::unique_ptr<TBaseRecord> TSubListRecord::DoCopyTo(TRecordMaker) const {
  // A copy would point at the same unowned list as the source, so copying a placeholder fails.
  Fail(kErrSublistCopy);
}

void TSubListRecord::SaveToStream(TStream& Workbook) const {
  // The list counts its own size, so this placeholder reports 0 and writes nothing when FSubList
  // is null.
  if (FSubList) FSubList->SaveToStream(Workbook);
}

TBaseRowColRecord::TBaseRowColRecord(std::uint16_t aId, std::vector<std::uint8_t> aData)
    : TBaseRecord(aId, std::move(aData)) {
  // Row and column sit at offsets 0 and 2, so every such record needs 4 bytes.
  RequireSize(4);
}

void TBaseRowColRecord::ArrangeInsertRowsAndCols(int aRowPos, int aRowCount, int aColPos, int aColCount,
                                                 const TSheetInfo*) {
  // Cells at or after the insertion point move by the inserted count.
  if (aRowCount != 0 && GetRow() >= aRowPos) SetRow(ClampU16(std::int64_t{GetRow()} + aRowCount, 0, 0xFFFF));
  if (aColCount != 0 && GetColumn() >= aColPos)
    SetColumn(ClampU16(std::int64_t{GetColumn()} + aColCount, 0, 0xFF));
}

void TBaseRowColRecord::ArrangeCopyRowsAndCols(int RowOffset, int ColOffset) {
  // Offsets apply to every record; row 0 with offset -1 clamps to 0.
  SetRow(ClampU16(std::int64_t{GetRow()} + RowOffset, 0, 0xFFFF));
  SetColumn(ClampU16(std::int64_t{GetColumn()} + ColOffset, 0, 0xFF));
}

std::int64_t TBaseRowColRecord::FixTotalSize(bool) { return TotalSize(); }

std::vector<std::uint8_t> TCellRecord::CreateFromData(std::uint16_t aDataSize, std::uint16_t aRow,
                                                      std::uint16_t aCol, std::uint16_t aXF) {
  // Row, column and XF always fit, whatever size the caller asks for.
  std::vector<std::uint8_t> data(std::max<std::uint16_t>(aDataSize, 6), 0);
  xls::SetU16(data.data(), data.size(), 0, aRow);
  xls::SetU16(data.data(), data.size(), 2, aCol);
  xls::SetU16(data.data(), data.size(), 4, aXF);
  return data;
}

// By default a cell never joins the next one. SaveFirstMul writes the whole record and the mid and
// last parts write nothing, matching TotalSizeFirst, TotalSizeMid and TotalSizeLast.
bool TCellRecord::CanJoinNext(const TCellRecord*, int) const { return false; }
void TCellRecord::SaveFirstMul(TStream& Workbook, std::uint16_t) const { SaveToStream(Workbook); }
void TCellRecord::SaveMidMul(TStream&) const {}
void TCellRecord::SaveLastMul(TStream&) const {}

TRowRecord::TRowRecord(std::uint16_t aId, std::vector<std::uint8_t> aData)
    : TBaseRowColRecord(aId, std::move(aData)) {
  // Bodies shorter than 10 bytes are left as they are.
  if (Data.size() >= 10) SetU16(8, 0);
}

void ReadContinuedMem(const TBaseRecord*& Record, std::int64_t& Pos, std::size_t Count, std::uint8_t* Dest) {
  // Iterative form of "read what is here, then the rest from the continuation".
  while (true) {
    std::int64_t avail = static_cast<std::int64_t>(Record->Data.size()) - Pos;
    if (avail < 0 || Pos < 0) Fail(kErrReadingRecord);
    // Only when bytes are still wanted does reading move on to the next continuation, starting at
    // its first byte. A Count of 0 at the end of a record returns without moving.
    if (avail == 0 && Count > 0) {
      if (!Record->Continue) Fail(kErrReadingRecord);
      Record = Record->Continue.get();
      Pos = 0;
      avail = static_cast<std::int64_t>(Record->Data.size());
    }
    // Record 10 bytes long, Pos 8, Count 5: 2 bytes come from here, then 3 from the continuation,
    // which ends with Pos 3.
    const std::size_t n = std::min<std::size_t>(Count, static_cast<std::size_t>(avail));
    // A null Dest only advances Record and Pos.
    if (Dest && n > 0) {
      std::copy_n(Record->Data.data() + Pos, n, Dest);
      Dest += n;
    }
    Pos += static_cast<std::int64_t>(n);
    Count -= n;
    if (Count == 0) return;
  }
}

void ReadContinuedStr(const TBaseRecord*& Record, std::int64_t& Pos, std::string& ShortText,
                      std::uint16_t CharCount, std::uint16_t& CharsRead, std::uint8_t& OptionByte,
                      std::uint8_t& WideState, std::u16string& WideText) {
  while (CharsRead < CharCount) {
    std::int64_t avail = static_cast<std::int64_t>(Record->Data.size()) - Pos;
    if (avail < 0 || Pos < 0) Fail(kErrReadingRecord);
    if (avail == 0) {
      if (!Record->Continue) Fail(kErrReadingRecord);
      Record = Record->Continue.get();
      if (Record->Data.empty()) Fail(kErrReadingRecord);
      // A continuation inside a string opens with the option byte for the rest of the string, so
      // its characters start at byte 1.
      Pos = 1;
      OptionByte = Record->Data[0];
      // Once the text has gone wide it stays wide; later 8-bit pieces are widened one character at
      // a time below.
      if ((OptionByte & 1) && !(WideState & 1)) {
        WideText = ShortToWide(ShortText);
        ShortText.clear();
        WideState |= 1;
      }
      avail = static_cast<std::int64_t>(Record->Data.size()) - 1;
    }
    const bool fileWide = OptionByte & 1;
    // This also covers the first piece, where the option byte already read may say the text is
    // wide.
    if (fileWide && !(WideState & 1)) {
      WideText = ShortToWide(ShortText);
      ShortText.clear();
      WideState |= 1;
    }
    const std::size_t charSize = fileWide ? 2 : 1;
    const std::size_t left = CharCount - CharsRead;
    // Only whole characters are taken: a 16-bit character cut in half by the end of a
    // record is damage, not a character. A continuation that ends right after its
    // option byte holds no characters; the next one goes on.
    const std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(avail) / charSize);
    // avail is 0 only after a continuation that holds just its option byte, and the loop moves on
    // to the next one.
    if (n == 0 && avail == 0) continue;
    if (n == 0) Fail(kErrReadingRecord);
    const std::uint8_t* p = Record->Data.data() + Pos;
    if (fileWide) {
      AppendUtf16LE(WideText, p, n);
    } else if (WideState & 1) {
      for (std::size_t i = 0; i < n; ++i) WideText += static_cast<char16_t>(p[i]);
    } else {
      ShortText.append(reinterpret_cast<const char*>(p), n);
    }
    // Pos moves by bytes: 3 wide characters advance it by 6.
    Pos += static_cast<std::int64_t>(n * charSize);
    CharsRead = static_cast<std::uint16_t>(CharsRead + n);
  }
}

}  // namespace xls
