#include "xlsx/xlsx_grid_import.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "base/excel_exception.h"
#include "grid/import_helpers.h"
#include "xls/render/format_render.h"
#include "xlsx/xlsx_workbook.h"

namespace xlsx {
namespace {

// The size conversions of the .xls grid import: twips and 1/256 characters to pixels.
constexpr double kTwipsPerPixel = 15.0;
constexpr double kWidthUnitsPerPixel = 256.0 / 7.0;
// A default width given in characters, without padding, in 1/256 characters.
constexpr double kUnitsPerCharacter = 293;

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

// The number format text of each cell format, looked up once.
class TFormatCache {
 public:
  TFormatCache(const TXlsxWorkbook& book, const xls::TFormatSettings& locale) : book_(book), locale_(locale) {}
  const std::string& Get(int xf) {
    const std::size_t i = std::size_t(xf);
    if (i >= (std::size_t(1) << 20)) return other_ = book_.NumberFormat(xf, locale_);
    if (i >= known_.size()) {
      known_.resize(i + 1, false);
      formats_.resize(i + 1);
    }
    if (!known_[i]) formats_[i] = book_.NumberFormat(xf, locale_), known_[i] = true;
    return formats_[i];
  }

 private:
  const TXlsxWorkbook& book_;
  const xls::TFormatSettings& locale_;
  std::vector<std::string> formats_;
  std::vector<bool> known_;
  std::string other_;
};

// Grows a grid's row or column count ahead of need, so that a sheet read row by row
// resizes it a few dozen times rather than once per row.
int GrownCount(int needed, int current) { return std::max(needed, std::min(current + current / 2, kXlsxMaxRows + 1)); }

// Cells covered by a merge that starts elsewhere show nothing. The texts are placed as
// the sheet is read and the merges come after them, so covered cells that received a
// text are emptied afterwards: a sweep over the rows that hold texts, keeping the
// merges that span the current row by their first column. The work stays within the
// number of cell slots the rows hold plus the merges.
void EmptyMergeCovered(grid::TSheetGrid& g, const std::vector<int>& rowEnd) {
  std::vector<grid::TMergedCell> merges = g.MergedCells();
  std::sort(merges.begin(), merges.end(), [](const auto& a, const auto& b) { return a.Row < b.Row; });
  std::map<std::pair<int, int>, grid::TMergedCell> active;  // (first column, first row) -> merge
  std::size_t next = 0;
  for (int r = 0; r < int(rowEnd.size()); ++r) {
    if (rowEnd[std::size_t(r)] == 0) continue;
    while (next < merges.size() && merges[next].Row <= r) {
      active.emplace(std::make_pair(merges[next].Col, merges[next].Row), merges[next]);
      ++next;
    }
    const int end = rowEnd[std::size_t(r)];
    for (auto it = active.begin(); it != active.end() && it->first.first < end;) {
      const grid::TMergedCell& m = it->second;
      if (m.Row + m.SpanY <= r) {
        it = active.erase(it);
        continue;
      }
      for (int c = m.Col; c < std::min(m.Col + m.SpanX, end); ++c)
        if (c != m.Col || r != m.Row) g.SetCells(c, r, std::string());
      ++it;
    }
  }
}

// Pixel sizes of the sheet's columns and rows before the zoom, as the .xls import
// measures them for pictures: hidden columns count nothing.
struct TSheetMetrics {
  const TXlsxSheetLayout& Layout;
  const std::vector<double>& Widths;  // 1/256 characters, by grid column, hidden ones 0
  double DefaultRowPx;

