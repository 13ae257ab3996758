// What the command line and the window accept as input, recognised by content whatever
// the file's name: an .xls workbook (a compound document) imported through the grid
// import, an .xlsx workbook (a ZIP package, or an encrypted one in a compound
// document), or CSV / tab-separated text in UTF-8, UTF-16 or Windows-1252. A PDF is
// refused with a message that says what the file looks like; the readers refuse the rest.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/grid_loader.h"
#include "grid/sheet_grid.h"

namespace app {

enum class TInputKind { ikWorkbook, ikText, ikZip, ikPdf, ikBinary };

// Judged on the content: the compound-document signature, else valid UTF-8 without
// NUL characters, else what the leading bytes suggest.
TInputKind DetectInputKind(std::span<const std::uint8_t> bytes);
bool IsUtf8Text(std::span<const std::uint8_t> bytes);

// "neither a workbook (.xls, .xlsx) nor a text file (.csv): it looks like ..."; empty
// for the accepted kinds. The caller puts the file name in front.
std::string RefusalMessage(TInputKind kind);

// Imports one sheet of a workbook file into the grid: Sheet is a 1-based number or a
// sheet name (any case); empty means the first sheet. Throws xls::EExcelException
// with the engine's message; the grid is then unchanged.
void LoadWorkbookIntoGrid(const std::string& path, const std::string& sheet, grid::TSheetGrid& grid);

// Loads any accepted input: a workbook, .xls or .xlsx (with Sheet as above), or a
// text file (Sheet must then be empty). Throws std::runtime_error with the refusal
// message otherwise. Sets IsWorkbook to tell which one it was.
void LoadInputIntoGrid(const std::string& path, const std::string& sheet, grid::TSheetGrid& grid, bool& IsWorkbook);

// The command line's importer: a workbook's sheet Sheet (as for LoadWorkbookIntoGrid)
// or a text file. Tells afterwards which of the two the last file was.
class TInputGridImporter final : public IGridImporter {
 public:
  explicit TInputGridImporter(std::string sheet = {}) : sheet_(std::move(sheet)) {}
  void Import(const std::string& path, grid::TSheetGrid& grid) const override {
    LoadInputIntoGrid(path, sheet_, grid, was_workbook_);
  }
  bool WasWorkbook() const { return was_workbook_; }

 private:
  std::string sheet_;
  mutable bool was_workbook_ = false;
};

struct TSheetInfo {
  int Number = 0;           // from 1
  std::string Name;         // UTF-8
  std::string Kind;         // "worksheet", "chart" or "other"
  std::string Visibility;   // "visible", "hidden" or "very hidden"
};

// The sheets of a workbook file, in workbook order.
std::vector<TSheetInfo> ListWorkbookSheets(const std::string& path);

}  // namespace app
