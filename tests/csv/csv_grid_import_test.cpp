/*
 * Writes CSV bytes to temporary files and checks how ImportCsvFile fills a TSheetGrid: lines from
 * row 1, fields from column 1, extra fields widening the grid, quoted line breaks kept, and a
 * malformed file throwing without touching earlier content.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/excel_exception.h"
#include "csv/csv_grid_import.h"
#include "grid/sheet_grid.h"

namespace {

std::string WriteFile(const std::string& name, const std::string& bytes) {
  const auto path = std::filesystem::temp_directory_path() / ("x2v-csv-" + name + ".csv");
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

TEST(CsvGridImport, PlacesLinesFromGridRowOneAndKeepsExtraFields) {
  const std::string path = WriteFile("import", "Nom;Portable\nDupont;0612345678;extra\n\"L\xE9vy\";\"a\nb\"\n");
  grid::TSheetGrid g;
  csv::ImportCsvFile(path, g);
  // Four rows are the fixed row plus three lines; four columns are the fixed column plus the
  // widest line's three fields.
  EXPECT_EQ(g.RowCount(), 4);
  EXPECT_EQ(g.ColCount(), 4);
  EXPECT_EQ(g.Cells(1, 1), "Nom");
  EXPECT_EQ(g.Cells(2, 2), "0612345678");
  EXPECT_EQ(g.Cells(3, 2), "extra");
  EXPECT_EQ(g.Cells(1, 3), "L\xC3\xA9vy");
  EXPECT_EQ(g.Cells(2, 3), "a\r\nb");
  EXPECT_EQ(g.Cells(0, 1), "");
  std::filesystem::remove(path);
}

TEST(CsvGridImport, AFailedImportLeavesTheGrid) {
  const std::string good = WriteFile("good", "a,b\n1,2\n");
  // The quote opened before 1 is never closed.
  const std::string bad = WriteFile("bad", "a,b\n\"1,2\n");
  grid::TSheetGrid g;
  csv::ImportCsvFile(good, g);
  EXPECT_THROW(csv::ImportCsvFile(bad, g), xls::EExcelException);
  EXPECT_EQ(g.Cells(2, 2), "2");
  std::filesystem::remove(good);
  std::filesystem::remove(bad);
}

}  // namespace
