/*
 * Stores a worksheet's ROW records and cells. TRowRecordList indexes ROW records by row number,
 * either as raw 16-byte bodies or as record objects that are made on first request. TCellList
 * keeps one list of 12-byte TCellEntry values per row. The common cells are decoded in place, and
 * other cells point into FRecords. Each row list is sorted by column lazily, on its first lookup.
 * TCells links the cell list to its row list, so the first cell added to a row can reserve room
 * from that row's ROW record. A shared-string cell takes a reference on its SST entry when stored
 * and releases it in Clear. Values are read through CellValue and ReadCell, and each in-place cell
 * is written back as a rebuilt record.
 */
#include "xls/sheet/cell_store.h"

#include <algorithm>
#include <cstring>

#include "xls/sheet/cell_types.h"
#include "xls/sheet/sst.h"

namespace xls {

// ---- rows ----

bool TRowRecordList::HasRow(int aRow) const {
  // A negative row or one past the vector has no record. A slot inside the vector can still be
  // empty, because growing the vector leaves gaps.
  if (aRow < 0 || std::size_t(aRow) >= FList.size()) return false;
  const TSlot& slot = FList[std::size_t(aRow)];
  return slot.Plain || slot.Record != nullptr;
}

TRowRecord* TRowRecordList::operator[](int aRow) const {
  if (!HasRow(aRow)) Fail(kErrMissingRow, {aRow});
  const TSlot& slot = FList[std::size_t(aRow)];
  // A plain slot gets its object on the first request, built from a copy of its 16 bytes. The
  // mutable Record makes this possible in a const method, and from then on Bytes reads the
  // object's data.
  if (!slot.Record) slot.Record = std::make_unique<TRowRecord>(kIdRow, std::vector<std::uint8_t>(slot.Body.begin(), slot.Body.end()));
  return slot.Record.get();
}

const std::uint8_t* TRowRecordList::Bytes(int aRow) const {
  if (!HasRow(aRow)) return nullptr;
  const TSlot& slot = FList[std::size_t(aRow)];
  return slot.Record ? slot.Record->Data.data() : slot.Body.data();
}

TRowRecordList::TSlot* TRowRecordList::FreeSlot(std::size_t aRow) {
  // Because a taken slot returns nullptr, the first record for a row wins. A later duplicate is
  // destroyed when its owner goes out of scope.
  if (aRow >= FList.size()) FList.resize(aRow + 1);
  TSlot& slot = FList[aRow];
  return slot.Plain || slot.Record ? nullptr : &slot;
}

void TRowRecordList::AddRecord(std::unique_ptr<TRowRecord> aRecord) {
  // The row accessors read up to offset 15; a shorter ROW record is refused here
  // rather than failing on some later lookup.
  aRecord->RequireSize(16);
  if (TSlot* slot = FreeSlot(aRecord->GetRow())) slot->Record = std::move(aRecord);
}

void TRowRecordList::AddPlain(const std::uint8_t* aBody) {
  // The row number is the body's first word; the caller must pass at least 16 bytes.
  TSlot* slot = FreeSlot(U16(aBody, 0));
  if (!slot) return;
  std::copy(aBody, aBody + 16, slot->Body.begin());
  // As the record object does on reading: bytes 8 and 9 are reserved and kept as 0.
  slot->Body[8] = slot->Body[9] = 0;
  slot->Plain = true;
}

void TRowRecordList::AddStandardRow(int aRow) {
  // Only the row word, height 255, byte 13 and the word 15 at offset 14 are set. The column span
  // words at 2 and 4 stay 0, so TCellList::Add reserves nothing for this row. Option byte 12 also
  // stays 0, so Format reports 15 through its default branch.
  std::vector<std::uint8_t> d(16, 0);
  xls::SetU16(d.data(), d.size(), 0, static_cast<std::uint16_t>(aRow));
  xls::SetU16(d.data(), d.size(), 6, 255);
  d[13] = 1;
  xls::SetU16(d.data(), d.size(), 14, 15);
  AddRecord(std::make_unique<TRowRecord>(kIdRow, std::move(d)));
}

// ---- columns ----

void TColInfoList::Add(std::unique_ptr<TColInfo> aItem) {
  FList.push_back(std::move(aItem));
  Sorted = false;
}

void TColInfoList::AddRecord(const TColInfoRecord& aRecord) {
  const TColInfoDat d = aRecord.D();
  // A sheet has 256 columns; files often close the last range with column 256, and a
  // damaged one could ask for 65,536 entries per record.
  const int last = std::min<int>(d.LastColumn, kMaxCol);
  for (int c = d.FirstColumn; c <= last; ++c)
    Add(std::make_unique<TColInfo>(TColInfo{static_cast<std::uint16_t>(c), d.Width, d.XF, d.Options}));
}

void TColInfoList::Sort() {
  // The sort is stable, so when columns repeat, Find returns the entry added first.
  std::stable_sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) { return a->Column < b->Column; });
  Sorted = true;
}

