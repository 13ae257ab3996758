// The globals section: shared strings, formats, the sheet list, names, external
// references and the workbook-wide settings, plus every other globals record kept
// for writing back.
#pragma once

#include <memory>
#include <string>

#include "xls/book/globals_records.h"
#include "xls/book/references.h"
#include "xls/book/sheet_names.h"
#include "xls/records/base_section.h"
#include "xls/records/record_list.h"
#include "xls/sheet/accessor_records.h"
#include "xls/sheet/escher.h"
#include "xls/sheet/formats.h"
#include "xls/sheet/sst.h"

namespace xls {

class TWorkbookGlobals : public TBaseSection {
 public:
  TWorkbookGlobals();

  TSST FSST;
  TReferences FReferences;
  TBoundSheetList FBoundSheets;
  TBaseRecordList FMiscRecords;
  TNameRecordList FNames;
  TDrawingGroup FDrawingGroup;

  TWindow1Record* FWindow1 = nullptr;  // these four sit in FMiscRecords
  T1904Record* F1904 = nullptr;
  TBookBoolRecord* FBookBool = nullptr;
  TPrecisionRecord* FPrecision = nullptr;

  TXFRecordList FXF;
  TFontRecordList FFonts;
  TFormatRecordList FFormats;
  TPaletteRecord* FPaletteCache = nullptr;  // sits in FMiscRecords
  std::size_t FPaletteIndex = 0;

  bool FHasMacro = false;
  bool FIsXltTemplate = false;
  std::u16string FCodeName;

  void Clear() override;
  std::int64_t TotalSize() const override;
  void LoadFromStream(TRecordStream& DataStream, TRecordHeader& RecordHeader, std::unique_ptr<TBOFRecord> First,
                      TSST& SST);
  void SaveToStream(TStream& DataStream) const override;
  void SaveRangeToStream(TStream& DataStream, int SheetIndex, const TXlsCellRange& CellRange) const override;

  std::size_t GetSheetCount() const { return FBoundSheets.Count(); }
  std::u16string GetSheetName(std::size_t index) const;
  TXlsSheetVisible GetSheetVisible(std::size_t index) const;
  std::uint16_t GetSheetOptionFlags(std::size_t index) const;

  int GetActiveSheet() const { return FWindow1 ? FWindow1->GetActiveSheet() : 0; }
  void SetActiveSheet(int Value);
  bool GetIs1904() const { return F1904 && F1904->GetIs1904(); }
  void SetIs1904(bool v) { if (F1904) F1904->SetIs1904(v); }
  bool GetPrecisionAsDisplayed() const { return FPrecision && FPrecision->GetPrecisionAsDisplayed(); }
  void SetPrecisionAsDisplayed(bool v) { if (FPrecision) FPrecision->SetPrecisionAsDisplayed(v); }
  bool GetSaveExternalLinkValues() const { return FBookBool && FBookBool->GetSaveExternalLinkValues(); }
  void SetSaveExternalLinkValues(bool v) { if (FBookBool) FBookBool->SetSaveExternalLinkValues(v); }

  // Colour (0x00BBGGRR) at 0-based palette position Index: from the PALETTE record
  // when the workbook has one, else the default palette.
  std::uint32_t GetColorPalette(int Index) const;
  // Creates a standard PALETTE record after the last XF or STYLE when there is none.
  void SetColorPalette(int Index, std::uint32_t Value);

 protected:
  void Dispatch(std::unique_ptr<TBaseRecord> aRecord, TSectionLoad& Load) override;

 private:
  const TBoundSheetRecord& BoundSheet(std::size_t index) const;
};

}  // namespace xls
