#include "grid/sheet_grid.h"

#include <algorithm>
#include <stdexcept>

namespace grid {
namespace {
const std::string kEmpty;
}

void TSheetGrid::Resize(int cols, int rows) {
  cols = std::max(cols, 1);
  rows = std::max(rows, 1);
  rows_.resize(static_cast<std::size_t>(rows));
  if (cols != col_count_ || rows != row_count_)
    for (auto& r : rows_) r.resize(static_cast<std::size_t>(cols));
  col_count_ = cols;
  row_count_ = rows;
  if (selection_top_ >= row_count_) selection_top_ = row_count_ - 1;
  selection_count_ = std::min(selection_count_, row_count_ - selection_top_);
}

const std::string& TSheetGrid::Cells(int col, int row) const {
  if (col < 0 || row < 0 || col >= col_count_ || row >= row_count_) return kEmpty;
  return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void TSheetGrid::SetCells(int col, int row, std::string text) {
  if (col < 0 || row < 0 || col >= col_count_ || row >= row_count_)
    throw std::out_of_range("Grid index out of range (" + std::to_string(col) + ", " + std::to_string(row) + ")");
  rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = std::move(text);
}

void TSheetGrid::ClearAll() {
  for (auto& r : rows_)
    for (auto& c : r) c.clear();
}

void TSheetGrid::SelectRows(int row, int count) {
  selection_top_ = std::clamp(row, 0, row_count_ - 1);
  selection_count_ = std::clamp(count, 1, row_count_ - selection_top_);
}

int TSheetGrid::SelectedRow(int index) const {
  if (index < 0 || index >= selection_count_) return -1;
  return selection_top_ + index;
}

}  // namespace grid