bool TColInfoList::Find(int aColumn, std::size_t& Index) {
  if (!Sorted) Sort();
  auto it = std::lower_bound(FList.begin(), FList.end(), aColumn,
                             [](const auto& c, int col) { return c->Column < col; });
  // When the column is missing, Index is where it would be inserted. For example, columns {2, 5}
  // searched for 3 give Index 1 and false.
  Index = static_cast<std::size_t>(it - FList.begin());
  return it != FList.end() && (*it)->Column == aColumn;
}

const TColInfo* TColInfoList::Get(int aColumn) {
  std::size_t i = 0;
  return Find(aColumn, i) ? FList[i].get() : nullptr;
}

// ---- cells ----

double TCellEntry::Number() const {
  // Hi supplies the upper 32 bits. memcpy turns the bit pattern into a double without breaking
  // aliasing rules.
  const std::uint64_t bits = std::uint64_t{Hi} << 32 | Lo;
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

void TCellRecordList::Add(const TCellEntry& aCell) {
  // Only a column smaller than the last one appended clears the flag. For example, columns 1, 3, 2
  // become unsorted at 2, while a repeated column keeps the flag set.
  if (!FCells.empty() && aCell.Col < FCells.back().Col) FSorted = false;
  FCells.push_back(aCell);
}

void TCellRecordList::Sort() const {
  std::stable_sort(FCells.begin(), FCells.end(), [](const TCellEntry& a, const TCellEntry& b) { return a.Col < b.Col; });
  FSorted = true;
}

bool TCellRecordList::Find(int aCol, std::size_t& Index) const {
  if (!FSorted) Sort();
  auto it = std::lower_bound(FCells.begin(), FCells.end(), aCol,
                             [](const TCellEntry& c, int col) { return c.Col < col; });
  Index = static_cast<std::size_t>(it - FCells.begin());
  return it != FCells.end() && it->Col == aCol;
}

namespace {

// These are the body sizes of the in-place kinds, without the 4-byte header. ckRecord gives 0,
// because such cells are written and counted through their record.
std::uint16_t PlainSize(TCellKind aKind) {
  switch (aKind) {
    case TCellKind::ckBlank: return 6;
    case TCellKind::ckNumber: return 14;
    case TCellKind::ckRK: return 10;
    case TCellKind::ckBoolErr: return 8;
    case TCellKind::ckLabelSST: return 10;
    case TCellKind::ckRecord: break;
  }
  return 0;
}

std::uint16_t PlainId(TCellKind aKind) {
  switch (aKind) {
    case TCellKind::ckBlank: return kIdBlank;
    case TCellKind::ckNumber: return kIdNumber;
    case TCellKind::ckRK: return kIdRK;
    case TCellKind::ckBoolErr: return kIdBoolErr;
    case TCellKind::ckLabelSST: return kIdLabelSST;
    case TCellKind::ckRecord: break;
  }
  return 0;
}

// Both helpers read little-endian values.
std::uint32_t U32At(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint16_t U16At(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

}  // namespace

void TCellList::Add(std::size_t aRow, const TCellEntry& aCell) {
  // Resizing gives every skipped row an empty list, which keeps the rule that each position below
  // Count holds a list.
  if (FList.size() <= aRow) FList.resize(aRow + 1);
  TCellRecordList& cells = FList[aRow];
  // The ROW record, which comes before the cells of its row, tells how many to expect.
  if (cells.Count() == 0 && FRowRecordList && FRowRecordList->HasRow(static_cast<int>(aRow))) {
    const std::uint8_t* row = FRowRecordList->Bytes(static_cast<int>(aRow));
    // The span is clamped to 256 columns. For example, first 0 and last 300 reserve 256 entries,
    // while last at or below first reserves nothing.
    const int first = TRowRecordList::U16(row, 2), last = std::min<int>(TRowRecordList::U16(row, 4), kMaxCol + 1);
    if (last > first) cells.Reserve(static_cast<std::size_t>(last - first));
  }
  cells.Add(aCell);
}

void TCellList::AddPlainCell(std::uint16_t aId, const std::uint8_t* aBody) {
  // The body holds the row at 0, the column at 2 and the XF at 4, with the value from 6 onward.
  const std::uint16_t col = U16At(aBody + 2);
  TCellEntry e;
  e.XF = U16At(aBody + 4);
  switch (aId) {
    case kIdBlank: e.Kind = TCellKind::ckBlank; break;
    case kIdNumber:
      e.Kind = TCellKind::ckNumber;
      // The double is split across Lo and Hi in the same way Number() joins it.
      e.Lo = U32At(aBody + 6);
      e.Hi = U32At(aBody + 10);
      break;
    case kIdRK:
      e.Kind = TCellKind::ckRK;
      e.Lo = U32At(aBody + 6);
      break;
    case kIdBoolErr:
      e.Kind = TCellKind::ckBoolErr;
      // The value byte goes into bits 0 to 7 and the error flag into bits 8 to 15, which is where
      // IsError looks.
      e.Lo = std::uint32_t{aBody[6]} | std::uint32_t{aBody[7]} << 8;
      break;
    case kIdLabelSST: {
      e.Kind = TCellKind::ckLabelSST;
      const std::uint32_t index = U32At(aBody + 6);
      // The index is checked before the table is indexed, and a bad one fails the whole load.
      if (!FSST || index >= FSST->Count()) Fail(kErrFileInvalid);
      // Hi keeps the index for writing back, and Lo keeps the entry that SSTEntry later passes to
      // the table.
      e.Hi = index;
      e.Lo = static_cast<std::uint32_t>((*FSST)[index]);
      // A cell past the last column is dropped, and holds no reference.
      if (col > kMaxCol) return;
      // A reference is taken only for a cell that will be stored, so each one is paired with the
      // release in Clear.
      FSST->AddRef((*FSST)[index]);
      break;
    }
    // Any other id stores nothing.
    default: return;
  }
  // A sheet has 256 columns; such cells are dropped so that every stored cell can be
  // read back.
  if (col > kMaxCol) return;
  e.Col = static_cast<std::uint8_t>(col);
  Add(U16At(aBody), e);
}

void TCellList::AddMultipleCells(std::uint16_t aId, const std::uint8_t* aBody, std::size_t aSize) {
  const std::size_t row = U16At(aBody);
  const std::uint16_t first = U16At(aBody + 2);
  const bool rk = aId == kIdMulRK;
  const std::size_t step = rk ? 6 : 2;
  TCellRecordList* cells = nullptr;
  // MULRK entries take 6 bytes each (XF, then the RK word) and MULBLANK entries 2 (XF only). An
  // entry is taken while its end lies before the body's end. For example, a MULRK body of 18 bytes
  // yields two entries, since 10 < 18 and 16 < 18 but 22 is not.
  for (std::size_t i = 0; step * i + (rk ? 10 : 6) < aSize; ++i) {
    // The column wraps as a 16-bit field would.
    const auto col = static_cast<std::uint16_t>(first + i);
    if (col > kMaxCol) continue;
    const std::uint8_t* p = aBody + 4 + step * i;
    TCellEntry e;
    e.Col = static_cast<std::uint8_t>(col);
    e.XF = U16At(p);
    // A MULBLANK entry keeps the default ckBlank kind with Lo 0.
    if (rk) {
      e.Kind = TCellKind::ckRK;
      e.Lo = U32At(p + 2);
    }
    // The row's list is reached only at the first in-range entry, so a record whose columns all
    // lie past 255 adds no row. These cells skip the ROW-based reserve in Add.
    if (!cells) {
      // The row exists once it holds a cell.
      if (FList.size() <= row) FList.resize(row + 1);
      cells = &FList[row];
      cells->Reserve((aSize - 6) / step);
    }
    cells->Add(e);
  }
}

bool TCellList::AddRecord(std::unique_ptr<TCellRecord> aRecord) {
  // A sheet has 256 columns; a damaged record can lie past the last one.
  if (aRecord->GetColumn() > kMaxCol) return false;
  TCellEntry e;
  e.Col = static_cast<std::uint8_t>(aRecord->GetColumn());
  e.Kind = TCellKind::ckRecord;
  // The XF is read only from a body of at least 6 bytes; a shorter record gets XF 0.
  e.XF = aRecord->Data.size() >= 6 ? aRecord->GetXF() : 0;
  // Lo is taken before push_back, so it equals the new record's position in FRecords.
  e.Lo = static_cast<std::uint32_t>(FRecords.size());
  const std::size_t row = aRecord->GetRow();
  FRecords.push_back(std::move(aRecord));
  Add(row, e);
  return true;
}

void TCellList::Clear() {
  // Each reference taken in AddPlainCell is released before the cells are dropped. The destructor
  // relies on this through Clear.
  if (FSST)
    for (const TCellRecordList& row : FList)
      for (const TCellEntry& e : row)
        if (e.Kind == TCellKind::ckLabelSST) FSST->Release(e.SSTEntry());
  FList.clear();
  FRecords.clear();
}

const TCellEntry* TCellList::Find(int Row, int Col) const {
  if (Row < 0 || std::size_t(Row) >= FList.size()) return nullptr;
  const TCellRecordList& cells = FList[std::size_t(Row)];
  std::size_t i = 0;
  return cells.Find(Col, i) ? &cells[i] : nullptr;
}

TCellRecord* TCellList::Record(const TCellEntry& aCell) const {
  // at throws std::out_of_range when Lo is not a valid position.
  return aCell.Kind == TCellKind::ckRecord ? FRecords.at(aCell.Lo).get() : nullptr;
}

TCellRecord* TCellList::FindRecord(int Row, int Col) const {
  const TCellEntry* e = Find(Row, Col);
  return e ? Record(*e) : nullptr;
}

TCellVariant TCellList::CellValue(const TCellEntry& aCell) const {
  switch (aCell.Kind) {
    case TCellKind::ckBlank: return {};
    case TCellKind::ckNumber: return aCell.Number();
    case TCellKind::ckRK: return DecodeRK(aCell.Lo);
    case TCellKind::ckBoolErr: {
      const auto value = static_cast<std::uint8_t>(aCell.Lo);
      if (!aCell.IsError()) return value != 0;
      const char* text = ErrorCodeText(value);
      // An unknown error code reads as "#NULL!".
      return std::string(text ? text : "#NULL!");
    }
    case TCellKind::ckLabelSST: {
      std::string text;
      if (FSST) FSST->ReadUtf8(aCell.SSTEntry(), text);
      return text;
    }
    case TCellKind::ckRecord: return Record(aCell)->GetValue();
  }
  return {};
}

void TCellList::GetValueX2(int Row, int Col, TRTFRunList* RTFRuns, TXlsCellValue& V) const {
  // Both indexes are checked before any lookup. A valid position with no cell leaves V at its
  // default value.
  if (Row < 0 || Row > kMaxRow) Fail(kErrInvalidRow, {Row});
  if (Col < 0 || Col > kMaxCol) Fail(kErrInvalidColumn, {Col});
  if (RTFRuns) RTFRuns->clear();
  V = TXlsCellValue{};
  const TCellEntry* cell = Find(Row, Col);
  if (!cell) return;
  V.XF = cell->XF;
  if (RTFRuns) {
    TRichString s;
    bool rich = false;
    // This path runs only when runs are requested. Shared-string cells and LABELSST or RSTRING
    // records give their text with its runs; every other cell falls through to ReadCell.
    if (cell->Kind == TCellKind::ckLabelSST && FSST) {
      s = FSST->AsRichString(cell->SSTEntry());
      rich = true;
    } else if (const TCellRecord* r = Record(*cell)) {
      if (const auto* sst = dynamic_cast<const TLabelSSTRecord*>(r)) {
        s = sst->AsRichString();
        rich = true;
      } else if (const auto* rs = dynamic_cast<const TRStringRecord*>(r)) {
        s = rs->AsRichString();
        rich = true;
      }
    }
    if (rich) {
      V.IsFormula = false;
      V.Value = ToUtf8(s.Value);
      *RTFRuns = std::move(s.RTFRuns);
      return;
    }
  }
  ReadCell(*cell, V);
}

void TCellList::ReadCell(const TCellEntry& aCell, TXlsCellValue& V) const {
  V.XF = aCell.XF;
  const TCellRecord* r = Record(aCell);
  // Only a kept record with id 0x0006 counts as a formula; cells kept in place never do.
  V.IsFormula = r && r->Id == 0x0006;
  if (aCell.Kind == TCellKind::ckLabelSST && FSST) {
    // The string V already holds is reused, so its buffer carries from one cell to the next.
    auto* text = std::get_if<std::string>(&V.Value);
    if (!text) text = &V.Value.emplace<std::string>();
    FSST->ReadUtf8(aCell.SSTEntry(), *text);
    return;
  }
  V.Value = CellValue(aCell);
}

void TCellList::ReadCell(const TCellEntry& aCell, TVarValue& Value) const {
  // Both numeric fields are zeroed first, so no field keeps a value left over from the previous
  // cell.
  Value.Int = 0;
  Value.Float = 0.0;
  switch (aCell.Kind) {
    case TCellKind::ckNumber:
    case TCellKind::ckRK:
      Value.Kind = TVarKind::vkDouble;
      Value.Float = aCell.Kind == TCellKind::ckNumber ? aCell.Number() : DecodeRK(aCell.Lo);
      return;
    case TCellKind::ckLabelSST:
      Value.Kind = TVarKind::vkUString;
      if (FSST)
        FSST->ReadUtf8(aCell.SSTEntry(), Value.Text);
      else
        Value.Text.clear();
      return;
    default:
      break;
  }
  // The rarer cells go through their variant.
  TCellVariant v = CellValue(aCell);
  TakeCellValue(v, Value);
}

void TCellList::SaveRowToStream(TStream& DataStream, std::size_t aRow) const {
  // at throws for a row at or past Count.
  for (const TCellEntry& e : FList.at(aRow)) {
    if (const TCellRecord* r = Record(e)) {
      r->SaveToStream(DataStream);
      continue;
    }
    const std::uint16_t size = PlainSize(e.Kind), id = PlainId(e.Kind);
    // The buffer fits the largest in-place record: a 4-byte header plus the 14-byte NUMBER body.
    std::uint8_t b[4 + 14] = {};
    xls::SetU16(b, sizeof b, 0, id);
    xls::SetU16(b, sizeof b, 2, size);
    xls::SetU16(b, sizeof b, 4, static_cast<std::uint16_t>(aRow));
    xls::SetU16(b, sizeof b, 6, e.Col);
    xls::SetU16(b, sizeof b, 8, e.XF);
    switch (e.Kind) {
      case TCellKind::ckNumber:
        xls::SetU32(b, sizeof b, 10, e.Lo);
        xls::SetU32(b, sizeof b, 14, e.Hi);
        break;
      case TCellKind::ckRK: xls::SetU32(b, sizeof b, 10, e.Lo); break;
      case TCellKind::ckBoolErr: xls::SetU16(b, sizeof b, 10, static_cast<std::uint16_t>(e.Lo)); break;
      // The string index is written back as it was read, not as the table entry kept in Lo.
      case TCellKind::ckLabelSST: xls::SetU32(b, sizeof b, 10, e.Hi); break;
      default: break;
    }
    // For example, an RK cell writes 4 + 10 = 14 bytes, and a MULRK entry comes out as a single RK
    // record of that size.
    DataStream.Write(b, 4u + size);
  }
}

std::int64_t TCellList::TotalSize() const {
  std::int64_t total = 0;
  for (const TCellRecordList& row : FList)
    for (const TCellEntry& e : row) total += Record(e) ? Record(e)->TotalSize() : 4 + PlainSize(e.Kind);
  return total;
}

// The cell list needs the row list's ROW spans to reserve room in Add.
TCells::TCells() { FCellList.FRowRecordList = &FRowList; }

void TCells::Clear() {
  FRowList.Clear();
  FCellList.Clear();
}

void TCells::FixRows() {
  // Only the two vector lengths are compared. When the row list is at least as long, nothing is
  // added, even if a row with cells has no ROW record.
  if (FRowList.Count() >= FCellList.Count()) return;
  const std::size_t n = FCellList.Count();
  for (std::size_t r = 0; r < n; ++r)
    if (FCellList[r].Count() > 0 && !FRowList.HasRow(int(r))) FRowList.AddStandardRow(int(r));
  // The early return guarantees n is at least 1. The last position then gets a record even when it
  // holds no cells, so the row list grows to the cell list's length.
  if (!FRowList.HasRow(int(n - 1))) FRowList.AddStandardRow(int(n - 1));
}

}  // namespace xls
