// A CSV text file into the grid: line r, field c (from 1) in grid row r, column c, the
// header line in grid row 1; texts as written, line breaks as CR LF. The target's
// content is replaced only once the whole file has been read.
#pragma once

#include <string>

#include "grid/sheet_grid.h"

namespace csv {

// Throws xls::EExcelException with the reader's message; the grid is then unchanged.
void ImportCsvFile(const std::string& path, grid::TSheetGrid& grid);

// The largest table placed: a sheet's limits of the .xlsx format.
inline constexpr std::size_t kMaxCsvRows = 1048576;
inline constexpr std::size_t kMaxCsvFields = 16384;

}  // namespace csv
