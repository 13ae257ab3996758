/*
 * Loads, holds and writes one worksheet's records. Records reach TakePlainRecord or
 * DispatchSheetRecord while TSheet::LoadFromStream runs. TakePlainRecord keeps fixed-size cell and
 * ROW records as raw bytes when they stand alone. DispatchSheetRecord routes drawings, notes,
 * links, page breaks, conditional formats, columns, rows, merged ranges and cells into their
 * lists, and leaves everything else in FMiscRecords1, or in FMiscRecords2 from WINDOW2 on. The
 * per-load state FLoad remembers the last formula so that SHRFMLA, STRING and ARRAY records attach
 * to it. Once reading ends, shared formulas are expanded, FLoad is dropped, rows are fixed and
 * drawing coordinates are computed from the sizes. Saving writes BOF, the first misc list, rows,
 * cells, the second misc list and EOF.
 */
#include "xls/sheet/worksheet.h"

#include "base/downcast.h"
#include "xls/records/record_reader.h"
#include "xls/sheet/cell_records.h"
#include "xls/sheet/cell_types.h"
#include "xls/sheet/sst.h"
#include "xls/sheet/token_walk.h"

namespace xls {

namespace {

constexpr std::uint16_t kIdNote = 0x001C;
constexpr std::uint16_t kIdHLink = 0x01B8;
constexpr std::uint16_t kIdDefColWidth = 0x0055;
constexpr std::uint16_t kIdStandardWidth = 0x0099;
constexpr std::uint16_t kIdDefRowHeight = 0x0225;
constexpr std::uint16_t kIdShrFmla = 0x04BC;

// A default width in characters converts at 293 units of 1/256 character each.
constexpr int kUnitsPerChar = 293;

// The size a plain cell's record has when it holds just its fields; 0 for records that
// are not plain cells. MULRK and MULBLANK hold a run of cells of any length.
std::size_t PlainCellSize(std::uint16_t id) {
  switch (id) {
    case 0x0201: return 6;    // BLANK
    case 0x0203: return 14;   // NUMBER
    case 0x027E: return 10;   // RK
    case 0x0205: return 8;    // BOOLERR
    case 0x00FD: return 10;   // LABELSST
    case 0x00BD: case 0x00BE: return 4;  // MULRK, MULBLANK: at least row and first column
    default: return 0;
  }
}

bool IsCellId(std::uint16_t id) {
  switch (id) {
    case 0x0201: case 0x0203: case 0x027E: case 0x0205:   // BLANK NUMBER RK BOOLERR
    case 0x00FD: case 0x0204: case 0x00D6: case 0x0006:   // LABELSST LABEL RSTRING FORMULA
      return true;
    default:
      return false;
  }
}

// Puts the column in the high 16 bits and the row in the low 16 bits; row 5, column 2 gives
// 0x00020005. The same key is built when a SHRFMLA is stored under the preceding formula's cell
// and when a formula's ptgExp reference is looked up.
std::int32_t SharedKey(std::uint16_t row, std::uint16_t col) {
  return static_cast<std::int32_t>(std::uint32_t(col) << 16 | row);
}

// Replaces the reference to a shared formula in f by the shared tokens, rebased for
// the formula's own cell. Shared tokens that cannot be rebased leave the formula as it
// was: the sheet still loads, and the cell shows its cached value.
void ExpandShared(TFormulaRecord& f, const TShrFmlaRecord& shared) {
  // Keeps the formula's first 20 bytes and appends the shared record's bytes from offset 8, so the
  // token count lands at offset 20 and the tokens start at offset 22.
  std::vector<std::uint8_t> data(f.Data.begin(), f.Data.begin() + 20);
  data.insert(data.end(), shared.Data.begin() + 8, shared.Data.end());
  try {
    const std::size_t count = GetU16(data.data(), data.size(), 20);
    // A count larger than the bytes after it fails here and is caught below, like a token the walk
    // rejects.
    if (count > data.size() - 22) Fail(kErrReadingRecord);
    RebaseSharedTokens(data.data() + 22, count, f.GetRow(), f.GetColumn());
  } catch (const EExcelException&) {
    // The rebase only touched the copy, so f keeps its original tokens.
    return;
  }
  f.Data = std::move(data);
}

// Widths and heights for the anchors, hidden ones counting 0.
class TSizes : public TSheetSizes {
 public:
  explicit TSizes(TWorkSheet& s) : sheet_(s) {}
  std::int64_t ColWidth(int aCol) const override { return sheet_.GetColWidth(aCol, true); }
  std::int64_t RowHeight(int aRow) const override { return sheet_.GetRowHeight(aRow, true); }

