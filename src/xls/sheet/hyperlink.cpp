#include "xls/sheet/hyperlink.h"

namespace xls {

std::unique_ptr<TBaseRecord> THLinkRecord::DoCopyTo() const {
  auto copy = std::make_unique<THLinkRecord>(Id, Data);
  CopyContinuesTo(*copy);
  if (FHint) copy->FHint.reset(static_cast<TScreenTipRecord*>(FHint->DoCopyTo().release()));
  return copy;
}

void THLinkRecord::SaveToStream(TStream& Workbook) const {
  TBaseRecord::SaveToStream(Workbook);
  if (FHint) FHint->SaveToStream(Workbook);
}

std::int64_t THLinkRecord::TotalSize() const {
  return TBaseRecord::TotalSize() + (FHint ? FHint->TotalSize() : 0);
}

}  // namespace xls
