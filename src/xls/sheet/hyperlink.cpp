#include "xls/sheet/hyperlink.h"

#include "base/downcast.h"

namespace xls {

std::unique_ptr<TBaseRecord> THLinkRecord::DoCopyTo(TRecordMaker aMaker) const {
  auto copy = std::make_unique<THLinkRecord>(Id, Data);
  CopyContinuesTo(*copy);
  if (FHint) copy->FHint = TakeAs<TScreenTipRecord>(FHint->DoCopyTo(aMaker));
  return copy;
}

TCompanion THLinkRecord::AcceptCompanion(std::uint16_t aNextId) const {
  return aNextId == kIdScreenTip ? TCompanion::Attach : TCompanion::Refuse;
}

void THLinkRecord::AttachCompanion(std::unique_ptr<TBaseRecord> aCompanion) {
  if (auto tip = TakeAs<TScreenTipRecord>(aCompanion)) AddHint(std::move(tip));
}

void THLinkRecord::SaveToStream(TStream& Workbook) const {
  TBaseRecord::SaveToStream(Workbook);
  if (FHint) FHint->SaveToStream(Workbook);
}

std::int64_t THLinkRecord::TotalSize() const {
  return TBaseRecord::TotalSize() + (FHint ? FHint->TotalSize() : 0);
}

}  // namespace xls
