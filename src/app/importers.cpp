#include "app/importers.h"

#include <array>
#include <cstdint>
#include <fstream>

#include "app/workbook_input.h"
#include "base/byte_stream.h"
#include "xls/access/grid_import.h"
#include "xlsx/xlsx_workbook.h"

namespace app {
namespace {

// The window's workbook import: the first sheet, with the window's import settings.
// A workbook whose name ends in ".csv" or ".txt" takes the text route of the import,
// which loads nothing, so it fails with the sheet index message as the window's
// import always has.
class TWorkbookGridImporter final : public IGridImporter {
 public:
  void Import(const std::string& path, grid::TSheetGrid& grid) const override { ImportWithProgress(path, grid, {}); }
  void ImportWithProgress(const std::string& path, grid::TSheetGrid& grid, const TProgress& progress) const override {
    xls::TXlsGridImport import;
    import.Grid = &grid;
    import.Options.ImportClearCells = false;
    import.Options.ImportActiveSheet = true;
    if (progress)
      import.OnProgress = [&progress](int, int, int row, int rows) {
        // Every 1024th row is often enough for a progress bar and costs nothing.
        if (row % 1024 == 0 || row == rows) progress(row, rows);
      };
    import.XLSImport(path);
  }
};

}  // namespace

bool IsCompoundFile(const std::string& path) {
  // The signature is all that is needed to tell a workbook; the rest of the file is
  // the importer's to read.
  std::ifstream in(path, std::ios::binary);
  std::array<std::uint8_t, 8> head{};
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return false;
  return DetectInputKind(head) == TInputKind::ikWorkbook;
}

const IGridImporter& ImporterFor(const std::string& path) {
  // An .xls workbook goes through the grid import with its progress; everything else
  // (.xlsx, also when encrypted in a compound document, and CSV text) through the
  // importer that tells them apart by content.
  static const TWorkbookGridImporter workbook;
  static const TInputGridImporter input;
  if (IsCompoundFile(path)) {
    if (!xlsx::IsXlsxPackageFile(path)) return workbook;
  }
  return input;
}

}  // namespace app
