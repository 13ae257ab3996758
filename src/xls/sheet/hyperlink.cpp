#include "xls/sheet/hyperlink.h"

namespace xls {

std::unique_ptr<TBaseRecord> THLinkRecord::DoCopyTo(TRecordMaker aMaker) const {
  auto copy = std::make_unique<THLinkRecord>(Id, Data);
  CopyContinuesTo(*copy);
  if (FHint) copy->FHint.reset(static_cast<TScreenTipRecord*>(FHint->DoCopyTo(aMaker).release()));
  return copy;
}

TCompanion THLinkRecord::AcceptCompanion(std::uint16_t aNextId) const {
  return aNextId == kIdScreenTip ? TCompanion::Attach : TCompanion::Refuse;
}

void THLinkRecord::AttachCompanion(std::unique_ptr<TBaseRecord> aCompanion) {
  if (auto* tip = dynamic_cast<TScreenTipRecord*>(aCompanion.get())) {
    aCompanion.release();
    AddHint(std::unique_ptr<TScreenTipRecord>(tip));
  }
}

void THLinkRecord::SaveToStream(TStream& Workbook) const {
  TBaseRecord::SaveToStream(Workbook);
  if (FHint) FHint->SaveToStream(Workbook);
}

std::int64_t THLinkRecord::TotalSize() const {
  return TBaseRecord::TotalSize() + (FHint ? FHint->TotalSize() : 0);
}

}  // namespace xls
