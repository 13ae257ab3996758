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

// What a section's Dispatch sees of the load beside the record it gets: the stream and
// the header of the next record, for the records that belong to the one dispatched (a
// conditional format's rules), and the id of the record before it.
struct TSectionLoad {
  TRecordStream& Stream;
  TRecordHeader& Header;
  std::uint16_t PreviousId = 0;

  // Loads the record whose header is in Header.
  std::unique_ptr<TBaseRecord> Next();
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
  // The one section loop every kind loads with: Clear, then load records one by one
  // until the EOF record, which becomes FEOF. A BOF inside the section goes to
  // LoadSubsection and is refused unless that takes it; ignored records are freed;
  // every other record goes to Dispatch, which keeps it or lets it go. First is the
  // section's BOF, already read; RecordHeader is left on the header after the EOF.
  void LoadSection(TRecordStream& DataStream, TRecordHeader& RecordHeader, std::unique_ptr<TBOFRecord> First);
  virtual void Dispatch(std::unique_ptr<TBaseRecord> aRecord, TSectionLoad& Load) = 0;
  // A section of its own inside this one (a chart in a worksheet's drawing), opened by
  // aBOF: loads it and answers true, or answers false when this section holds none
  // there. None by default.
  virtual bool LoadSubsection(std::unique_ptr<TBOFRecord> aBOF, TSectionLoad& Load);
  // Reads the record whose header is in Load.Header when the section keeps it without a
  // record object (a worksheet's plain cells) and answers true; otherwise reads nothing
  // and answers false. None by default.
  virtual bool TakePlainRecord(TSectionLoad& Load);

 private:
  void SetEOF(std::unique_ptr<TBaseRecord> aRecord);
};

}  // namespace xls
