// Display-free string grid: text cells addressed as [column, row] from 0, row and
// column counts, and a row selection. The field mapping reads it; the grid import
// fills it; a window shows it. Per-cell attributes (sizes, merges, comments,
// pictures, fonts, colours) are meant to live beside the text store, keyed the same
// way, so the text interface below stays as it is when they are added.
#pragma once

#include <string>
#include <vector>

namespace grid {

class TSheetGrid {
 public:
  // A new grid has 8 columns and 1 row, as the window's grid starts.
  TSheetGrid() { Resize(8, 1); }

  int ColCount() const { return col_count_; }
  int RowCount() const { return row_count_; }
  // Growing adds empty cells; shrinking drops the cells beyond the new count. Counts
  // below 1 are raised to 1.
  void SetColCount(int count) { Resize(count, row_count_); }
  void SetRowCount(int count) { Resize(col_count_, count); }

  // Reading outside the grid gives an empty text; writing there throws
  // std::out_of_range.
  const std::string& Cells(int col, int row) const;
  void SetCells(int col, int row, std::string text);

  // Empties every cell; the counts stay.
  void ClearAll();

  // Selects count whole rows starting at row (clamped into the grid).
  void SelectRows(int row, int count);
  // The i-th selected row (0 = the first); -1 when there is no such row.
  int SelectedRow(int index) const;
  int SelectedRowCount() const { return selection_count_; }

  // Grouping of many writes; a view repaints once at the end. Calls nest.
  void BeginUpdate() { ++update_depth_; }
  void EndUpdate() {
    if (update_depth_ > 0) --update_depth_;
  }
  bool Updating() const { return update_depth_ > 0; }

 private:
  void Resize(int cols, int rows);

  int col_count_ = 0;
  int row_count_ = 0;
  // Row-major: rows_[row][col].
  std::vector<std::vector<std::string>> rows_;
  int selection_top_ = 0;
  int selection_count_ = 1;
  int update_depth_ = 0;
};

}  // namespace grid
