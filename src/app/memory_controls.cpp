/*
 * Keeps a sorted pick list and a pair list in plain vectors, with no view to notify. Add places
 * each item by TextLess, and the selected index and the current row are adjusted by hand after
 * every insert and delete, so they keep pointing at the same item or at a valid pair.
 */
#include "app/memory_controls.h"

#include <algorithm>

namespace app {
namespace {
// Items sort as text, ignoring the case of ASCII letters, as the platform's sorted
// lists do for the texts this program puts in them.
bool TextLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lx = static_cast<unsigned char>(x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x);
    auto ly = static_cast<unsigned char>(y >= 'A' && y <= 'Z' ? y - 'A' + 'a' : y);
    return lx < ly;
  });
}
}  // namespace

void TMemoryPickList::Clear() {
  items_.clear();
  selected_ = -1;
}

void TMemoryPickList::Add(const std::string& item) {
  // upper_bound puts the new item after any equal ones, ignoring case; adding "b" to {"a", "B",
  // "c"} compares equal to "B" and lands at index 2.
  auto at = std::upper_bound(items_.begin(), items_.end(), item, TextLess);
  int index = static_cast<int>(at - items_.begin());
  items_.insert(at, item);
  // A selection at or after the insert point moves down one; -1 stays -1 because index is never
  // negative.
  if (selected_ >= index) ++selected_;
}

void TMemoryPickList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
  // Deleting the selected item clears the selection; items after it move up one, and so does the
  // selection.
  if (selected_ == index) selected_ = -1;
  else if (selected_ > index) --selected_;
}

std::string TMemoryPickList::Item(int index) const {
  if (index < 0 || index >= Count()) return {};
  return items_[static_cast<std::size_t>(index)];
}

void TMemoryPickList::SetItemIndex(int index) { selected_ = index >= 0 && index < Count() ? index : -1; }

bool TMemoryPickList::Select(const std::string& text) {
  // The match is exact and case-sensitive, unlike the sort order, and the first equal item wins.
  auto it = std::find(items_.begin(), items_.end(), text);
  SetItemIndex(it == items_.end() ? -1 : static_cast<int>(it - items_.begin()));
  return selected_ >= 0;
}

void TMemoryPairList::Clear() {
  rows_.clear();
  row_ = 0;
}

void TMemoryPairList::InsertRow(const std::string& key, const std::string& value, bool append) {
  if (append) rows_.emplace_back(key, value);
  else rows_.insert(rows_.begin(), {key, value});
}

bool TMemoryPairList::DeleteRow(int row) {
  if (row < 0 || row >= PairCount()) return false;
  rows_.erase(rows_.begin() + row);
  // The row keeps its number unless it now lies past the end; the row_ > 0 check leaves an emptied
  // list at row 0 instead of -1.
  if (row_ >= PairCount() && row_ > 0) row_ = PairCount() - 1;
  return true;
}

std::string TMemoryPairList::Keys(int row) const {
  if (row < 0 || row >= PairCount()) return {};
  return rows_[static_cast<std::size_t>(row)].first;
}

std::string TMemoryPairList::Values(const std::string& key) const {
  // When a key repeats, the first row with it wins.
  for (const auto& r : rows_)
    if (r.first == key) return r.second;
  return {};
}

}  // namespace app
