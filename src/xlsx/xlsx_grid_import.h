// One sheet of an .xlsx workbook into the grid, placed as the .xls grid import places
// a sheet: sheet row r, column c (from 1) in grid row r, column c, grid row 0 and
// column 0 left empty; every cell shows its value rendered through its number format,
// line breaks as CR LF; merges, row heights and column widths (scaled by the sheet's
// zoom) and the print orientation carried over. The target's content is replaced only
// once the whole sheet has been read.
#pragma once

#include <string>

#include "grid/sheet_grid.h"
#include "xls/render/format_settings.h"

namespace xlsx {

// Most cell slots an import gives the grid (a row costs one slot per column up to its
// last text): the size of a whole .xls sheet. A sheet that needs more is refused
// rather than allowed to exhaust the memory with a few far-away cells per row.
inline constexpr std::size_t kMaxImportSlots = std::size_t{65536} * 256;

// Sheet is a 1-based number or a sheet name (any case); empty means the first sheet.
// Settings null: the user's locale. Throws xls::EExcelException with the reader's
// message; the grid is then unchanged.
void ImportXlsxSheet(const std::string& path, const std::string& sheet, grid::TSheetGrid& grid,
                     const xls::TFormatSettings* settings = nullptr);

class TXlsxWorkbook;
// The same from a workbook already opened, with a cap on the cell slots of one's own.
void ImportXlsxSheet(const TXlsxWorkbook& book, const std::string& sheet, grid::TSheetGrid& grid,
                     const xls::TFormatSettings* settings = nullptr, std::size_t maxSlots = kMaxImportSlots);

}  // namespace xlsx
