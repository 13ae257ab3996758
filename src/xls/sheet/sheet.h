// Sheet sections: the common base with its references to the sheet-setting records,
// and the chart and unsupported kinds whose records are only held.
#pragma once

#include <memory>

#include "xls/records/base_section.h"
#include "xls/records/record_list.h"
#include "xls/sheet/accessor_records.h"
#include "xls/sheet/chart_records.h"

namespace xls {

class TWorkbookGlobals;

using TSheetRecordList = TBaseRecordList;
class TSST;

inline constexpr std::uint16_t kIdWindow2 = 0x023E;
inline constexpr std::uint16_t kIdDimensions = 0x0200;
inline constexpr std::uint16_t kIdBegin = 0x1033;
inline constexpr std::uint16_t kIdEnd = 0x1034;

class TSheet : public TBaseSection {
 public:
  explicit TSheet(TWorkbookGlobals* aWorkbookGlobals) : FWorkbookGlobals(aWorkbookGlobals) {}
  TWorkbookGlobals* FWorkbookGlobals;  // not owned

  // The sheet-setting records, pointing into the sheet's record lists; set from the
  // records actually read, empty otherwise.
  TWindow2Record* FWindow2 = nullptr;
  TPageHeaderRecord* FPageHeader = nullptr;
  TPageFooterRecord* FPageFooter = nullptr;
  TPrintGridLinesRecord* FPrintGridLines = nullptr;
  TMarginRecord* FLeftMargin = nullptr;
  TMarginRecord* FRightMargin = nullptr;
  TMarginRecord* FTopMargin = nullptr;
  TMarginRecord* FBottomMargin = nullptr;
  TSetupRecord* FSetup = nullptr;
  TPlsRecord* FPrinterDriverSettings = nullptr;
  TWsBoolRecord* FWSBool = nullptr;
  TPrintCenteredRecord* FHCenter = nullptr;
  TPrintCenteredRecord* FVCenter = nullptr;
  TSCLRecord* FZoom = nullptr;
  TGutsRecord* FGuts = nullptr;
  TPaneRecord* FPane = nullptr;
  TAutoFilterInfoRecord* FAutoFilterInfo = nullptr;
  TRefModeRecord* FRefMode = nullptr;

  TBaseRecordList* FPrintRecords = nullptr;  // the list holding the print settings
  std::unique_ptr<TCodeNameRecord> FCodeName;
  TDimensionsRec OriginalDimensions;

  void Clear() override;
  // Loads the section through the section loop. First is the section's BOF record,
  // already read; RecordHeader holds the header after it and is left on the header
  // after the section's EOF. Labels of the sheet take their texts from SST.
  virtual void LoadFromStream(TRecordStream& DataStream, TRecordHeader& RecordHeader,
                              std::unique_ptr<TBOFRecord> First, TSST& SST);
  // Makes sure every row with cells has a row record; nothing for sheets without cells.
  virtual void FixRows() {}

  // Zoom percentage (100 without SCL), print options word (0 without SETUP), grid
  // lines and headings (shown without WINDOW2).
  int GetSheetZoom() const;
  int GetPrintOptions() const;
  bool GetShowGridLines() const;
  bool GetShowGridHeaders() const;

 protected:
  // What every sheet kind does with a record: a label takes its text from the string
  // table, DIMENSIONS and CODENAME are kept aside; anything else goes to the kind's
  // DispatchSheetRecord.
  void Dispatch(std::unique_ptr<TBaseRecord> aRecord, TSectionLoad& Load) final;
  virtual void DispatchSheetRecord(std::unique_ptr<TBaseRecord> aRecord, TSectionLoad& Load) = 0;
  // Points the matching sheet-setting reference at aRecord, which the sheet keeps.
  void SetSheetRecord(TBaseRecord* aRecord);
  void ResetSheetRecords();

  TSST* FSST = nullptr;  // the string table of the load under way; not owned

 private:
  void TakeDimensions(const TBaseRecord& aRecord);
  void TakeCodeName(std::unique_ptr<TBaseRecord> aRecord);
};

// A chart sheet, or a chart embedded in a worksheet's drawing.
class TVntChart : public TSheet {
 public:
  explicit TVntChart(TWorkbookGlobals* aWorkbookGlobals);
  TChartRecordList FChartRecords;
  std::unique_ptr<TContinueRecord> RemainingData;

  void Clear() override;
  std::int64_t TotalSize() const override;
  void LoadFromStream(TRecordStream& DataStream, TRecordHeader& RecordHeader, std::unique_ptr<TBOFRecord> First,
                      TSST& SST) override;
  void SaveToStream(TStream& DataStream) const override;
  void SaveRangeToStream(TStream& DataStream, int SheetIndex, const TXlsCellRange& CellRange) const override;

 protected:
  // Labels are dropped; the setting references point at records outside any
  // BEGIN...END block only.
  void DispatchSheetRecord(std::unique_ptr<TBaseRecord> aRecord, TSectionLoad& Load) override;

 private:
  // Depth of BEGIN...END nesting while loading. A counter rather than recursion, so a
  // stream of BEGIN records cannot exhaust the stack.
  int FDepth = 0;
};

// A macro sheet, module or any other kind: its records are held and written back.
class TVntUnsupportedSheet : public TSheet {
 public:
  explicit TVntUnsupportedSheet(TWorkbookGlobals* aWorkbookGlobals);
  TSheetRecordList FSheetRecords;

  void Clear() override;
  std::int64_t TotalSize() const override;
  void SaveToStream(TStream& DataStream) const override;
  void SaveRangeToStream(TStream& DataStream, int SheetIndex, const TXlsCellRange& CellRange) const override;

 protected:
  void DispatchSheetRecord(std::unique_ptr<TBaseRecord> aRecord, TSectionLoad& Load) override;
};

}  // namespace xls
