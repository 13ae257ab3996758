/*
 * TPickList keeps its strings sorted with a selected index, -1 for none; TPairList keeps key/value
 * pairs in insertion order with a current row. Each change updates the list's own state first,
 * then tells the attached view, if any, and then announces the selection or current row again.
 * SetView replays the whole content to a newly attached view. With no view attached, the lists
 * work the same.
 */
#include "app/lists.h"

#include <algorithm>

namespace app {

// Folds only ASCII capitals, then compares bytes as unsigned: "b" sorts before "C", and "Nom" and
// "nom" compare equal.
bool PickListLess(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lx = static_cast<unsigned char>(x >= 'A' && x <= 'Z' ? x - 'A' + 'a' : x);
    auto ly = static_cast<unsigned char>(y >= 'A' && y <= 'Z' ? y - 'A' + 'a' : y);
    return lx < ly;
  });
}

void TPickList::Selected() {
  if (view_) view_->SelectionChanged(selected_);
}

void TPickList::Clear() {
  items_.clear();
  selected_ = -1;
  if (view_) view_->ItemsCleared();
  Selected();
}

void TPickList::Add(const std::string& item) {
  // upper_bound places a new item after any equal ones, so equal items keep their order: adding
  // "Nom" to {"Adresse", "nom"} gives index 2.
  auto at = std::upper_bound(items_.begin(), items_.end(), item, PickListLess);
  const int index = static_cast<int>(at - items_.begin());
  items_.insert(at, item);
  // An insert at or before the selection moves the selection down one place, so it keeps its item.
  if (selected_ >= index) ++selected_;
  if (view_) view_->ItemInserted(index, item);
  Selected();
}

void TPickList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
  // Deleting the selected item leaves nothing selected; deleting one above it moves the selection
  // up one place.
  if (selected_ == index) selected_ = -1;
  else if (selected_ > index) --selected_;
  if (view_) view_->ItemDeleted(index);
  Selected();
}

std::string TPickList::Item(int index) const {
  if (index < 0 || index >= Count()) return {};
  return items_[static_cast<std::size_t>(index)];
}

void TPickList::SetItemIndex(int index) {
  // Any index outside the items becomes -1.
  selected_ = index >= 0 && index < Count() ? index : -1;
  Selected();
}

bool TPickList::Select(const std::string& text) {
  // An exact, case-sensitive match; among equal items the first one is chosen.
  auto it = std::find(items_.begin(), items_.end(), text);
  SetItemIndex(it == items_.end() ? -1 : static_cast<int>(it - items_.begin()));
  return selected_ >= 0;
}

void TPickList::SetView(IPickListView* view) {
  view_ = view;
  if (!view_) return;
  view_->ItemsCleared();
  for (int i = 0; i < Count(); ++i) view_->ItemInserted(i, items_[static_cast<std::size_t>(i)]);
  Selected();
}

void TPairList::Clear() {
  rows_.clear();
  // The current row goes back to 0 even though the list is now empty.
  row_ = 0;
  if (view_) {
    view_->RowsCleared();
    view_->CurrentRowChanged(row_);
  }
}

void TPairList::InsertRow(const std::string& key, const std::string& value, bool append) {
  const int at = append ? PairCount() : 0;
  rows_.insert(rows_.begin() + at, {key, value});
  if (view_) {
    view_->RowInserted(at, key, value);
    view_->CurrentRowChanged(row_);
  }
}

bool TPairList::DeleteRow(int row) {
  if (row < 0 || row >= PairCount()) return false;
  rows_.erase(rows_.begin() + row);
  // Keeps the current row in range: with 3 pairs and row 2, deleting row 2 makes it row 1; row 0
  // stays 0 even when the list empties.
  if (row_ >= PairCount() && row_ > 0) row_ = PairCount() - 1;
  if (view_) {
    view_->RowDeleted(row);
    view_->CurrentRowChanged(row_);
  }
  return true;
}

std::string TPairList::Keys(int row) const {
  if (row < 0 || row >= PairCount()) return {};
  return rows_[static_cast<std::size_t>(row)].first;
}

// The value of the first pair with this key, or an empty string if there is none.
std::string TPairList::Values(const std::string& key) const {
  for (const auto& r : rows_)
    if (r.first == key) return r.second;
  return {};
}

void TPairList::SetRow(int row) {
  // Clamps into the pairs: with 3 pairs, 7 gives 2; with none, the upper bound max(-1, 0) gives 0.
  row_ = std::clamp(row, 0, std::max(PairCount() - 1, 0));
  if (view_) view_->CurrentRowChanged(row_);
}

void TPairList::SetView(IPairListView* view) {
  view_ = view;
  if (!view_) return;
  view_->RowsCleared();
  for (int i = 0; i < PairCount(); ++i) view_->RowInserted(i, rows_[static_cast<std::size_t>(i)].first, rows_[static_cast<std::size_t>(i)].second);
  view_->CurrentRowChanged(row_);
}

}  // namespace app
