/*
 * Loads and writes sheet sections. LoadFromStream sets the string table for the length of the
 * section loop, which hands each record to Dispatch. Dispatch attaches labels, keeps DIMENSIONS
 * and CODENAME aside, and passes the rest to the kind's DispatchSheetRecord. That method stores
 * the record in the kind's own list and calls SetSheetRecord, so the setting references point into
 * that list. SaveSection writes the BOF, the list and the EOF.
 */
#include "xls/sheet/sheet.h"

#include "base/downcast.h"
#include "xls/records/record_reader.h"
#include "xls/sheet/sst.h"

namespace xls {

namespace {

constexpr std::uint16_t kIdCodeName = 0x01BA;

// Either end record may be absent, and only those present are written around the list.
void SaveSection(const TBaseSection& s, const TBaseRecordList& records, TStream& DataStream) {
  if (s.FBOF) s.FBOF->SaveToStream(DataStream);
  records.SaveToStream(DataStream);
  if (s.FEOF) s.FEOF->SaveToStream(DataStream);
}

template <typename T>
void Point(T*& field, TBaseRecord* r) {
  // The cast leaves the field null when a record has the expected id but not the expected class,
  // so its getter falls back to its default.
  field = dynamic_cast<T*>(r);
}

}  // namespace

// ---- TSheet ----

void TSheet::ResetSheetRecords() {
  // These references point into record lists that Clear empties, and left set they would dangle.
  FWindow2 = nullptr;
  FPageHeader = nullptr;
  FPageFooter = nullptr;
  FPrintGridLines = nullptr;
  FLeftMargin = FRightMargin = FTopMargin = FBottomMargin = nullptr;
  FSetup = nullptr;
  FPrinterDriverSettings = nullptr;
  FWSBool = nullptr;
  FHCenter = FVCenter = nullptr;
  FZoom = nullptr;
  FGuts = nullptr;
  FPane = nullptr;
  FAutoFilterInfo = nullptr;
  FRefMode = nullptr;
}

void TSheet::Clear() {
  TBaseSection::Clear();
  ResetSheetRecords();
  FCodeName.reset();
  OriginalDimensions = {};
}

void TSheet::SetSheetRecord(TBaseRecord* r) {
  // A later record with the same id repoints the field, so the last one passed in wins.
  switch (r->Id) {
    case 0x023E: Point(FWindow2, r); break;
    case 0x0014: Point(FPageHeader, r); break;
    case 0x0015: Point(FPageFooter, r); break;
    case 0x002B: Point(FPrintGridLines, r); break;
    case 0x0026: Point(FLeftMargin, r); break;
    case 0x0027: Point(FRightMargin, r); break;
    case 0x0028: Point(FTopMargin, r); break;
    case 0x0029: Point(FBottomMargin, r); break;
    case 0x00A1: Point(FSetup, r); break;
    case 0x004D: Point(FPrinterDriverSettings, r); break;
    case 0x0081: Point(FWSBool, r); break;
    case 0x0083: Point(FHCenter, r); break;
    case 0x0084: Point(FVCenter, r); break;
    case 0x00A0: Point(FZoom, r); break;
    case 0x0080: Point(FGuts, r); break;
    case 0x0041: Point(FPane, r); break;
    case 0x009D: Point(FAutoFilterInfo, r); break;
    case 0x000F: Point(FRefMode, r); break;
    default: break;
  }
}

void TSheet::LoadFromStream(TRecordStream& DataStream, TRecordHeader& RecordHeader,
                            std::unique_ptr<TBOFRecord> First, TSST& SST) {
  // Dispatch attaches labels only while FSST is set, so a Dispatch outside a load attaches
  // nothing.
  FSST = &SST;
  LoadSection(DataStream, RecordHeader, std::move(First));
  FSST = nullptr;
}

void TSheet::Dispatch(std::unique_ptr<TBaseRecord> aRecord, TSectionLoad& Load) {
  // Every kind attaches here, even a chart that then drops the label; the label's destructor gives
  // the added reference back.
  if (aRecord->Id == kIdLabelSST && FSST)
    if (auto* label = dynamic_cast<TLabelSSTRecord*>(aRecord.get())) label->AttachToSST(*FSST);
  switch (aRecord->Id) {
    case kIdDimensions:
      // Only the dimension values are kept, and the record itself is freed when aRecord leaves
      // scope, so it never reaches the kind's list.
      TakeDimensions(*aRecord);
      break;
    case kIdCodeName:
      TakeCodeName(std::move(aRecord));
      break;
    default:
      DispatchSheetRecord(std::move(aRecord), Load);
      break;
  }
}

void TSheet::TakeDimensions(const TBaseRecord& aRecord) {
  if (const auto* d = dynamic_cast<const TDimensionsRecord*>(&aRecord)) OriginalDimensions = d->Dim();
}

void TSheet::TakeCodeName(std::unique_ptr<TBaseRecord> aRecord) {
  if (auto c = TakeAs<TCodeNameRecord>(aRecord)) FCodeName = std::move(c);
}

// The setting records are read through their own checked accessors; a record too
// short for its field fails with "Error reading record" when asked.
int TSheet::GetSheetZoom() const { return FZoom ? FZoom->GetZoom() : 100; }
int TSheet::GetPrintOptions() const { return FSetup ? FSetup->GetOptions() : 0; }
bool TSheet::GetShowGridLines() const { return FWindow2 ? FWindow2->GetShowGridLines() : true; }
bool TSheet::GetShowGridHeaders() const { return FWindow2 ? FWindow2->GetShowGridHeaders() : true; }

// ---- TVntChart ----

TVntChart::TVntChart(TWorkbookGlobals* aWorkbookGlobals) : TSheet(aWorkbookGlobals) { FPrintRecords = &FChartRecords; }

void TVntChart::Clear() {
  TSheet::Clear();
  FChartRecords.Clear();
  RemainingData.reset();
}

std::int64_t TVntChart::TotalSize() const { return TSheet::TotalSize() + FChartRecords.TotalSize(); }

void TVntChart::LoadFromStream(TRecordStream& DataStream, TRecordHeader& RecordHeader,
                               std::unique_ptr<TBOFRecord> First, TSST& SST) {
  // Resetting to 0 keeps an unbalanced BEGIN from an earlier load from hiding this load's setting
  // records.
  FDepth = 0;
  TSheet::LoadFromStream(DataStream, RecordHeader, std::move(First), SST);
  // Whatever continues the EOF record is kept apart from the chart's records.
  if (FEOF) RemainingData = std::move(FEOF->Continue);
}

void TVntChart::DispatchSheetRecord(std::unique_ptr<TBaseRecord> aRecord, TSectionLoad&) {
  if (aRecord->Id == kIdLabelSST && dynamic_cast<TLabelSSTRecord*>(aRecord.get())) return;
  const std::uint16_t id = aRecord->Id;
  // The depth changes after this call. A BEGIN at depth 0 is therefore still offered, and its END,
  // seen at depth 1, is not. With SCL, BEGIN, SCL, END, only the first SCL sets FZoom.
  if (FDepth == 0) SetSheetRecord(aRecord.get());
  if (id == kIdBegin) ++FDepth;
  // An END with no open BEGIN leaves the depth at 0 rather than going negative.
  if (id == kIdEnd && FDepth > 0) --FDepth;
  // SetSheetRecord took a raw pointer above, and the list now owns the record, so the reference
  // stays valid until Clear.
  FChartRecords.Add(std::move(aRecord));
}

void TVntChart::SaveToStream(TStream& DataStream) const { SaveSection(*this, FChartRecords, DataStream); }

// The sheet index and range are ignored, and the whole section is written.
void TVntChart::SaveRangeToStream(TStream& DataStream, int, const TXlsCellRange&) const {
  SaveToStream(DataStream);
}

// ---- TVntUnsupportedSheet ----

TVntUnsupportedSheet::TVntUnsupportedSheet(TWorkbookGlobals* aWorkbookGlobals) : TSheet(aWorkbookGlobals) {
  // The print settings of this kind live among all of its held records.
  FPrintRecords = &FSheetRecords;
}

void TVntUnsupportedSheet::Clear() {
  TSheet::Clear();
  FSheetRecords.Clear();
}

std::int64_t TVntUnsupportedSheet::TotalSize() const { return TSheet::TotalSize() + FSheetRecords.TotalSize(); }

void TVntUnsupportedSheet::DispatchSheetRecord(std::unique_ptr<TBaseRecord> aRecord, TSectionLoad&) {
  // Every record is offered, so a setting record anywhere in the section is referenced.
  SetSheetRecord(aRecord.get());
  FSheetRecords.Add(std::move(aRecord));
}

void TVntUnsupportedSheet::SaveToStream(TStream& DataStream) const {
  SaveSection(*this, FSheetRecords, DataStream);
}

// The sheet index and range are ignored, as for charts.
void TVntUnsupportedSheet::SaveRangeToStream(TStream& DataStream, int, const TXlsCellRange&) const {
  SaveToStream(DataStream);
}

}  // namespace xls
