// Formula cells and the records that travel with a formula.
#pragma once

#include <memory>
#include <string>

#include "xls/records/base_record.h"

namespace xls {

// ARRAY: the formula of an array of cells, kept with the FORMULA before it.
class TArrayRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
};

// TABLE: a data table, kept with the FORMULA before it.
class TTableRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
};

class TFormulaRecord : public TCellRecord {
 public:
  TFormulaRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);

  std::unique_ptr<TArrayRecord> FArrayRecord;  // owned, or none
  std::unique_ptr<TTableRecord> FTableRecord;  // owned, or none

  TArrayRecord* ArrayRecord() const { return FArrayRecord.get(); }
  TTableRecord* TableRecord() const { return FTableRecord.get(); }
  void SetArrayRecord(std::unique_ptr<TArrayRecord> aRecord) { FArrayRecord = std::move(aRecord); }
  void SetTableRecord(std::unique_ptr<TTableRecord> aRecord) { FTableRecord = std::move(aRecord); }

  std::unique_ptr<TBaseRecord> DoCopyTo() const override;
  void SaveToStream(TStream& Workbook) const override;
  std::int64_t TotalSize() const override;
};

// SHRFMLA: a formula shared by a block of cells.
class TShrFmlaRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  std::int32_t Key = 0;  // column * 65536 + row of the FORMULA read just before it
};

// STRING: the text result of the formula before it; the formula writes it back.
class TStringRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  std::u16string Value() const;
  void SaveToStream(TStream&) const override {}
  std::int64_t TotalSize() const override { return 0; }
};

}  // namespace xls
