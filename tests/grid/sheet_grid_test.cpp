#include "grid/sheet_grid.h"

#include <gtest/gtest.h>

namespace {

using grid::TSheetGrid;

TEST(SheetGrid, StartsAsTheWindowsGridAndResizesKeepingCells) {
  TSheetGrid g;
  EXPECT_EQ(g.ColCount(), 8);
  EXPECT_EQ(g.RowCount(), 1);
  g.SetRowCount(3);
  g.SetColCount(3);
  g.SetCells(2, 2, "x");
  g.SetCells(1, 1, "h");
  g.SetColCount(10);
  g.SetRowCount(5);
  EXPECT_EQ(g.Cells(2, 2), "x");
  EXPECT_EQ(g.Cells(9, 4), "");
  // Shrinking drops the cells beyond the new size; growing again gives them empty.
  g.SetColCount(2);
  g.SetColCount(3);
  EXPECT_EQ(g.Cells(2, 2), "");
  EXPECT_EQ(g.Cells(1, 1), "h");
  g.SetRowCount(0);
  EXPECT_EQ(g.RowCount(), 1);
  g.ClearAll();
  EXPECT_EQ(g.Cells(1, 0), "");
}

TEST(SheetGrid, ReadsOutsideAreEmptyWritesOutsideThrow) {
  TSheetGrid g;
  for (auto [c, r] : {std::pair{-1, 0}, {0, -1}, {8, 0}, {0, 1}, {1 << 30, 1 << 30}}) {
    EXPECT_EQ(g.Cells(c, r), "");
    EXPECT_THROW(g.SetCells(c, r, "x"), std::out_of_range);
  }
}

TEST(SheetGrid, RowSelectionIsClampedIntoTheGrid) {
  TSheetGrid g;
  g.SetRowCount(10);
  g.SelectRows(4, 1);
  EXPECT_EQ(g.SelectedRow(0), 4);
  EXPECT_EQ(g.SelectedRow(1), -1);
  g.SelectRows(8, 5);
  EXPECT_EQ(g.SelectedRowCount(), 2);
  EXPECT_EQ(g.SelectedRow(1), 9);
  g.SelectRows(50, 1);
  EXPECT_EQ(g.SelectedRow(0), 9);
  g.SetRowCount(3);
  EXPECT_EQ(g.SelectedRow(0), 2);
}

}  // namespace