  double ColPx(int col) const {  // col from 1
    return Widths[std::size_t(std::clamp(col, 0, int(Widths.size()) - 1))] / kWidthUnitsPerPixel;
  }
  double RowPx(int row) const {  // row from 1
    auto it = Layout.RowHeights.find(row - 1);
    return it == Layout.RowHeights.end() ? DefaultRowPx : it->second * 20 / kTwipsPerPixel;
  }
};

// A metafile as the grid keeps it: behind a placeable header. A workbook stores the
// bare metafile; the header's bounds come from the window extent the metafile sets
// (the last one, with the origin then in force), else from the picture's size in
// pixels, at 96 units an inch as the .xls import writes them.
std::vector<std::uint8_t> PlaceableWmf(std::vector<std::uint8_t> wmf, int width, int height) {
  if (wmf.size() >= 4 && wmf[0] == 0xD7 && wmf[1] == 0xCD && wmf[2] == 0xC6 && wmf[3] == 0x9A) return wmf;
  auto u16 = [&](std::size_t at) { return std::uint16_t(wmf[at] | (wmf[at + 1] << 8)); };
  std::int16_t left = 0, top = 0, right = std::int16_t(std::min(width, 32767)),
               bottom = std::int16_t(std::min(height, 32767));
  if (wmf.size() >= 18) {
    // Records after the 9-word header: a size in words (32 bits), a function, parameters.
    std::size_t at = std::size_t(u16(2)) * 2;
    std::int16_t orgX = 0, orgY = 0;
    while (at + 8 <= wmf.size()) {
      const std::uint32_t words = std::uint32_t(u16(at)) | (std::uint32_t(u16(at + 2)) << 16);
      const std::uint16_t function = u16(at + 4);
      if (words < 3 || words > (wmf.size() - at) / 2 || function == 0) break;
      if (function == 0x020B && words >= 5) {  // window origin: y, x
        orgY = std::int16_t(u16(at + 6));
        orgX = std::int16_t(u16(at + 8));
      } else if (function == 0x020C && words >= 5) {  // window extent: height, width
        const std::int16_t h = std::int16_t(u16(at + 6)), w = std::int16_t(u16(at + 8));
        left = orgX, top = orgY, right = std::int16_t(orgX + w), bottom = std::int16_t(orgY + h);
      }
      at += std::size_t(words) * 2;
    }
  }
  std::vector<std::uint8_t> out;
  out.reserve(wmf.size() + 22);
  auto put16 = [&](std::uint16_t v) {
    out.push_back(std::uint8_t(v & 0xFF));
    out.push_back(std::uint8_t(v >> 8));
  };
  put16(0xCDD7);
  put16(0x9AC6);
  put16(0);
  put16(std::uint16_t(left));
  put16(std::uint16_t(top));
  put16(std::uint16_t(right));
  put16(std::uint16_t(bottom));
  put16(96);
  put16(0);
  put16(0);
  std::uint16_t sum = 0;
  for (std::size_t i = 0; i < 20; i += 2) sum ^= std::uint16_t(out[i] | (out[i + 1] << 8));
  put16(sum);
  out.insert(out.end(), wmf.begin(), wmf.end());
  return out;
}

// Largest picture, in pixels a side, placed in the grid (as the .xls import).
constexpr int kMaxPictureSide = 4096;
// Cells a one-cell anchor's size is walked over to find its last cell.
constexpr int kMaxPictureWalk = 4096;

// Pictures placed as the .xls import places them: at the anchor's first cell, or the
// next one when the picture starts past the middle of it, merged over the cells it
// spans (unless that would break one of the sheet's merges, which win as in the .xls
// import), sized from the column widths and row heights it covers, scaled by the zoom.
// The grid grows to hold a picture's last cell. A picture that cannot be read is left
// out and the next one placed; so are pictures past kMaxXlsxPicturesBytes in all.
void PlacePictures(const TXlsxWorkbook& book, std::size_t index, const TXlsxSheetLayout& layout,
                   const TSheetMetrics& m, double z, grid::TSheetGrid& g) {
  const std::vector<TXlsxPicture> pictures = book.ReadPictures(index, layout);
  if (pictures.empty()) return;
  const std::vector<grid::TMergedCell> sheetMerges = g.MergedCells();
  std::size_t total = 0;  // bytes of the pictures placed
  for (const TXlsxPicture& p : pictures) {
    // Offsets kept inside their cells, cells 1-based.
    const int col1 = p.Col1 + 1, row1 = p.Row1 + 1;
    const double off1x = std::min(p.ColOff1, m.ColPx(col1)), off1y = std::min(p.RowOff1, m.RowPx(row1));
    int col2 = col1, row2 = row1;
    double off2x = 0, off2y = 0;
    if (p.HasEnd) {
      col2 = std::max(p.Col2 + 1, col1);
      row2 = std::max(p.Row2 + 1, row1);
      off2x = std::min(p.ColOff2, m.ColPx(col2));
      off2y = std::min(p.RowOff2, m.RowPx(row2));
    } else {
      // The last cell is where the size, counted from the offset, runs out.
      double left = off1x + p.Width;
      while (col2 < kXlsxMaxCols && col2 - col1 < kMaxPictureWalk && left > m.ColPx(col2)) left -= m.ColPx(col2++);
      off2x = std::max(0.0, left);
      double top = off1y + p.Height;
      while (row2 < kXlsxMaxRows && row2 - row1 < kMaxPictureWalk && top > m.RowPx(row2)) top -= m.RowPx(row2++);
      off2y = std::max(0.0, top);
    }
    const int startCol = std::min(off1x > m.ColPx(col1) / 2 ? col1 + 1 : col1, col2);
    const int startRow = std::min(off1y * 255 > m.RowPx(row1) * 127 ? row1 + 1 : row1, row2);
    const int spanx = std::max(1, col2 - startCol + 1);
    const int spany = std::max(1, row2 - startRow + 1);
    if (g.ColCount() < col2 + 1 && g.FixedCols() < col2 + 1) g.SetColCount(col2 + 1);
    if (g.RowCount() < row2 + 1 && g.FixedRows() < row2 + 1) g.SetRowCount(row2 + 1);
    if (g.ColCount() < col2 + 1 || g.RowCount() < row2 + 1) continue;
    try {
      std::string kind;
      std::vector<std::uint8_t> bytes = book.PictureBytes(p, kind);
      // One media part may be named by many anchors: the pictures' bytes together stay
      // within a bound, past which the rest are left out.
      if (bytes.size() > kMaxXlsxPicturesBytes - total) continue;
      total += bytes.size();
      double w = 0, h = 0;
      for (int c = col1; c < col2; ++c) w += m.ColPx(c);
      w += off2x - off1x;
      for (int r = row1; r < row2; ++r) h += m.RowPx(r);
      h += off2y - off1y;
      grid::TGridPicture& pic = g.CreatePicture(startCol, startRow);
      pic.Type = kind;
      pic.Width = std::clamp(Round(Round(w) * z), 1, kMaxPictureSide);
      pic.Height = std::clamp(Round(Round(h) * z), 1, kMaxPictureSide);
      pic.Data = kind == "wmf" ? PlaceableWmf(std::move(bytes), Round(w), Round(h)) : std::move(bytes);
      const bool breaksSheetMerge = std::any_of(sheetMerges.begin(), sheetMerges.end(), [&](const auto& s) {
        return s.Col < startCol + spanx && startCol < s.Col + s.SpanX && s.Row < startRow + spany &&
               startRow < s.Row + s.SpanY;
      });
      if ((spanx > 1 || spany > 1) && !breaksSheetMerge) g.MergeCells(startCol, startRow, spanx, spany);
    } catch (const xls::EExcelException&) {
      continue;  // an unreadable picture is left out
    }
  }
}

}  // namespace

void ImportXlsxSheet(const std::string& path, const std::string& sheet, grid::TSheetGrid& grid,
                     const xls::TFormatSettings* settings) {
  const auto book = TXlsxWorkbook::LoadFile(path);
  ImportXlsxSheet(*book, sheet, grid, settings);
}

void ImportXlsxSheet(const TXlsxWorkbook& book, const std::string& sheet, grid::TSheetGrid& grid,
                     const xls::TFormatSettings* settings, std::size_t maxSlots) {
  const std::size_t index = ChooseSheet(book, sheet);
  const auto& locale = settings ? *settings : xls::TFormatSettings::Default();
  TFormatCache formats(book, locale);
  const bool dates1904 = book.Dates1904();

  // Texts go into the new grid as the cells are read. rowEnd[r] is one past the last
  // column of grid row r holding a text, which is what the row costs in the grid.
  grid::TSheetGrid fresh = grid::FreshGridLike(grid, 1, 1);
  std::vector<int> rowEnd;
  std::size_t slots = 0;
  std::string rendered;
  const TXlsxSheetLayout layout = book.ReadSheet(index, [&](const TXlsxCell& c) {
    if (c.Kind == TXlsxCellKind::ckBlank) return;
    const std::string& fmt = formats.Get(c.XF);
    std::string_view text;
    if (c.Kind == TXlsxCellKind::ckText && fmt.empty()) {
      text = c.Text;  // a text under the general format shows as it is
    } else {
      std::uint32_t colour = 0;
      rendered = xls::FormatCellValue(ToVar(c), fmt, dates1904, colour, settings);
      text = rendered;
    }
    if (text.empty()) return;
    const int r = c.Row + 1, col = c.Col + 1;
    if (r >= fresh.RowCount()) fresh.SetRowCount(GrownCount(r + 1, fresh.RowCount()));
    if (col >= fresh.ColCount()) fresh.SetColCount(GrownCount(col + 1, fresh.ColCount()));
    if (std::size_t(r) >= rowEnd.size()) rowEnd.resize(std::size_t(GrownCount(r + 1, int(rowEnd.size()))), 0);
    int& end = rowEnd[std::size_t(r)];
    if (col >= end) {
      slots += std::size_t(col + 1 - end);
      end = col + 1;
      if (slots > maxSlots) xls::Fail("The sheet is too large to import: more than %d cells", {maxSlots});
    }
    if (std::none_of(text.begin(), text.end(), [](char ch) { return ch == '\r' || ch == '\n'; }))
      fresh.SetCells(col, r, text);
    else fresh.SetCells(col, r, grid::CrLfBreaks(std::string(text)));
  });

  const int maxRow = layout.MaxRow + 1;  // 1-based; 0 when the sheet is empty
  const int maxCol = layout.MaxCol + 1;
  fresh.SetRowCount(maxRow + 1 > fresh.FixedRows() ? maxRow + 1 : 1);
  fresh.SetColCount(maxCol + 1 > fresh.FixedCols() ? maxCol + 1 : 1);
  // Sizes as the .xls import gives them: scaled by the sheet's own zoom, kept to what a
  // spreadsheet allows.
  const double z = std::clamp(layout.Zoom, 10, 400) / 100.0;
  if (layout.Orientation != TXlsxOrientation::orDefault)
    fresh.PrintSettings().Orientation =
        layout.Orientation == TXlsxOrientation::orPortrait ? grid::poPortrait : grid::poLandscape;
  const grid::TPoint offset = fresh.XYOffset();
  const double defaultRow = layout.DefaultRowHeight * 20;
  const double defaultCol =
      layout.DefaultColWidth > 0 ? layout.DefaultColWidth * 256 : layout.BaseColWidth * kUnitsPerCharacter;
  fresh.SetDefaultRowHeight(Round(defaultRow / kTwipsPerPixel * z) + offset.Y);
  fresh.SetDefaultColWidth(Round(defaultCol / kWidthUnitsPerPixel * z) + offset.X);
  for (int r = 1; r <= maxRow && r < fresh.RowCount(); ++r) {
    auto it = layout.RowHeights.find(r - 1);
    const double twips = it == layout.RowHeights.end() ? defaultRow : it->second * 20;
    fresh.SetRowHeights(r, Round(twips / kTwipsPerPixel * z) + offset.Y);
  }
  // Every column's width (pictures may reach past the used range).
  // A hidden column keeps its width in the grid, as in the .xls import, and counts
  // nothing under a picture.
  std::vector<double> widths(std::size_t(kXlsxMaxCols) + 2, defaultCol);
  std::vector<double> shownWidths = widths;
  for (const auto& col : layout.Columns)
    for (int c = col.First + 1; c <= col.Last + 1; ++c) {
      widths[std::size_t(c)] = col.Width * 256;
      shownWidths[std::size_t(c)] = col.Hidden ? 0 : col.Width * 256;
    }
  for (int c = 1; c <= maxCol && c < fresh.ColCount(); ++c)
    fresh.SetColWidths(c, Round(widths[std::size_t(c)] / kWidthUnitsPerPixel * z) + offset.X);

  for (const auto& m : layout.Merged)
    if (m.Top + 1 < fresh.RowCount() && m.Left + 1 < fresh.ColCount())
      fresh.MergeCells(m.Left + 1, m.Top + 1, m.Right - m.Left + 1, m.Bottom - m.Top + 1);
  if (rowEnd.size() > std::size_t(fresh.RowCount())) rowEnd.resize(std::size_t(fresh.RowCount()));
  for (int& end : rowEnd) end = std::min(end, fresh.ColCount());
  EmptyMergeCovered(fresh, rowEnd);

  TSheetMetrics metrics{layout, shownWidths, defaultRow / kTwipsPerPixel};
  PlacePictures(book, index, layout, metrics, z, fresh);
  grid::ReplaceContent(grid, std::move(fresh));
}

}  // namespace xlsx
