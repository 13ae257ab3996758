#include "app/grid_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace {

TEST(GridLoader, PlacesSheetCellsFromRowAndColumnOne) {
  grid::TSheetGrid g;
  app::LoadGridFromText("\xEF\xBB\xBF" "a\tb\r\n\nc\t\td\n", g);
  EXPECT_EQ(g.RowCount(), 4);
  EXPECT_EQ(g.ColCount(), 4);
  EXPECT_EQ(g.Cells(1, 1), "a");
  EXPECT_EQ(g.Cells(2, 1), "b");
  EXPECT_EQ(g.Cells(1, 2), "");
  EXPECT_EQ(g.Cells(3, 3), "d");
  EXPECT_EQ(g.Cells(0, 1), "");
  EXPECT_EQ(g.Cells(1, 0), "");
  EXPECT_THROW(app::LoadGridFromFile((std::filesystem::path(X2V_BINARY_DIR) / "grid-loader-test-absent.tsv").string(), g), std::exception);
}

// A few bytes of text can declare a huge grid (one line of many tabs and many
// short lines); the grid is refused beyond what a worksheet holds (65536 rows of
// 256 columns) instead of allocating a cell for every row and column.
TEST(GridLoader, RefusesTextBeyondAWorksheet) {
  grid::TSheetGrid g;
  EXPECT_THROW(app::LoadGridFromText(std::string(256, '\t') + "\n", g), std::runtime_error) << "257 columns";
  EXPECT_THROW(app::LoadGridFromText(std::string(65537, '\n'), g), std::runtime_error) << "65537 lines";
  EXPECT_THROW(app::LoadGridFromText(std::string(1 << 20, '\t') + std::string(1 << 20, '\n'), g), std::runtime_error);
  EXPECT_EQ(g.RowCount(), 1) << "a refused text leaves the grid as it was";

  app::LoadGridFromText(std::string(255, '\t') + "x\ny", g);
  EXPECT_EQ(g.ColCount(), 257);
  EXPECT_EQ(g.Cells(256, 1), "x");
  app::LoadGridFromText(std::string(65535, '\n') + "z", g);
  EXPECT_EQ(g.RowCount(), 65537);
  EXPECT_EQ(g.Cells(1, 65536), "z");
}

}  // namespace
