/*
 * Keeps each list's FTotalSize in step with its members: adding or inserting adds a record's
 * TotalSize, extracting subtracts it, and clearing resets it to 0. Null entries are allowed and
 * count as 0. The row/column list is sorted by column only when needed: Add clears Sorted, and
 * Find sorts the list before its binary search.
 */
#include "xls/records/record_list.h"

#include <algorithm>

namespace xls {

std::size_t TBaseRecordList::Add(std::unique_ptr<TBaseRecord> aRecord) {
  FTotalSize += aRecord ? aRecord->TotalSize() : 0;
  FList.push_back(std::move(aRecord));
  return FList.size() - 1;
}

void TBaseRecordList::Insert(std::size_t aIndex, std::unique_ptr<TBaseRecord> aRecord) {
  // An index past the end appends instead of failing.
  if (aIndex > FList.size()) aIndex = FList.size();
  FTotalSize += aRecord ? aRecord->TotalSize() : 0;
  FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(aIndex), std::move(aRecord));
}

void TBaseRecordList::Delete(std::size_t aIndex) { Extract(aIndex); }

std::unique_ptr<TBaseRecord> TBaseRecordList::Extract(std::size_t aIndex) {
  // at() throws std::out_of_range for a bad index before the list or the size is touched.
  std::unique_ptr<TBaseRecord> r = std::move(FList.at(aIndex));
  FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(aIndex));
  // The size is taken from the record after it has left the list, so a null entry subtracts
  // nothing.
  FTotalSize -= r ? r->TotalSize() : 0;
  return r;
}

void TBaseRecordList::Clear() {
  FList.clear();
  FTotalSize = 0;
}

void TBaseRecordList::SaveToStream(TStream& DataStream) const {
  for (const auto& r : FList)
    if (r) r->SaveToStream(DataStream);
}

void TBaseRecordList::CopyFrom(const TBaseRecordList& aList, TRecordMaker aMaker) {
  for (const auto& r : aList.FList) Add(TBaseRecord::CopyTo(r.get(), aMaker));
}

std::size_t TBaseRowColRecordList::Add(std::unique_ptr<TBaseRecord> aRecord) {
  Sorted = false;
  return TBaseRecordList::Add(std::move(aRecord));
}

void TBaseRowColRecordList::Insert(std::size_t aIndex, std::unique_ptr<TBaseRecord> aRecord) {
  // An insertion at the place Find reported keeps the order.
  TBaseRecordList::Insert(aIndex, std::move(aRecord));
}

void TBaseRowColRecordList::Sort() {
  // stable_sort keeps records that share a column in their current order.
  std::stable_sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) {
    return static_cast<const TBaseRowColRecord&>(*a).GetColumn() <
           static_cast<const TBaseRowColRecord&>(*b).GetColumn();
  });
  Sorted = true;
}

bool TBaseRowColRecordList::Find(int aItem, std::size_t& Index) {
  if (!Sorted) Sort();
  std::size_t lo = 0, hi = FList.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    // Lower bound: lo ends at the first member whose column is not below aItem. With columns 2, 5
    // and 9 and aItem 6, Index becomes 2 and the result is false.
    if (static_cast<const TBaseRowColRecord&>(*FList[mid]).GetColumn() < aItem)
      lo = mid + 1;
    else
      hi = mid;
  }
  Index = lo;
  return lo < FList.size() && static_cast<const TBaseRowColRecord&>(*FList[lo]).GetColumn() == aItem;
}

namespace {
bool Inside(const TBaseRowColRecord& r, const TXlsCellRange& c) {
  // Both ends of the range are inclusive.
  return r.GetRow() >= c.Top && r.GetRow() <= c.Bottom && r.GetColumn() >= c.Left && r.GetColumn() <= c.Right;
}
}  // namespace

void TBaseRowColRecordList::SaveRangeToStream(TStream& DataStream, const TXlsCellRange& CellRange) const {
  for (const auto& r : FList)
    if (Inside(static_cast<const TBaseRowColRecord&>(*r), CellRange)) r->SaveToStream(DataStream);
}

std::int64_t TBaseRowColRecordList::TotalRangeSize(const TXlsCellRange& CellRange) const {
  std::int64_t total = 0;
  for (const auto& r : FList)
    if (Inside(static_cast<const TBaseRowColRecord&>(*r), CellRange)) total += r->TotalSize();
  return total;
}

}  // namespace xls
