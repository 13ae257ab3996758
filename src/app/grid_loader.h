// Loading a file into the grid as the grid import places a sheet: sheet row r,
// column c (from 1) in grid row r, column c; grid row 0 and column 0 stay empty.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "grid/sheet_grid.h"

namespace app {

// How far a long job has gone: done out of total steps (rows), called now and then
// while it runs and once with done == total at its end.
using TProgress = std::function<void(int done, int total)>;

// Something that fills the grid from a file. Throws with the reader's message when
// the file cannot be read; the grid may then hold part of the file.
class IGridImporter {
 public:
  virtual ~IGridImporter() = default;
  virtual void Import(const std::string& path, grid::TSheetGrid& grid) const = 0;
  // The same import telling its progress; an importer that cannot tell just imports.
  virtual void ImportWithProgress(const std::string& path, grid::TSheetGrid& grid, const TProgress& progress) const {
    (void)progress;
    Import(path, grid);
  }
};

// Loads a workbook (a compound document, whatever its name: its first sheet) or a
// UTF-8 tab-separated text file (first line = headers). Throws std::runtime_error
// (xls::EExcelException from the workbook engine) on failure: for a file that is
// neither, and when a text holds more than a worksheet does (65536 lines, 256
// columns).
void LoadGridFromFile(const std::string& path, grid::TSheetGrid& grid);

// The tab-separated text itself, as LoadGridFromFile places it.
void LoadGridFromText(std::string_view text, grid::TSheetGrid& grid);

// The tab-separated text importer (LoadGridFromFile).
class TTextGridImporter final : public IGridImporter {
 public:
  void Import(const std::string& path, grid::TSheetGrid& grid) const override { LoadGridFromFile(path, grid); }
};

}  // namespace app
