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

TEST(SheetGrid, MergesAreClippedReplacedAndQueried) {
  TSheetGrid g;
  g.SetColCount(5);
  g.SetRowCount(5);
  g.MergeCells(3, 3, 10, 10);  // clipped to the grid
  EXPECT_EQ(g.MergedBounds(4, 4), (grid::TMergedCell{3, 3, 2, 2}));
  EXPECT_TRUE(g.IsMergedCovered(4, 3));
  EXPECT_FALSE(g.IsMergedCovered(3, 3));
  g.MergeCells(1, 1, 3, 1);
  g.MergeCells(2, 1, 1, 3);  // overlaps the first merge, which is undone
  EXPECT_EQ(g.MergedBounds(1, 1), (grid::TMergedCell{1, 1, 1, 1}));
  EXPECT_EQ(g.MergedBounds(2, 3), (grid::TMergedCell{2, 1, 1, 3}));
  EXPECT_THROW(g.MergeCells(5, 0, 2, 2), std::out_of_range);
  // Shrinking clips merges and drops those that start outside; a merge clipped to one
  // cell is gone.
  g.SetRowCount(4);
  EXPECT_EQ(g.MergedBounds(3, 3), (grid::TMergedCell{3, 3, 2, 1}));
  g.SetColCount(4);
  EXPECT_EQ(g.MergedBounds(3, 3), (grid::TMergedCell{3, 3, 1, 1}));
  EXPECT_EQ(g.MergedCells().size(), 1u);
  g.ClearAll();
  EXPECT_TRUE(g.MergedCells().empty());
}

TEST(SheetGrid, SparseStoreAttributesAndContentHandOver) {
  TSheetGrid g;
  g.SetColCount(257);
  g.SetRowCount(65537);
  g.SetCells(256, 65536, "last");
  g.SetCells(1, 1, "");
  EXPECT_EQ(g.Cells(256, 65536), "last");
  EXPECT_EQ(g.Cells(255, 65536), "");
  g.SetRowHeights(3, 40);
  g.SetColWidths(2, 90);
  g.SetDefaultRowHeight(20);
  EXPECT_EQ(g.RowHeights(3), 40);
  EXPECT_EQ(g.RowHeights(4), 20);
  EXPECT_EQ(g.ColWidths(2), 90);
  g.CreatePicture(5, 6).Type = "png";
  g.SetAlignments(5, 6, grid::taCenter);
  ASSERT_EQ(g.Pictures().size(), 1u);
  EXPECT_EQ(g.Pictures()[0].Row, 6);
  EXPECT_EQ(g.Alignments(5, 6), grid::taCenter);
  EXPECT_EQ(g.Alignments(5, 7), grid::taLeftJustify);
  // Shrinking drops attributes outside; growing again does not bring them back.
  g.SetColCount(5);
  g.SetColCount(10);
  EXPECT_EQ(g.Picture(5, 6), nullptr);
  EXPECT_EQ(g.Alignments(5, 6), grid::taLeftJustify);

  // Taking another grid's content keeps the update bracket and clamps the selection.
  g.SelectRows(60000, 2);
  g.BeginUpdate();
  TSheetGrid other;
  other.SetRowCount(3);
  other.SetCells(1, 2, "new");
  other.MergeCells(1, 1, 2, 1);
  g.TakeContent(std::move(other));
  EXPECT_TRUE(g.Updating());
  EXPECT_EQ(g.RowCount(), 3);
  EXPECT_EQ(g.Cells(1, 2), "new");
  EXPECT_EQ(g.Cells(256, 65536), "");
  EXPECT_EQ(g.RowHeights(3), 24);
  EXPECT_EQ(g.MergedCells().size(), 1u);
  EXPECT_EQ(g.SelectedRow(0), 2);
  EXPECT_EQ(g.SelectedRowCount(), 1);
}

}  // namespace
