/*
 * Reads a CSV file, writes its non-empty fields into a new grid shaped like the target, then swaps
 * that content in.
 */
#include "csv/csv_grid_import.h"

#include "base/excel_exception.h"
#include "csv/csv_reader.h"
#include "grid/import_helpers.h"

namespace csv {

void ImportCsvFile(const std::string& path, grid::TSheetGrid& grid) {
  const TCsvTable table = ReadCsvFile(path);
  const std::size_t cols = table.ColumnCount();
  if (table.Rows.size() > kMaxCsvRows || cols > kMaxCsvFields)
    xls::Fail("The text file holds more than a sheet does (%d lines of %d fields)", {kMaxCsvRows, kMaxCsvFields});
  // Column and row 0 stay empty, so a table of 3 fields by 2 lines needs 4 columns and 3 rows.
  grid::TSheetGrid fresh = grid::FreshGridLike(grid, int(cols) + 1, int(table.Rows.size()) + 1);
  for (std::size_t r = 0; r < table.Rows.size(); ++r)
    for (std::size_t c = 0; c < table.Rows[r].size(); ++c)
      if (!table.Rows[r][c].empty()) fresh.SetCells(int(c) + 1, int(r) + 1, grid::CrLfBreaks(table.Rows[r][c]));
  grid::ReplaceContent(grid, std::move(fresh));
}

}  // namespace csv
