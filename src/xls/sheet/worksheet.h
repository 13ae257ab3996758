// A worksheet section. Its records are kept in file order, split at the WINDOW2
// record; LABELSST cells are attached to the shared string table as they arrive.
#pragma once

#include <memory>
#include <vector>

#include "xls/sheet/sheet.h"

namespace xls {

class TWorkSheet : public TSheet {
 public:
  using TSheet::TSheet;

  TBaseRecordList FMiscRecords1;  // records before WINDOW2
  TBaseRecordList FMiscRecords2;  // records from WINDOW2 on
  // Charts embedded in the sheet's drawing, in the order their substreams appear.
  std::vector<std::unique_ptr<TVntChart>> FEmbeddedCharts;

  void Clear() override;
  std::int64_t TotalSize() const override;
  void LoadFromStream(TRecordStream& DataStream, TRecordHeader& RecordHeader, std::unique_ptr<TBOFRecord> First,
                      TSST& SST) override;
  void SaveToStream(TStream& DataStream) const override;
  void SaveRangeToStream(TStream& DataStream, int SheetIndex, const TXlsCellRange& CellRange) const override;

 protected:
  void Dispatch(std::unique_ptr<TBaseRecord> aRecord) override;

 private:
  TSST* FLoadSST = nullptr;
  bool FAfterWindow2 = false;
};

}  // namespace xls
