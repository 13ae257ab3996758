#include "xls/sheet/cell_store.h"

#include <algorithm>

#include "xls/sheet/cell_types.h"
#include "xls/sheet/sst.h"

namespace xls {

// ---- rows ----

bool TRowRecordList::HasRow(int aRow) const {
  return aRow >= 0 && std::size_t(aRow) < FList.size() && FList[std::size_t(aRow)] != nullptr;
}

TRowRecord* TRowRecordList::operator[](int aRow) const {
  if (!HasRow(aRow)) Fail(kErrMissingRow, {aRow});
  return FList[std::size_t(aRow)].get();
}

void TRowRecordList::AddRecord(std::unique_ptr<TRowRecord> aRecord) {
  // The row accessors read up to offset 15; a shorter ROW record is refused here
  // rather than failing on some later lookup.
  aRecord->RequireSize(16);
  const std::size_t row = aRecord->GetRow();
  if (row < FList.size()) {
    if (!FList[row]) FList[row] = std::move(aRecord);
    return;
  }
  FList.resize(row);
  FList.push_back(std::move(aRecord));
}

void TRowRecordList::AddStandardRow(int aRow) {
  std::vector<std::uint8_t> d(16, 0);
  xls::SetU16(d.data(), d.size(), 0, static_cast<std::uint16_t>(aRow));
  xls::SetU16(d.data(), d.size(), 6, 255);
  d[13] = 1;
  xls::SetU16(d.data(), d.size(), 14, 15);
  AddRecord(std::make_unique<TRowRecord>(kIdRow, std::move(d)));
}

// ---- columns ----

void TColInfoList::Add(std::unique_ptr<TColInfo> aItem) {
  FList.push_back(std::move(aItem));
  Sorted = false;
}

void TColInfoList::AddRecord(const TColInfoRecord& aRecord) {
  const TColInfoDat d = aRecord.D();
  // A sheet has 256 columns; files often close the last range with column 256, and a
  // damaged one could ask for 65,536 entries per record.
  const int last = std::min<int>(d.LastColumn, kMaxCol);
  for (int c = d.FirstColumn; c <= last; ++c)
    Add(std::make_unique<TColInfo>(TColInfo{static_cast<std::uint16_t>(c), d.Width, d.XF, d.Options}));
}

void TColInfoList::Sort() {
  std::stable_sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) { return a->Column < b->Column; });
  Sorted = true;
}

bool TColInfoList::Find(int aColumn, std::size_t& Index) {
  if (!Sorted) Sort();
  auto it = std::lower_bound(FList.begin(), FList.end(), aColumn,
                             [](const auto& c, int col) { return c->Column < col; });
  Index = static_cast<std::size_t>(it - FList.begin());
  return it != FList.end() && (*it)->Column == aColumn;
}

const TColInfo* TColInfoList::Get(int aColumn) {
  std::size_t i = 0;
  return Find(aColumn, i) ? FList[i].get() : nullptr;
}

// ---- cells ----

void TCellList::AddRecord(std::unique_ptr<TCellRecord> aRecord) {
  // A sheet has 256 columns; a damaged MULRK or MULBLANK can run past the last one.
  // Such cells are dropped so that every stored cell can be read back.
  if (aRecord->GetColumn() > kMaxCol) return;
  const std::size_t row = aRecord->GetRow();
  while (FList.size() <= row) FList.push_back(std::make_unique<TCellRecordList>());
  FList[row]->Add(std::move(aRecord));
}

TCellRecord* TCellList::Find(int Row, int Col) const {
  if (Row < 0 || std::size_t(Row) >= FList.size()) return nullptr;
  TCellRecordList& cells = *FList[std::size_t(Row)];
  std::size_t i = 0;
  return cells.Find(Col, i) ? cells[i] : nullptr;
}

void TCellList::GetValueX2(int Row, int Col, TRTFRunList* RTFRuns, TXlsCellValue& V) const {
  if (Row < 0 || Row > kMaxRow) Fail(kErrInvalidRow, {Row});
  if (Col < 0 || Col > kMaxCol) Fail(kErrInvalidColumn, {Col});
  if (RTFRuns) RTFRuns->clear();
  V = TXlsCellValue{};
  const TCellRecord* cell = Find(Row, Col);
  if (!cell) return;
  V.XF = cell->GetXF();
  V.IsFormula = cell->Id == 0x0006;
  if (RTFRuns) {
    if (const auto* sst = dynamic_cast<const TLabelSSTRecord*>(cell)) {
      TRichString s = sst->AsRichString();
      V.Value = ToUtf8(s.Value);
      *RTFRuns = std::move(s.RTFRuns);
      return;
    }
    if (const auto* rs = dynamic_cast<const TRStringRecord*>(cell)) {
      TRichString s = rs->AsRichString();
      V.Value = ToUtf8(s.Value);
      *RTFRuns = std::move(s.RTFRuns);
      return;
    }
  }
  V.Value = cell->GetValue();
}

TCells::TCells() { FCellList.FRowRecordList = &FRowList; }

void TCells::Clear() {
  FRowList.Clear();
  FCellList.Clear();
}

void TCells::FixRows() {
  if (FRowList.Count() >= FCellList.Count()) return;
  const std::size_t n = FCellList.Count();
  for (std::size_t r = 0; r < n; ++r)
    if (FCellList[r].Count() > 0 && !FRowList.HasRow(int(r))) FRowList.AddStandardRow(int(r));
  if (!FRowList.HasRow(int(n - 1))) FRowList.AddStandardRow(int(n - 1));
}

}  // namespace xls
