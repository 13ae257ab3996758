// A BOF...EOF section of the workbook stream, and the loop every section loads with.
#pragma once

#include <cstdint>
#include <memory>

#include "xls/records/base_record.h"
#include "xls/records/cell_value.h"
#include "xls/records/record_stream.h"

namespace xls {

inline constexpr std::uint16_t kBofGlobals = 0x0005;
inline constexpr std::uint16_t kBofWorksheet = 0x0010;
inline constexpr std::uint16_t kBofChart = 0x0020;

// Opens every section; only BIFF8 (version 0x0600) streams are read.
class TBOFRecord : public TBaseRecord {
 public:
  TBOFRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);
  std::uint16_t GetBOFType() const { return GetU16(2); }
};

class TEOFRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
};

// BEGIN and END bracket the nested blocks of a chart's records.
class TBeginRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
};
class TEndRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
};

class TBaseSection {
 public:
  virtual ~TBaseSection() = default;

  std::unique_ptr<TBOFRecord> FBOF;
  std::unique_ptr<TEOFRecord> FEOF;

  virtual void Clear();
  virtual std::int64_t TotalSize() const;
  virtual std::int64_t TotalRangeSize(int SheetIndex, const TXlsCellRange& CellRange) const;
  virtual void SaveToStream(TStream& DataStream) const = 0;
  virtual void SaveRangeToStream(TStream& DataStream, int SheetIndex, const TXlsCellRange& CellRange) const = 0;

 protected:
  // The section loop: Clear, then load records one by one and hand each to Dispatch
  // until the EOF record; a BOF inside the section is refused and ignored records are
  // freed before Dispatch sees them. Dispatch keeps the record or lets it go.
  void LoadSection(TRecordStream& DataStream, TRecordHeader& RecordHeader, std::unique_ptr<TBOFRecord> First);
  virtual void Dispatch(std::unique_ptr<TBaseRecord> aRecord) = 0;
  // Keeps an EOF record (id 0x000A) as FEOF.
  void SetEOF(std::unique_ptr<TBaseRecord> aRecord);
};

}  // namespace xls
