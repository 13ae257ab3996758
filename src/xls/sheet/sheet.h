// Sheet sections: the common base and the kinds whose records are only held.
#pragma once

#include <memory>

#include "xls/records/base_section.h"
#include "xls/records/record_list.h"

namespace xls {

class TWorkbookGlobals;

using TSheetRecordList = TBaseRecordList;
class TSST;

class TSheet : public TBaseSection {
 public:
  explicit TSheet(TWorkbookGlobals* aWorkbookGlobals) : FWorkbookGlobals(aWorkbookGlobals) {}
  TWorkbookGlobals* FWorkbookGlobals;  // not owned
};

// A chart sheet, or a chart embedded in a worksheet's drawing.
class TVntChart : public TSheet {
 public:
  using TSheet::TSheet;
  TBaseRecordList FChartRecords;
  std::unique_ptr<TContinueRecord> RemainingData;

  void Clear() override;
  std::int64_t TotalSize() const override;
  void LoadFromStream(TRecordStream& DataStream, TRecordHeader& RecordHeader, std::unique_ptr<TBOFRecord> First,
                      TSST& SST) override;
  void SaveToStream(TStream& DataStream) const override;
  void SaveRangeToStream(TStream& DataStream, int SheetIndex, const TXlsCellRange& CellRange) const override;

 protected:
  void Dispatch(std::unique_ptr<TBaseRecord> aRecord) override;
  TSST* FLoadSST = nullptr;
};

// A macro sheet, module or any other kind: its records are held and written back.
class TVntUnsupportedSheet : public TSheet {
 public:
  using TSheet::TSheet;
  TSheetRecordList FSheetRecords;

  void Clear() override;
  std::int64_t TotalSize() const override;
  void LoadFromStream(TRecordStream& DataStream, TRecordHeader& RecordHeader, std::unique_ptr<TBOFRecord> First,
                      TSST& SST) override;
  void SaveToStream(TStream& DataStream) const override;
  void SaveRangeToStream(TStream& DataStream, int SheetIndex, const TXlsCellRange& CellRange) const override;

 protected:
  void Dispatch(std::unique_ptr<TBaseRecord> aRecord) override;
  TSST* FLoadSST = nullptr;
};

}  // namespace xls
