// Hyperlink records and the screen tip that travels with one.
#pragma once

#include <memory>

#include "xls/records/base_record.h"

namespace xls {

// HLINKTOOLTIP: the screen tip of the hyperlink before it.
class TScreenTipRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
};

class THLinkRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;

  std::unique_ptr<TScreenTipRecord> FHint;  // owned, or none

  void AddHint(std::unique_ptr<TScreenTipRecord> aHint) { FHint = std::move(aHint); }
  // The screen tip after a hyperlink becomes its hint.
  TCompanion AcceptCompanion(std::uint16_t aNextId) const override;
  void AttachCompanion(std::unique_ptr<TBaseRecord> aCompanion) override;
  std::unique_ptr<TBaseRecord> DoCopyTo(TRecordMaker aMaker) const override;
  void SaveToStream(TStream& Workbook) const override;
  std::int64_t TotalSize() const override;
};

}  // namespace xls
