#include "xlsx/xlsx_grid_import.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "base/excel_exception.h"
#include "grid/import_helpers.h"
#include "xls/render/format_render.h"
#include "xlsx/xlsx_workbook.h"

namespace xlsx {
namespace {

// The size conversions of the .xls grid import: twips and 1/256 characters to pixels.
constexpr double kTwipsPerPixel = 15.0;
constexpr double kWidthUnitsPerPixel = 256.0 / 7.0;
// A sheet without a default column width has the spreadsheet's 8 characters.
constexpr double kDefaultWidthUnits = 8 * 293;

int Round(double v) {
  if (!(v > -2e9 && v < 2e9)) return v > 0 ? 2000000000 : -2000000000;
  return static_cast<int>(std::nearbyint(v));
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

std::size_t ChooseSheet(const TXlsxWorkbook& book, const std::string& sheet) {
  const auto& sheets = book.Sheets();
  if (sheet.empty()) {
    if (sheets.empty()) xls::Fail("The index \"%d\" of the property \"%s\" is not in the range %d-%d", {1, "ActiveSheet", 1, 0});
    return 0;
  }
  if (std::all_of(sheet.begin(), sheet.end(), [](char c) { return c >= '0' && c <= '9'; }) && sheet.size() < 10) {
    const long n = std::stol(sheet);
    if (n < 1 || std::size_t(n) > sheets.size())
      xls::Fail("The index \"%d\" of the property \"%s\" is not in the range %d-%d",
                {n, "ActiveSheet", 1, sheets.size()});
    return std::size_t(n - 1);
  }
  for (std::size_t i = 0; i < sheets.size(); ++i)
    if (Upper(sheets[i].Name) == Upper(sheet)) return i;
  xls::Fail("Invalid sheet name: \"%s\"", {sheet});
}

xls::TVarValue ToVar(const TXlsxCell& c) {
  switch (c.Kind) {
    case TXlsxCellKind::ckNumber: return xls::TVarValue::Number(c.Number);
    case TXlsxCellKind::ckBoolean: return xls::TVarValue::Boolean(c.Number != 0);
    case TXlsxCellKind::ckText:
    case TXlsxCellKind::ckError: return xls::TVarValue::String(c.Text);
    default: return xls::TVarValue::Empty();
  }
}

}  // namespace

void ImportXlsxSheet(const std::string& path, const std::string& sheet, grid::TSheetGrid& grid,
                     const xls::TFormatSettings* settings) {
  const auto book = TXlsxWorkbook::LoadFile(path);
  const std::size_t index = ChooseSheet(*book, sheet);
  const auto& locale = settings ? *settings : xls::TFormatSettings::Default();
  // Cells arrive in file order; their texts are rendered at once and placed once the
  // sheet's extent is known. Format texts are looked up once per cell format.
  std::vector<std::tuple<int, int, std::string>> texts;
  std::vector<std::string> formats;
  std::vector<bool> known;
  const bool dates1904 = book->Dates1904();
  const TXlsxSheetLayout layout = book->ReadSheet(index, [&](const TXlsxCell& c) {
    if (c.Kind == TXlsxCellKind::ckBlank) return;
    const std::size_t xf = std::size_t(c.XF);
    if (xf >= known.size() && xf < (std::size_t(1) << 20)) {
      known.resize(xf + 1, false);
      formats.resize(xf + 1);
    }
    std::string fmt;
    if (xf < known.size()) {
      if (!known[xf]) formats[xf] = book->NumberFormat(c.XF, locale), known[xf] = true;
      fmt = formats[xf];
    } else {
      fmt = book->NumberFormat(c.XF, locale);
    }
    std::uint32_t colour = 0;
    std::string text = xls::FormatCellValue(ToVar(c), fmt, dates1904, colour, settings);
    if (!text.empty()) texts.emplace_back(c.Row + 1, c.Col + 1, grid::CrLfBreaks(std::move(text)));
  });

  const int maxRow = layout.MaxRow + 1;  // 1-based; 0 when the sheet is empty
  const int maxCol = layout.MaxCol + 1;
  grid::TSheetGrid fresh = grid::FreshGridLike(grid, 1, 1);
  if (maxRow + 1 > fresh.FixedRows()) fresh.SetRowCount(maxRow + 1);
  if (maxCol + 1 > fresh.FixedCols()) fresh.SetColCount(maxCol + 1);
  const grid::TPoint offset = fresh.XYOffset();
  const double defaultRow = layout.DefaultRowHeight * 20;
  const double defaultCol = layout.DefaultColWidth > 0 ? layout.DefaultColWidth * 256 : kDefaultWidthUnits;
  fresh.SetDefaultRowHeight(Round(defaultRow / kTwipsPerPixel) + offset.Y);
  fresh.SetDefaultColWidth(Round(defaultCol / kWidthUnitsPerPixel) + offset.X);
  for (int r = 1; r <= maxRow && r < fresh.RowCount(); ++r) {
    auto it = layout.RowHeights.find(r - 1);
    const double twips = it == layout.RowHeights.end() ? defaultRow : it->second * 20;
    fresh.SetRowHeights(r, Round(twips / kTwipsPerPixel) + offset.Y);
  }
  std::vector<double> widths(std::size_t(std::max(maxCol, 0)) + 1, defaultCol);
  for (const auto& col : layout.Columns)
    for (int c = col.First + 1; c <= col.Last + 1 && c <= maxCol; ++c)
      widths[std::size_t(c)] = col.Hidden ? 0 : col.Width * 256;
  for (int c = 1; c <= maxCol && c < fresh.ColCount(); ++c)
    fresh.SetColWidths(c, Round(widths[std::size_t(c)] / kWidthUnitsPerPixel) + offset.X);

  for (const auto& m : layout.Merged)
    if (m.Top + 1 < fresh.RowCount() && m.Left + 1 < fresh.ColCount())
      fresh.MergeCells(m.Left + 1, m.Top + 1, m.Right - m.Left + 1, m.Bottom - m.Top + 1);
  // A cell covered by a merge that starts elsewhere shows nothing.
  for (auto& [r, c, text] : texts)
    if (r < fresh.RowCount() && c < fresh.ColCount() && !fresh.IsMergedCovered(c, r)) fresh.SetCells(c, r, std::move(text));
  grid::ReplaceContent(grid, std::move(fresh));
}

}  // namespace xlsx
