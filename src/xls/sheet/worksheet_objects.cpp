// The worksheet's comments as readers want them.
#include "xls/sheet/worksheet.h"

namespace xls {

std::vector<TWorkSheet::TCellComment> TWorkSheet::GetComments() const {
  std::vector<TCellComment> out;
  for (std::size_t r = 0; r < FNotes.Count(); ++r) {
    TNoteRecordList* row = FNotes.Row(r);
    if (!row || row->Count() == 0) continue;
    if (!row->Sorted) row->Sort();
    for (std::size_t i = 0; i < row->Count(); ++i) {
      const TNoteRecord* n = (*row)[i];
      out.push_back({int(n->GetRow()), int(n->GetColumn()), n->GetText()});
    }
  }
  return out;
}

std::u16string TWorkSheet::GetComment(int aRow, int aCol) const {
  const TNoteRecord* n = FNotes.Find(aRow, aCol);
  return n ? n->GetText() : std::u16string();
}

}  // namespace xls
