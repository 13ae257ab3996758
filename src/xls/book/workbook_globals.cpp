/*
 * Loads the workbook globals section through the shared section loop and writes it back. Each
 * record is sorted into a typed list, the shared string table, the reference tables or
 * FMiscRecords, which keeps every other record in the order it was read. The XF, font, format and
 * drawing-group lists are marked in FMiscRecords by a sub-list placeholder where their first
 * record stood, so saving FMiscRecords writes each of them in place; sheets, references and names
 * are written after it. Non-owning pointers to records in FMiscRecords let the getters and setters
 * work on those records directly, so Clear resets them together with the list.
 */
#include "xls/book/workbook_globals.h"

#include <algorithm>

#include "base/downcast.h"

namespace xls {

namespace {
enum : std::uint16_t {
  kIdExternSheet = 0x0017,
  kIdName = 0x0018,
  kIdDateMode = 0x0022,
  kIdExternName = 0x0023,
  kIdExternNameOld = 0x0223,
  kIdFont = 0x0031,
  kIdWindow1 = 0x003D,
  kIdTemplate = 0x0060,
  kIdBoundSheet = 0x0085,
  kIdPalette = 0x0092,
  kIdObProj = 0x00D3,
  kIdBookBool = 0x00DA,
  kIdXF = 0x00E0,
  kIdSST = 0x00FC,
  kIdSupBook = 0x01AE,
  kIdCodeName = 0x01BA,
  kIdStyle = 0x0293,
  kIdFormat = 0x041E,
  kIdPrecision = 0x000E,
};

// Takes ownership of a record as class T; the factory builds T for its id.
template <typename T>
std::unique_ptr<T> As(std::unique_ptr<TBaseRecord>& r) {
  auto taken = TakeAs<T>(r);
  // A null result means the factory built another class for this id, and the file is treated as
  // invalid.
  if (!taken) Fail(kErrFileInvalid);
  return taken;
}
}  // namespace

TWorkbookGlobals::TWorkbookGlobals() = default;

void TWorkbookGlobals::Clear() {
  TBaseSection::Clear();
  FSST.Clear();
  FReferences.Clear();
  FBoundSheets.Clear();
  FNames.Clear();
  // These five pointers refer to records owned by FMiscRecords, which is cleared below, so they
  // are reset together.
  FWindow1 = nullptr;
  F1904 = nullptr;
  FBookBool = nullptr;
  FPrecision = nullptr;
  FPaletteCache = nullptr;
  FPaletteIndex = 0;
  FMiscRecords.Clear();
  FDrawingGroup.Clear();
  FXF.Clear();
  FFonts.Clear();
  FFormats.Clear();
  FHasMacro = false;
  FIsXltTemplate = false;
  FCodeName.clear();
}

std::int64_t TWorkbookGlobals::TotalSize() const {
  // Placeholders in FMiscRecords count 0, so each list they stand for is added here exactly once.
  return TBaseSection::TotalSize() + FMiscRecords.TotalSize() + FXF.TotalSize() + FFonts.TotalSize() +
         FFormats.TotalSize() + FBoundSheets.FBoundSheets.TotalSize() + FNames.TotalSize() +
         FReferences.FSupBooks.TotalSize() + FDrawingGroup.FRecords.TotalSize();
}

void TWorkbookGlobals::LoadFromStream(TRecordStream& DataStream, TRecordHeader& RecordHeader,
                                      std::unique_ptr<TBOFRecord> First, TSST&) {
  // The SST parameter is not used; this section fills its own FSST.
  LoadSection(DataStream, RecordHeader, std::move(First));
  // The drawing group runs on only in further MSODRAWINGGROUP records, up to the end.
  if (FDrawingGroup.Loading()) Fail(kErrFileInvalid);
}

void TWorkbookGlobals::Dispatch(std::unique_ptr<TBaseRecord> aRecord, TSectionLoad&) {
  const std::uint16_t id = aRecord->Id;
  // The drawing group runs on only in further MSODRAWINGGROUP records.
  if (FDrawingGroup.Loading() && id != kIdMsoDrawingGroup) Fail(kErrFileInvalid);
  if (id == kIdMsoDrawingGroup) {
    // Written back where the first of its records was.
    if (FDrawingGroup.FRecords.Count() == 0) FMiscRecords.Add(TSubListRecord::CreateAndAssign(&FDrawingGroup.FRecords));
    FDrawingGroup.AddRecord(std::move(aRecord));
    return;
  }
  // A format list is written back where its first record was.
  if (id == kIdXF && FXF.Count() == 0) FMiscRecords.Add(TSubListRecord::CreateAndAssign(&FXF));
  if (id == kIdFont && FFonts.Count() == 0) FMiscRecords.Add(TSubListRecord::CreateAndAssign(&FFonts));
  if (id == kIdFormat && FFormats.Count() == 0) FMiscRecords.Add(TSubListRecord::CreateAndAssign(&FFormats));
  // The raw pointer is taken before the record moves into FMiscRecords through the default case;
  // moving the unique_ptr does not move the object.
  if (id == kIdPalette) FPaletteCache = dynamic_cast<TPaletteRecord*>(aRecord.get());
  if (id == kIdObProj) FHasMacro = true;
  if (id == kIdCodeName)
    if (auto* cn = dynamic_cast<TCodeNameRecord*>(aRecord.get())) FCodeName = cn->Value();

  switch (id) {
    case kIdBoundSheet:
      FBoundSheets.Add(As<TBoundSheetRecord>(aRecord));
      break;
    case kIdName:
      FNames.Add(As<TNameRecord>(aRecord));
      break;
    case kIdXF:
      FXF.Add(As<TXFRecord>(aRecord));
      break;
    case kIdFont:
      FFonts.Add(As<TFontRecord>(aRecord));
      break;
    case kIdFormat:
      FFormats.Add(std::unique_ptr<TBaseRecord>(As<TFormatRecord>(aRecord)));
      break;
    case kIdSST:
      FSST.Load(*As<TSSTRecord>(aRecord));
      break;
    case kIdSupBook:
      FReferences.AddSupBook(As<TSupBookRecord>(aRecord));
      break;
    case kIdExternName:
    case kIdExternNameOld:
      // An EXTERNNAME belongs to the last SUPBOOK read; one that comes before any SUPBOOK fails
      // the load.
      if (FReferences.FSupBooks.Count() == 0) Fail(kErrFileInvalid);
      FReferences.FSupBooks[FReferences.FSupBooks.Count() - 1]->FExternNameList.Add(As<TExternNameRecord>(aRecord));
      break;
    case kIdExternSheet:
      FReferences.AddExternSheet(*As<TExternSheetRecord>(aRecord));
      break;
    case kIdTemplate:
      // TEMPLATE only sets the flag; its record is freed here and is not written back.
      FIsXltTemplate = true;
      break;
    case kIdWindow1:
      FWindow1 = dynamic_cast<TWindow1Record*>(aRecord.get());
      FMiscRecords.Add(std::move(aRecord));
      break;
    case kIdDateMode:
      F1904 = dynamic_cast<T1904Record*>(aRecord.get());
      FMiscRecords.Add(std::move(aRecord));
      break;
    case kIdBookBool:
      FBookBool = dynamic_cast<TBookBoolRecord*>(aRecord.get());
      FMiscRecords.Add(std::move(aRecord));
      break;
    case kIdPrecision:
      FPrecision = dynamic_cast<TPrecisionRecord*>(aRecord.get());
      FMiscRecords.Add(std::move(aRecord));
      break;
    default:
      FMiscRecords.Add(std::move(aRecord));
      break;
  }
  // The count of FMiscRecords marks the spot just past the last XF placeholder or STYLE record.
  // For example, if the XF placeholder was added as the fifth entry, the index is 5, right after
  // it.
  if (id == kIdXF || id == kIdStyle) FPaletteIndex = FMiscRecords.Count();
}

void TWorkbookGlobals::SaveToStream(TStream& DataStream) const {
  // FBOF and FEOF are null until a load has set them, and are skipped while null.
  if (FBOF) FBOF->SaveToStream(DataStream);
  FMiscRecords.SaveToStream(DataStream);
  FBoundSheets.FBoundSheets.SaveToStream(DataStream);
  FReferences.FSupBooks.SaveToStream(DataStream);
  FNames.SaveToStream(DataStream);
  if (FEOF) FEOF->SaveToStream(DataStream);
}

void TWorkbookGlobals::SaveRangeToStream(TStream& DataStream, int, const TXlsCellRange&) const {
  // The sheet and range are ignored, and the whole globals section is written.
  SaveToStream(DataStream);
}

const TBoundSheetRecord& TWorkbookGlobals::BoundSheet(std::size_t index) const {
  // With no sheets, the range reported is 0 to -1.
  if (index >= GetSheetCount())
    FailIndex(static_cast<std::int64_t>(index), "index", 0, static_cast<std::int64_t>(GetSheetCount()) - 1);
  return *FBoundSheets.FBoundSheets[index];
}

std::u16string TWorkbookGlobals::GetSheetName(std::size_t index) const { return BoundSheet(index).GetSheetName(); }
TXlsSheetVisible TWorkbookGlobals::GetSheetVisible(std::size_t index) const {
  return BoundSheet(index).GetSheetVisible();
}
std::uint16_t TWorkbookGlobals::GetSheetOptionFlags(std::size_t index) const {
  return BoundSheet(index).GetOptionFlags();
}

void TWorkbookGlobals::SetActiveSheet(int Value) {
  // The value is clamped to 0..0xFFFF, so -3 becomes 0. Without a WINDOW1 record the value is
  // dropped, and GetActiveSheet answers 0.
  if (FWindow1) FWindow1->SetActiveSheet(ClampU16(Value, 0, 0xFFFF));
}

std::uint32_t TWorkbookGlobals::GetColorPalette(int Index) const { return xls::GetColorPalette(FPaletteCache, Index); }

void TWorkbookGlobals::SetColorPalette(int Index, std::uint32_t Value) {
  if (!FPaletteCache) {
    auto palette = TPaletteRecord::CreateStandard();
    FPaletteCache = palette.get();
    // When no XF or STYLE was read, FPaletteIndex is 0 and the palette goes first in FMiscRecords,
    // right after the BOF on save. The min keeps the position inside the list.
    FMiscRecords.Insert(std::min(FPaletteIndex, FMiscRecords.Count()), std::move(palette));
  }
  FPaletteCache->SetColor(Index, Value);
}

}  // namespace xls
