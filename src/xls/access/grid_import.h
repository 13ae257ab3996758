// Copies one worksheet of a workbook file into a string grid: every cell as the text
// the spreadsheet shows, with row heights and column widths in pixels, merged cells,
// pictures and the print orientation.
//
// Each import runs into a grid of its own and replaces the target grid's content only
// when it succeeded: a failed import leaves the previous grid whole, and nothing of an
// earlier workbook (text, merges, pictures) survives a successful one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "grid/sheet_grid.h"
#include "xls/render/format_settings.h"
#include "xls/sheet/vnt_format.h"

namespace xls {

class TExcelFile;

enum TOverwriteMode { omNever, omAlways, omWarn };

struct TGridImportOptions {
  bool ImportCellProperties = false;
  bool ImportCellSizes = true;
  bool ImportCellFormats = true;
  bool ImportClearCells = true;
  bool ImportFormulas = true;
  bool ImportImages = true;
  bool ImportPrintOptions = true;
  bool ImportActiveSheet = false;
  bool ExportCellSizes = true;
  bool ExportCellFormats = true;
  bool ExportFormulas = true;
  bool ExportCellProperties = true;
  bool ExportWordWrapped = false;
  bool ExportHTMLTags = true;
  bool ExportImages = true;
  bool ExportRawRTF = false;
  bool ExportHiddenColumns = false;
  bool ExportHiddenRows = false;
  bool ExportShowInExcel = false;
  std::string ExportOverwriteMessage = "File %s already exists\rOk to overwrite ?";
  TOverwriteMode ExportOverwrite = omNever;
  bool ExportHardBorders = false;
  bool UseExcelStandardColorPalette = true;
  bool ExportShowGridLines = true;
  bool ImportLockedCellsAsReadonly = false;
  bool ExportReadonlyCellsAsLocked = false;
  bool ExportPrintOptions = true;
  bool ExportSummaryRowsBelowDetail = false;
  bool ExportCellMargins = false;

  // Copies the import switches that travel with the options object.
  void Assign(const TGridImportOptions& Source);
};

// SheetNum, SheetTot, RowNum, RowTot.
using TGridImportProgressEvent = std::function<void(int, int, int, int)>;

// Largest picture, in pixels a side, that an import places in the grid.
inline constexpr int kMaxPictureSide = 4096;

class TXlsGridImport {
 public:
  TXlsGridImport();

  grid::TSheetGrid* Grid = nullptr;
  bool AutoResizeGrid = true;
  TGridImportOptions Options;
  bool UseUnicode = false;
  bool ZoomSaved = true;
  TGridImportProgressEvent OnProgress;
  // The locale the cells are rendered with; null means the user's locale.
  const TFormatSettings* Settings = nullptr;
  // Whether names ending in ".CSV" or ".TXT" go to the text import, which loads
  // nothing (the import then fails with the sheet index message). Off, every file
  // is opened as a compound document.
  bool RouteTextFileNames = true;

  int GridStartRow() const { return FGridStartRow; }
  int GridStartCol() const { return FGridStartCol; }
  int XlsStartRow() const { return FXlsStartRow; }
  int XlsStartCol() const { return FXlsStartCol; }
  int Zoom() const { return FZoom; }
  void SetGridStartRow(int v) { FGridStartRow = v < 0 ? 1 : v; }
  void SetGridStartCol(int v) { FGridStartCol = v < 0 ? 1 : v; }
  void SetXlsStartRow(int v) { FXlsStartRow = v <= 0 ? 1 : v; }
  void SetXlsStartCol(int v) { FXlsStartCol = v <= 0 ? 1 : v; }
  void SetZoom(int v) { FZoom = ClampZoom(v); }

  // The first sheet of the workbook.
  void XLSImport(const std::string& FileName);
  // The sheet with that 1-based number.
  void XLSImport(const std::string& FileName, int SheetNumber);
  // The sheet whose name matches, ignoring case.
  void XLSImport(const std::string& FileName, const std::string& SheetName);
  // Opens the file as an import does and keeps its sheet names; the grid is untouched.
  void LoadSheetNames(const std::string& FileName);

  int SheetNamesCount() const { return static_cast<int>(FSheetNames.size()); }
  const std::string& SheetNames(int index) const { return FSheetNames.at(static_cast<std::size_t>(index)); }

  // Imports the active sheet of an opened workbook into Target as an XLSImport does
  // into its fresh grid (exposed for tests and tools that open the workbook
  // themselves).
  void ImportSheet(TExcelFile& Workbook, grid::TSheetGrid& Target);

  static int ClampZoom(int v) { return v < 10 ? 10 : v > 400 ? 400 : v; }

 private:
  void Import(const std::string& FileName, int SheetNumber, const std::string& SheetName);
  void Open(TExcelFile& Workbook, const std::string& FileName);
  void ImportPictures(TExcelFile& Workbook, grid::TSheetGrid& Target, double Zoom);
  void ImportCellProperties(TExcelFile& Workbook, const TVntFormat& Format, grid::TSheetGrid& Target, int gc, int gr,
                            double z);
  void ImportOutline(TExcelFile& Workbook, grid::TSheetGrid& Target, int L);

  int FGridStartRow = 1;
  int FGridStartCol = 1;
  int FXlsStartRow = 1;
  int FXlsStartCol = 1;
  int FZoom = 100;
  int FWorkSheet = 0;
  int FWorkSheetNum = 0;
  std::vector<std::string> FSheetNames;
};

// Upper-cases a UTF-8 text character by character (the whole Unicode range where the
// C library knows the mapping).
std::string UpperCaseUtf8(const std::string& s);

}  // namespace xls
