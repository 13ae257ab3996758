// The chart records that are decoded: BRAI, the series data reference, kept in a
// cache of the chart's record list so that reference edits find them quickly.
#pragma once

#include <cstdint>
#include <vector>

#include "xls/records/base_record.h"
#include "xls/records/record_list.h"

namespace xls {

inline constexpr std::uint16_t kIdChartAI = 0x1051;

class TChartRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
};

class TChartAIRecord : public TChartRecord {
 public:
  using TChartRecord::TChartRecord;
  std::uint16_t Flags() const { return Data.size() >= 2 ? GetU16(0) : 0; }
  // Formula size, clamped to the bytes after the 8-byte head.
  std::uint16_t FLen() const;
  std::vector<std::uint8_t> Tokens() const;
};

class TChartRecordList : public TBaseRecordList {
 public:
  std::vector<TChartAIRecord*> AICache;  // not owned, in the order added

  std::size_t Add(std::unique_ptr<TBaseRecord> aRecord) override;
  void Insert(std::size_t aIndex, std::unique_ptr<TBaseRecord> aRecord) override;
  void Delete(std::size_t aIndex) override;
  void Clear();
};

}  // namespace xls