 private:
  TWorkSheet& sheet_;
};

}  // namespace

// The cell list reaches the globals and column info through these pointers, and print records
// share the first misc list.
TWorkSheet::TWorkSheet(TWorkbookGlobals* aWorkbookGlobals) : TSheet(aWorkbookGlobals) {
  FCells.FCellList.FGlobals = aWorkbookGlobals;
  FCells.FCellList.FColInfoList = &FColumns;
  FPrintRecords = &FMiscRecords1;
}

void TWorkSheet::Clear() {
  TSheet::Clear();
  FMiscRecords1.Clear();
  FMiscRecords2.Clear();
  FHPageBreaks.Clear();
  FVPageBreaks.Clear();
  FDrawing.Clear();
  FNotes.Clear();
  FHLinks.Clear();
  FEmbeddedCharts.clear();
  FCells.Clear();
  FRanges.Clear();
  FColumns.Clear();
}

std::int64_t TWorkSheet::TotalSize() const {
  std::int64_t size = TSheet::TotalSize() + FMiscRecords1.TotalSize() + FMiscRecords2.TotalSize();
  for (std::size_t r = 0; r < FCells.FRowList.Count(); ++r)
    if (FCells.FRowList.HasRow(int(r))) size += FCells.FRowList[int(r)]->TotalSize();
  return size + FCells.FCellList.TotalSize();
}

void TWorkSheet::LoadFromStream(TRecordStream& DataStream, TRecordHeader& RecordHeader,
                                std::unique_ptr<TBOFRecord> First, TSST& SST) {
  // FLoad must exist before the read starts, because every record handler uses it; unclaimed
  // records go to the first list until WINDOW2.
  FLoad = std::make_unique<TLoadState>();
  FLoad->Unclaimed = &FMiscRecords1;
  Clear();
  FCells.FCellList.FSST = &SST;
  TSheet::LoadFromStream(DataStream, RecordHeader, std::move(First), SST);
  // Expansion needs FLoad->Shared, so it must run before the state is dropped.
  ExpandSharedFormulas();
  FLoad.reset();
  FixRows();
  FNotes.FixDwgIds(FDrawing);
  // Drawing coordinates come last, after FixRows, and use sizes in which hidden rows and columns
  // count as 0.
  FDrawing.SaveObjectCoords(TSizes(*this));
}

bool TWorkSheet::LoadSubsection(std::unique_ptr<TBOFRecord> aBOF, TSectionLoad& Load) {
  // Only a chart substream right after an OBJ record is taken as an embedded chart; false leaves
  // the BOF to the caller.
  if (Load.PreviousId != kIdObj || aBOF->GetBOFType() != kBofChart) return false;
  auto chart = std::make_unique<TVntChart>(FWorkbookGlobals);
  chart->LoadFromStream(Load.Stream, Load.Header, std::move(aBOF), *FSST);
  FEmbeddedCharts.push_back(std::move(chart));
  return true;
}

bool TWorkSheet::TakePlainRecord(TSectionLoad& Load) {
  const std::uint16_t id = Load.Header.Id;
  if (id == kIdRow) return TakePlainRow(Load);
  const std::size_t size = PlainCellSize(id);
  if (size == 0) return false;
  const bool multiple = id == kIdMulRK || id == kIdMulBlank;
  // MULRK and MULBLANK need at least 4 bytes, and the others need their exact size. A 15-byte
  // NUMBER returns false and is read the normal way.
  if (multiple ? Load.Header.Size < size : Load.Header.Size != size) return false;
  const std::size_t bodySize = Load.Header.Size;
  std::vector<std::uint8_t>& body = FLoad->Body;
  const std::uint8_t* bytes = ReadRecordBodyInPlace(Load.Stream, Load.Header, body);
  if (!StandsAlone(Load.Header)) {
    // Continued, or followed by a record that belongs to another: the record is built
    // and placed like any other.
    if (bytes != body.data()) body.assign(bytes, bytes + bodySize);
    Dispatch(FinishRecord(Load.Stream, Load.Header, id, body), Load);
    return true;
  }
  if (multiple)
    FCells.FCellList.AddMultipleCells(id, bytes, bodySize);
  else
    FCells.FCellList.AddPlainCell(id, bytes);
  return true;
}

// A ROW record of 16 bytes that stands alone is kept as its bytes; any other is built
// and placed like any other record.
bool TWorkSheet::TakePlainRow(TSectionLoad& Load) {
  if (Load.Header.Size != 16) return false;
  std::vector<std::uint8_t>& body = FLoad->Body;
  const std::uint8_t* bytes = ReadRecordBodyInPlace(Load.Stream, Load.Header, body);
  if (!StandsAlone(Load.Header)) {
    if (bytes != body.data()) body.assign(bytes, bytes + 16);
    Dispatch(FinishRecord(Load.Stream, Load.Header, kIdRow, body), Load);
    return true;
  }
  FCells.FRowList.AddPlain(bytes);
  return true;
}

void TWorkSheet::DispatchSheetRecord(std::unique_ptr<TBaseRecord> aRecord, TSectionLoad& Load) {
  // From WINDOW2 on, unclaimed records go to the second list, which is saved after the cells.
  if (aRecord->Id == kIdWindow2) FLoad->Unclaimed = &FMiscRecords2;
  // The raw pointer stays valid after the record moves into the cell list, because moving the
  // owning pointer does not move the object.
  if (auto* f = dynamic_cast<TFormulaRecord*>(aRecord.get())) FLoad->LastFormula = f;
  TakeDefaultSize(*aRecord);
  if (TakeRecord(aRecord, Load)) return;
  SetSheetRecord(aRecord.get());
  FLoad->Unclaimed->Add(std::move(aRecord));
}

// DEFCOLWIDTH in characters becomes 293 units per character, so 8 gives 2344. STANDARDWIDTH
// replaces that only when the last DEFCOLWIDTH was 8. After it, a later DEFCOLWIDTH of 8 no longer
// overrides it. None of these records is consumed.
void TWorkSheet::TakeDefaultSize(const TBaseRecord& aRecord) {
  switch (aRecord.Id) {
    case kIdDefColWidth:
      if (const auto* r = dynamic_cast<const TDefColWidthRecord*>(&aRecord)) {
        const int v = r->GetWidth();
        if (!(FLoad->StandardWidthSeen && v == 8)) {
          FLoad->LastDefColWidth = v;
          FDefColWidth = kUnitsPerChar * v;
        }
      }
      break;
    case kIdStandardWidth:
      if (const auto* r = dynamic_cast<const TStandardWidthRecord*>(&aRecord); r && FLoad->LastDefColWidth == 8) {
        FDefColWidth = r->GetWidth();
        FLoad->StandardWidthSeen = true;
      }
      break;
    case kIdDefRowHeight:
      if (const auto* r = dynamic_cast<const TDefRowHeightRecord*>(&aRecord)) FDefRowHeight = r->GetHeight();
      break;
    default:
      break;
  }
}

// Returns true when the record was taken, with aRecord moved out. False, including when a cast
// fails, leaves the record to be kept in the current unclaimed list.
bool TWorkSheet::TakeRecord(std::unique_ptr<TBaseRecord>& aRecord, TSectionLoad& Load) {
  const std::uint16_t id = aRecord->Id;
  switch (id) {
    case kIdMsoDrawing:
      // The drawing reads on through its OBJ, TXO and further MSODRAWING records.
      FDrawing.FGlobals = FWorkbookGlobals;
      FDrawing.LoadFromStream(Load.Stream, Load.Header, *FSST, std::move(aRecord));
      return true;
    case kIdNote:
      FNotes.AddRecord(TakeAs<TNoteRecord>(aRecord));
      return true;
    case kIdHLink:
      FHLinks.Add(TakeAs<THLinkRecord>(aRecord));
      return true;
    case kIdHPageBreaks:
      FHPageBreaks.AddRecord(TakeAs<THPageBreakRecord>(aRecord));
      return true;
    case kIdVPageBreaks:
      FVPageBreaks.AddRecord(TakeAs<TVPageBreakRecord>(aRecord));
      return true;
    case kIdCondFmt: {
      // The CF rules follow their CONDFMT record.
      auto entry = std::make_unique<TCondFmt>();
      entry->LoadFromStream(Load.Stream, Load.Header, std::move(aRecord));
      FRanges.Add(std::move(entry));
      return true;
    }
    case kIdColInfo:
      if (auto* colInfo = dynamic_cast<TColInfoRecord*>(aRecord.get())) {
        FColumns.AddRecord(*colInfo);
        return true;
      }
      return false;
    case kIdMulRK:
    case kIdMulBlank:
      if (dynamic_cast<TMultipleValueRecord*>(aRecord.get())) {
        FCells.FCellList.AddMultipleCells(id, aRecord->Data.data(), aRecord->Data.size());
        return true;
      }
      return false;
    case kIdRow:
      if (auto row = TakeAs<TRowRecord>(aRecord)) {
        FCells.AddRow(std::move(row));
        return true;
      }
      return false;
    case kIdMergedCells:
      if (auto* merged = dynamic_cast<TCellMergingRecord*>(aRecord.get())) {
        auto entry = std::make_unique<TMergedCells>();
        entry->Ranges = merged->Ranges();
        FRanges.Add(std::move(entry));
        return true;
      }
      return false;
    case kIdShrFmla:
      if (auto shr = TakeAs<TShrFmlaRecord>(aRecord)) {
        // SHRFMLA, STRING and ARRAY belong to the formula before them, so one without a preceding
        // formula makes the file invalid.
        if (!FLoad->LastFormula) Fail(kErrFileInvalid);
        shr->Key = SharedKey(FLoad->LastFormula->GetRow(), FLoad->LastFormula->GetColumn());
        FLoad->Shared.Add(std::move(shr));
        return true;
      }
      return false;
    case kIdString:
      if (auto* text = dynamic_cast<TStringRecord*>(aRecord.get())) {
        if (!FLoad->LastFormula) Fail(kErrFileInvalid);
        FLoad->LastFormula->FormulaValue = ToUtf8(text->Value());
        return true;
      }
      return false;
    case kIdArray:
      if (auto array = TakeAs<TArrayRecord>(aRecord)) {
        if (!FLoad->LastFormula) Fail(kErrFileInvalid);
        FLoad->LastFormula->SetArrayRecord(std::move(array));
        return true;
      }
      return false;
    default:
      if (IsCellId(id))
        if (auto cell = TakeAs<TCellRecord>(aRecord)) {
          // A dropped formula takes no STRING, ARRAY or SHRFMLA after it.
          const bool last_formula = FLoad->LastFormula == cell.get();
          if (!FCells.FCellList.AddRecord(std::move(cell)) && last_formula) FLoad->LastFormula = nullptr;
          return true;
        }
      return false;
  }
}

void TWorkSheet::ExpandSharedFormulas() {
  // Members of an array formula have no SHRFMLA under their key and stay as they are.
  if (FLoad->Shared.Count() == 0) return;
  for (const auto& record : FCells.FCellList.Records()) {
    auto* f = record->Id == kIdFormula ? dynamic_cast<TFormulaRecord*>(record.get()) : nullptr;
    // Only a 27-byte formula qualifies: its token count of 5 covers a single ptgExp (0x01) token,
    // whose row and column at offsets 23 and 25 name the cell the SHRFMLA was stored under.
    if (!f || f->Data.size() != 27 || f->GetU16(20) != 5 || f->GetU8(22) != 0x01) continue;
    if (const TShrFmlaRecord* s = FLoad->Shared.Find(SharedKey(f->GetU16(23), f->GetU16(25)))) ExpandShared(*f, *s);
  }
}

void TWorkSheet::SaveToStream(TStream& DataStream) const {
  if (FBOF) FBOF->SaveToStream(DataStream);
  FMiscRecords1.SaveToStream(DataStream);
  for (std::size_t r = 0; r < FCells.FRowList.Count(); ++r)
    if (FCells.FRowList.HasRow(int(r))) FCells.FRowList[int(r)]->SaveToStream(DataStream);
  for (std::size_t r = 0; r < FCells.FCellList.Count(); ++r) FCells.FCellList.SaveRowToStream(DataStream, r);
  FMiscRecords2.SaveToStream(DataStream);
  if (FEOF) FEOF->SaveToStream(DataStream);
}

// The range arguments are ignored, and the whole sheet is written.
void TWorkSheet::SaveRangeToStream(TStream& DataStream, int, const TXlsCellRange&) const { SaveToStream(DataStream); }

// ---- rows and columns ----

const std::uint8_t* TWorkSheet::RowRecord(int aRow) const { return FCells.FRowList.Bytes(aRow); }

int TWorkSheet::GetColWidth(int aCol) {
  const TColInfo* c = FColumns.Get(aCol);
  // A column without COLINFO takes the sheet's default width.
  return c ? c->Width : FDefColWidth;
}

int TWorkSheet::GetColWidth(int aCol, bool HiddenIsZero) {
  if (HiddenIsZero && GetColHidden(aCol)) return 0;
  return GetColWidth(aCol);
}

int TWorkSheet::GetRowHeight(int aRow) const {
  const std::uint8_t* r = RowRecord(aRow);
  return r ? TRowRecordList::Height(r) : FDefRowHeight;
}

int TWorkSheet::GetRowHeight(int aRow, bool HiddenIsZero) const {
  if (HiddenIsZero && GetRowHidden(aRow)) return 0;
  return GetRowHeight(aRow);
}

bool TWorkSheet::GetColHidden(int aCol) {
  const TColInfo* c = FColumns.Get(aCol);
  // Bit 0 of the column options marks the column hidden.
  return c && (c->Options & 0x0001);
}

bool TWorkSheet::GetRowHidden(int aRow) const {
  const std::uint8_t* r = RowRecord(aRow);
  return r && TRowRecordList::Hidden(r);
}

int TWorkSheet::GetColFormat(int aCol) {
  const TColInfo* c = FColumns.Get(aCol);
  // -1 means the column has no COLINFO and so no format of its own.
  return c ? c->XF : -1;
}

int TWorkSheet::GetRowFormat(int aRow) const {
  const std::uint8_t* r = RowRecord(aRow);
  // -1 unless the row exists and is flagged as having its own format.
  return r && TRowRecordList::HasOwnFormat(r) ? TRowRecordList::Format(r) : -1;
}

int TWorkSheet::GetRowOutlineLevel(int aRow) const {
  const std::uint8_t* r = RowRecord(aRow);
  return r ? (TRowRecordList::Options(r) & 0x07) : 0;
}

int TWorkSheet::GetColOutlineLevel(int aCol) {
  const TColInfo* c = FColumns.Get(aCol);
  // Bits 8 to 10 of the column options hold the outline level, 0 to 7.
  return c ? (c->Options >> 8) & 0x07 : 0;
}

// ---- merged ranges ----

TXlsCellRange TWorkSheet::CellMergedBounds(int aRow, int aCol) const {
  // FRanges also holds conditional formats, which are skipped; the first merged range containing
  // the cell wins.
  for (const auto& e : FRanges) {
    const auto* m = dynamic_cast<const TMergedCells*>(e.get());
    if (!m) continue;
    for (const TXlsCellRange& r : m->Ranges)
      if (r.Top <= aRow && aRow <= r.Bottom && r.Left <= aCol && aCol <= r.Right) return r;
  }
  // A cell outside every merged range is returned as the one-cell range of itself.
  return {aCol, aRow, aCol, aRow};
}

int TWorkSheet::CellMergedListCount() const {
  int n = 0;
  for (const auto& e : FRanges)
    if (const auto* m = dynamic_cast<const TMergedCells*>(e.get())) n += static_cast<int>(m->Ranges.size());
  return n;
}

// The index counts on through the ranges of every merged entry in order. With entries of 3 and 2
// ranges, index 4 gives the second entry's range 1. An index past the end, or a negative one,
// gives an empty range.
TXlsCellRange TWorkSheet::CellMergedList(int index) const {
  if (index < 0) return {};
  for (const auto& e : FRanges) {
    const auto* m = dynamic_cast<const TMergedCells*>(e.get());
    if (!m) continue;
    if (std::size_t(index) < m->Ranges.size()) return m->Ranges[std::size_t(index)];
    index -= static_cast<int>(m->Ranges.size());
  }
  return {};
}

}  // namespace xls
