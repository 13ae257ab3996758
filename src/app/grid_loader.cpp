#include "app/grid_loader.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/workbook_input.h"

namespace app {
namespace {

// What a worksheet can hold: the grid never gets more from a text.
constexpr std::size_t kMaxSheetRows = 65536;
constexpr std::size_t kMaxSheetColumns = 256;

}  // namespace

void LoadGridFromText(std::string_view text, grid::TSheetGrid& grid) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::vector<std::string_view>> rows;
  std::size_t widest = 0;
  while (!text.empty()) {
    // The grid holds a cell for every row and column; a short text of many tabs and
    // many line ends would otherwise ask for billions of them.
    if (rows.size() == kMaxSheetRows)
      throw std::runtime_error("The text has more than " + std::to_string(kMaxSheetRows) + " lines");
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string_view> cells;
    for (;;) {
      std::size_t tab = line.find('\t');
      cells.push_back(line.substr(0, tab));
      if (tab == std::string_view::npos) break;
      if (cells.size() == kMaxSheetColumns)
        throw std::runtime_error("A line of the text has more than " + std::to_string(kMaxSheetColumns) + " columns");
      line.remove_prefix(tab + 1);
    }
    widest = std::max(widest, cells.size());
    rows.push_back(std::move(cells));
  }
  grid.BeginUpdate();
  grid.ClearAll();
  grid.SetRowCount(static_cast<int>(rows.size()) + 1);
  grid.SetColCount(static_cast<int>(widest) + 1);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      grid.SetCells(static_cast<int>(c) + 1, static_cast<int>(r) + 1, rows[r][c]);
  grid.EndUpdate();
}

void LoadGridFromFile(const std::string& path, grid::TSheetGrid& grid) {
  bool workbook = false;
  LoadInputIntoGrid(path, {}, grid, workbook);
}

}  // namespace app
