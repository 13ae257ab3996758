// Conditional formats: a CONDFMT record with its ranges and the CF records after it.
// The formats and flags are kept as read; evaluating them is not the reader's job.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "xls/records/base_record.h"
#include "xls/records/record_list.h"
#include "xls/records/record_stream.h"
#include "xls/sheet/cell_store.h"

namespace xls {

inline constexpr std::uint16_t kIdCondFmt = 0x01B0;
inline constexpr std::uint16_t kIdCF = 0x01B1;
inline constexpr std::string_view kErrInvalidCondFmt = "Invalid conditional format record";

struct TExcelRange {
  std::uint16_t R1 = 0, R2 = 0, C1 = 0, C2 = 0;
  bool operator==(const TExcelRange&) const = default;
};

class TRangeValuesList {
 public:
  TRangeValuesList(int aMaxRangesPerRecord, int aOtherDataLen)
      : MaxRangesPerRecord(aMaxRangesPerRecord), FOtherDataLen(aOtherDataLen) {}
  const int MaxRangesPerRecord;
  const int FOtherDataLen;
  std::vector<TExcelRange> FList;
  std::size_t Count() const { return FList.size(); }
  const TExcelRange& operator[](std::size_t i) const { return FList.at(i); }
};

class TCondFmtRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
};

class TCFRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  std::uint8_t CfType() const { return Data.size() >= 1 ? GetU8(0) : 0; }
  std::uint8_t Op() const { return Data.size() >= 2 ? GetU8(1) : 0; }
  std::uint16_t Cce1() const { return Data.size() >= 4 ? GetU16(2) : 0; }
  std::uint16_t Cce2() const { return Data.size() >= 6 ? GetU16(4) : 0; }
  // The formula tokens at the end of the body; empty when the sizes do not fit it.
  std::vector<std::uint8_t> Formula1() const;
  std::vector<std::uint8_t> Formula2() const;
};

class TCFRecordList : public TTypedRecordList<TCFRecord> {};

class TCondFmt : public TRangeEntry {
 public:
  std::uint16_t Flag = 0;
  TExcelRange AllRange;
  TCFRecordList CFs;
  TRangeValuesList RangeValuesList{513, 12};

  // First is the CONDFMT record just read; its CF records follow in the stream.
  void LoadFromStream(TRecordStream& DataStream, TRecordHeader& RecordHeader, std::unique_ptr<TBaseRecord> First);
};

}  // namespace xls
