#include "xls/access/grid_import.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cmath>

#include "grid/import_helpers.h"
#include "xls/access/picture_data.h"
#include "xls/access/xls_file.h"
#include "xls/records/record_bytes.h"
#include "xls/book/references.h"
#include "xls/render/format_render.h"
#include "base/byte_stream.h"
#include "base/excel_exception.h"
#include "base/text.h"

namespace xls {
namespace {

// Twips per pixel, and 1/256 character units per pixel (7 pixels a character).
constexpr double kTwipsPerPixel = 15.0;
constexpr double kWidthUnitsPerPixel = 256.0 / 7.0;
// The sheet's limits, 1-based.
constexpr int kSheetRows = 65536;
constexpr int kSheetCols = 256;

// Nearest integer, halves to even.
int Round(double v) {
  if (!(v > -2e9 && v < 2e9)) return v > 0 ? 2000000000 : -2000000000;
  return static_cast<int>(std::nearbyint(v));
}

// A CR before every LF.
std::string CrBeforeLf(std::string s) {
  if (s.find('\n') == std::string::npos) return s;
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string UpperExtension(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = name.substr(dot);
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return ext;
}

bool IsPaletteIndex(int index) { return index >= 1 && index <= 56; }

// White without a fill, else the fill's foreground colour when it is in the palette.
std::uint32_t BackgroundColor(TExcelFile& Workbook, const TVntFormat& Format) {
  if (Format.FillPattern.Pattern == 1 || !IsPaletteIndex(Format.FillPattern.FgColorIndex)) return grid::clWhite;
  return Workbook.GetColorPalette(Format.FillPattern.FgColorIndex);
}

const char* PictureKind(TXlsImgTypes t) {
  switch (t) {
    case xli_Emf: return "emf";
    case xli_Wmf: return "wmf";
    case xli_Jpeg: return "jpeg";
    case xli_Png: return "png";
    case xli_Bmp: return "bmp";
    default: return nullptr;
  }
}

}  // namespace

std::string UpperCaseUtf8(const std::string& s) {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
  const std::u16string wide = Utf8ToUtf16(s);
  std::u16string up;
  up.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t c = wide[i];
    const bool pair = c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000;
    if (pair) c = 0x10000 + ((c - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
    char32_t u = c;
    if (c >= 'a' && c <= 'z') u = c - 'a' + 'A';
    else if (utf8 && c >= 0x80) u = static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), utf8));
    if (u >= 0x10000) {
      up += static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10));
      up += static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF));
    } else {
      up += static_cast<char16_t>(u);
    }
    if (pair) ++i;
  }
  return ToUtf8(up);
}

void TGridImportOptions::Assign(const TGridImportOptions& Source) {
  ImportCellProperties = Source.ImportCellProperties;
  ImportCellFormats = Source.ImportCellFormats;
  ImportCellSizes = Source.ImportCellSizes;
  ImportImages = Source.ImportImages;
  ImportClearCells = Source.ImportClearCells;
  ImportPrintOptions = Source.ImportPrintOptions;
  ImportActiveSheet = Source.ImportActiveSheet;
}

TXlsGridImport::TXlsGridImport() = default;

void TXlsGridImport::XLSImport(const std::string& FileName) { Import(FileName, -1, {}); }

void TXlsGridImport::XLSImport(const std::string& FileName, int SheetNumber) { Import(FileName, SheetNumber, {}); }

void TXlsGridImport::XLSImport(const std::string& FileName, const std::string& SheetName) {
  if (SheetName.empty()) Fail(kErrInvalidSheetName, {SheetName});
  Import(FileName, 0, SheetName);
}

void TXlsGridImport::Open(TExcelFile& Workbook, const std::string& FileName) {
  const std::string ext = UpperExtension(FileName);
  // The text import of ".CSV" and ".TXT" names loads nothing: the workbook stays
  // without sheets.
  if (RouteTextFileNames && (ext == ".CSV" || ext == ".TXT")) return;
  Workbook.OpenFile(FileName);
}

void TXlsGridImport::LoadSheetNames(const std::string& FileName) {
  TXLSFile file(Settings);
  file.Connect();
  Open(file, FileName);
  std::vector<std::string> names;
  for (int i = 1; i <= file.SheetCount(); ++i) {
    file.SetActiveSheet(i);
    names.push_back(file.GetActiveSheetName());
  }
  FSheetNames = std::move(names);
}

void TXlsGridImport::Import(const std::string& FileName, int SheetNumber, const std::string& SheetName) {
  if (!Grid) Fail(kErrNoGrid);
  TXLSFile file(Settings);
  file.Connect();
  Open(file, FileName);

  const int count = file.SheetCount();
  FSheetNames.assign(static_cast<std::size_t>(count), {});
  FWorkSheetNum = count;
  const std::string wanted = SheetName.empty() ? std::string() : UpperCaseUtf8(SheetName);
  bool found = false;
  for (int i = 1; i <= count; ++i) {
    FWorkSheet = i;
    file.SetActiveSheet(i);
    FSheetNames[static_cast<std::size_t>(i - 1)] = file.GetActiveSheetName();
    if (!wanted.empty() && !found && UpperCaseUtf8(FSheetNames[static_cast<std::size_t>(i - 1)]) == wanted) {
      SheetNumber = i;
      found = true;
    }
  }
  FWorkSheetNum = 1;
  FWorkSheet = 1;
  if (!SheetName.empty() && !found) Fail(kErrInvalidSheetName, {SheetName});
  if (SheetNumber < 1) SheetNumber = 1;
  if (SheetNumber > count) FailIndex(SheetNumber, "ActiveSheet", 1, count);

  file.SetActiveSheet(SheetNumber);
  file.SelectSheet(SheetNumber);
  file.ParseComments();

  // The import runs into a grid of its own that starts as the target is laid out
  // (fixed rows and columns, offsets, and its size when it is not resized), and
  // replaces the target's content only once it has succeeded.
  grid::TSheetGrid fresh;
  fresh.SetFixedRows(Grid->FixedRows());
  fresh.SetFixedCols(Grid->FixedCols());
  fresh.SetXYOffset(Grid->XYOffset());
  fresh.SetDefaultRowHeight(Grid->DefaultRowHeight());
  fresh.SetDefaultColWidth(Grid->DefaultColWidth());
  fresh.PrintSettings() = Grid->PrintSettings();
  if (AutoResizeGrid) {
    fresh.SetColCount(1);
    fresh.SetRowCount(1);
  } else {
    fresh.SetColCount(Grid->ColCount());
    fresh.SetRowCount(Grid->RowCount());
  }
  ImportSheet(file, fresh);
  fresh.SetVAlignment(grid::vtaBottom);
  Grid->BeginUpdate();
  Grid->TakeContent(std::move(fresh));
  Grid->EndUpdate();
}

void TXlsGridImport::ImportSheet(TExcelFile& Workbook, grid::TSheetGrid& Target) {
  const int GR = FGridStartRow, GC = FGridStartCol, XR = FXlsStartRow, XC = FXlsStartCol;
  struct TUpdate {
    grid::TSheetGrid& g;
    explicit TUpdate(grid::TSheetGrid& grid) : g(grid) { g.BeginUpdate(); }
    ~TUpdate() { g.EndUpdate(); }
  } update(Target);

  // A zoom read from the file is kept to what a spreadsheet allows.
  const double z = (ZoomSaved ? ClampZoom(Workbook.SheetZoom()) : FZoom) / 100.0;
  if (Options.ImportClearCells) Target.ClearAll();

  if (Options.ImportPrintOptions) {
    const int po = Workbook.PrintOptions();
    if (!(po & 4)) Target.PrintSettings().Orientation = (po & 2) ? grid::poPortrait : grid::poLandscape;
  }

  const int maxRow = Workbook.MaxRow();
  const int maxCol = Workbook.MaxCol();
  if (AutoResizeGrid) {
    const int footer = Target.FixedFooters();
    const int right = Target.FixedRightCols();
    if (maxRow - XR + 1 + GR > Target.FixedRows()) Target.SetRowCount(maxRow - XR + 1 + GR + footer);
    if (maxCol - XC + 1 + GC > Target.FixedCols()) Target.SetColCount(maxCol - XC + 1 + GC + right);
  }

  const grid::TPoint offset = Target.XYOffset();
  if (Options.ImportCellSizes) {
    Target.SetDefaultRowHeight(Round(Workbook.DefaultRowHeight() / kTwipsPerPixel * z) + offset.Y);
    Target.SetDefaultColWidth(Round(Workbook.DefaultColWidth() / kWidthUnitsPerPixel * z) + offset.X);
  }

  if (Options.ImportImages) ImportPictures(Workbook, Target, z);

  const int L = std::min(maxRow, Target.RowCount() + XR - GR - 1);
  const int K = std::min(maxCol, Target.ColCount() + XC - GC - 1);

  if (Options.ImportCellSizes) {
    for (int r = XR; r <= L; ++r) Target.SetRowHeights(GR + r - XR, Round(Workbook.GetRowHeight(r) / kTwipsPerPixel * z) + offset.Y);
    for (int c = XC; c <= K; ++c)
      Target.SetColWidths(GC + c - XC, Round(Workbook.GetColumnWidth(c) / kWidthUnitsPerPixel * z) + offset.X);
  }

  const bool props = Options.ImportCellProperties;
  if (props)
    for (int r = XR; r <= L; ++r) {
      const int f = Workbook.GetRowFormat(r);
      if (f < 0) continue;
      const TVntFormat& format = Workbook.GetFormatList(f);
      Target.SetRowColor(GR + r - XR, BackgroundColor(Workbook, format));
      if (IsPaletteIndex(format.Font.ColorIndex))
        Target.SetRowFontColor(GR + r - XR, Workbook.GetColorPalette(format.Font.ColorIndex));
    }

  const bool dates1904 = Workbook.Options1904Dates();
  // Every cell's value is read into var and rendered into text: their buffers are kept,
  // so a cell allocates only for a text longer than any before.
  TVarValue var;
  std::string text;
  // What the cell whose value is in var puts in the grid: the text its format shows
  // or, with formats not imported, a number, date or time itself.
  const auto show = [&](int gc, int gr, const TVntFormat& format) {
    std::uint32_t colour = props ? Target.FontColors(gc, gr) : grid::clBlack;
    const bool number = var.Kind == TVarKind::vkDouble;
    const double value = var.Float;
    Workbook.FormatValue1904(var, format.Format, colour, text);
    if (props) Target.SetFontColors(gc, gr, colour);

    if (!Options.ImportCellFormats && number) {
      bool hasDate = false, hasTime = false;
      IsDateTimeFormat(format.Format, hasDate, hasTime, Settings);
      const double serial = value + (dates1904 ? 1462 : 0);
      if (hasDate && !hasTime) {
        Target.SetDates(gc, gr, serial);
      } else if (hasTime && !hasDate) {
        Target.SetTimes(gc, gr, serial);
      } else if (!hasDate && !hasTime) {
        Target.SetFloats(gc, gr, value);
      } else {
        Target.SetCells(gc, gr, text);  // a date and a time: the text as rendered
      }
      return;
    }
    // A text without line breaks comes back with the buffer it was handed.
    if (Options.ImportCellFormats) text = UseUnicode ? CrBeforeLf(std::move(text)) : grid::CrLfBreaks(std::move(text));
    Target.SetCells(gc, gr, text);
  };

  // Without cell properties, read-only cells or merges in a row, only the row's stored
  // cells show anything: they are read in column order instead of looking every column
  // up.
  const bool everyColumn = props || Options.ImportLockedCellsAsReadonly;
  TXlsCellValue v;
  for (int r = XR; r <= L; ++r) {
    const int gr = GR + r - XR;
    const int stored = Workbook.ColIndexCount(r);
    const bool merged = Workbook.RowHasMergedCells(r);
    if (!everyColumn && !merged) {
      int last = 0;
      for (int i = 1; i <= stored; ++i) {
        int xf = 0;
        const int c = Workbook.ReadCellByIndex(r, i, var, xf);
        // Of two cells in one column, the first read is the one shown.
        if (c < XC || c == last) continue;
        if (c > K) break;
        last = c;
        if (var.Kind == TVarKind::vkEmpty) continue;  // a blank renders as ""
        show(GC + c - XC, gr, Workbook.GetFormatList(xf));
      }
    }
    // A row without cells renders every cell empty; only its merges matter.
    const bool rowHasCells = stored > 0;
    const bool walk = everyColumn || merged;
    const int rowFormat = walk ? Workbook.GetRowFormat(r) : 0;
    for (int c = XC; walk && c <= K; ++c) {
      const int gc = GC + c - XC;
      const TXlsCellRange m = Workbook.GetCellMergedBounds(r, c);
      // A cell covered by a merge that starts elsewhere shows nothing: in the fresh
      // grid of an import it stays empty.
      if (m.Left != c || m.Top != r) continue;
      if (m.Right > m.Left || m.Bottom > m.Top) Target.MergeCells(gc, gr, m.Right - m.Left + 1, m.Bottom - m.Top + 1);

      v = rowHasCells ? Workbook.GetCellValueX(r, c) : TXlsCellValue{};
      int xf = v.XF;
      if (xf < 0) {
        xf = rowFormat;
        if (xf <= 0) xf = Workbook.GetColumnFormat(c);
        if (xf < 0) xf = Workbook.DefaultFormatId();
      }
      const TVntFormat& format = Workbook.GetFormatList(xf);

      if (Options.ImportLockedCellsAsReadonly) Target.SetReadOnly(gc, gr, format.Locked);
      if (props) ImportCellProperties(Workbook, format, Target, gc, gr, z);

      if (props) {
        grid::TAlignment a = grid::taRightJustify;
        switch (format.HAlignment) {
          case fha_left: a = grid::taLeftJustify; break;
          case fha_center: a = grid::taCenter; break;
          case fha_right: a = grid::taRightJustify; break;
          default:
            if (std::holds_alternative<bool>(v.Value)) a = grid::taCenter;
            else if (std::holds_alternative<std::string>(v.Value)) a = grid::taLeftJustify;
        }
        if (Options.ImportFormulas && v.IsFormula) {
          std::string formula = Workbook.GetCellFormula(r, c);
          if (!formula.empty() && formula[0] == '=') v.Value = std::move(formula);
        }
        Target.SetAlignments(gc, gr, a);
      }

      if (v.IsEmpty()) continue;  // renders as "" and the fresh grid's cell is empty
      TakeCellValue(v.Value, var);
      show(gc, gr, format);
    }
    if (props) {
      const int comments = Workbook.GetCommentsCount(r);
      for (int i = 0; i < comments; ++i) {
        const int gc = GC + Workbook.GetCommentColumn(r, i) - XC;
        // A comment outside the imported columns has no cell to go to.
        if (gc >= GC && gc < Target.ColCount()) Target.AddComment(gc, gr, Workbook.GetCommentText(r, i));
      }
    }
    if (OnProgress) OnProgress(FWorkSheet, FWorkSheetNum, r - XR, L - XR);
  }

  if (props) ImportOutline(Workbook, Target, L);
}

void TXlsGridImport::ImportCellProperties(TExcelFile& Workbook, const TVntFormat& Format, grid::TSheetGrid& Target,
                                          int gc, int gr, double z) {
  const TVntFont& font = Format.Font;
  Target.SetFontColors(gc, gr, IsPaletteIndex(font.ColorIndex) ? Workbook.GetColorPalette(font.ColorIndex) : grid::clBlack);
  Target.SetFontSizes(gc, gr, static_cast<int>(font.Size20 / 20.0 * z));
  Target.SetFontNames(gc, gr, font.Name);
  grid::TFontStyles styles;
  if (font.Style.Has(flsBold)) styles.Include(grid::fsBold);
  if (font.Style.Has(flsItalic)) styles.Include(grid::fsItalic);
  if (font.Style.Has(flsStrikeOut)) styles.Include(grid::fsStrikeOut);
  if (font.Underline != fu_None) styles.Include(grid::fsUnderline);
  if (!styles.Empty()) Target.SetFontStyles(gc, gr, styles);
  Target.SetColors(gc, gr, BackgroundColor(Workbook, Format));
  // 1..90 turn counter-clockwise; 91..180 clockwise by rotation - 90. 255 (stacked
  // letters) is not a rotation.
  if (Format.Rotation >= 1 && Format.Rotation <= 90) Target.SetRotated(gc, gr, Format.Rotation);
  else if (Format.Rotation >= 91 && Format.Rotation <= 180) Target.SetRotated(gc, gr, 90 - Format.Rotation);
}

// Outline groups: for each level, every run of rows at that level or deeper becomes a
// node on the row above it spanning the run.
void TXlsGridImport::ImportOutline(TExcelFile& Workbook, grid::TSheetGrid& Target, int L) {
  const int XR = FXlsStartRow;
  std::vector<int> levels;
  for (int r = XR; r <= L; ++r) levels.push_back(Workbook.GetRowOutlineLevel(r));
  for (int level = 1; level <= 7; ++level) {
    int r = XR;
    while (r <= L) {
      if (levels[std::size_t(r - XR)] != level) {
        ++r;
        continue;
      }
      const int first = r;
      while (r <= L && levels[std::size_t(r - XR)] >= level) ++r;
      // The sheet row number is the grid row number here, as the grid keeps nodes.
      if (first - 1 < Target.RowCount()) Target.AddNode(first - 1, r - first + 1);
    }
  }
}

void TXlsGridImport::ImportPictures(TExcelFile& Workbook, grid::TSheetGrid& Target, double z) {
  const int GR = FGridStartRow, GC = FGridStartCol, XR = FXlsStartRow, XC = FXlsStartCol;
  const int count = Workbook.GetPicturesCount(-1);
  for (int i = 0; i < count; ++i) {
    TMemoryStream data;
    TXlsImgTypes type = xli_Unknown;
    TClientAnchor a;
    try {
      Workbook.GetPicture(-1, i, &data, type, a);
    } catch (const std::exception&) {
      continue;  // a picture that cannot be read is skipped
    }
    // Anchors come from the file: keep them inside the sheet, the end not before the
    // start.
    const int col1 = std::clamp<int>(a.Col1, 1, kSheetCols);
    const int col2 = std::clamp<int>(a.Col2, col1, kSheetCols);
    const int row1 = std::clamp<int>(a.Row1, 1, kSheetRows);
    const int row2 = std::clamp<int>(a.Row2, row1, kSheetRows);
    // A picture that starts past the middle of its first cell belongs to the next one.
    const int startCol = std::min(a.Dx1 > 512 ? col1 + 1 : col1, col2);
    const int startRow = std::min(a.Dy1 > 127 ? row1 + 1 : row1, row2);
    const int spanx = std::max(1, col2 - startCol + 1);
    const int spany = std::max(1, row2 - startRow + 1);

    // The grid needs the end cell itself: its index plus one.
    const int needCols = col2 + GC - XC + 1;
    const int needRows = row2 + GR - XR + 1;
    if (AutoResizeGrid) {
      if (Target.ColCount() < needCols && Target.FixedCols() < needCols) Target.SetColCount(needCols);
      if (Target.RowCount() < needRows && Target.FixedRows() < needRows) Target.SetRowCount(needRows);
    }
    if (row1 < XR || col1 < XC || Target.ColCount() < needCols || Target.RowCount() < needRows) continue;

    const int gc = GC + startCol - XC;
    const int gr = GR + startRow - XR;
    try {
      grid::TGridPicture& pic = Target.CreatePicture(gc, gr);
      if (spanx > 1 || spany > 1) Target.MergeCells(gc, gr, spanx, spany);

      auto colPx = [&](int c) { return Workbook.GetColumnWidthHiddenIsZero(c) / kWidthUnitsPerPixel; };
      auto rowPx = [&](int r) {
        return (Workbook.IsEmptyRow(r) ? Workbook.DefaultRowHeight() : Workbook.GetRowHeight(r)) / kTwipsPerPixel;
      };
      double w = 0, h = 0;
      for (int c = col1; c < col2; ++c) w += colPx(c);
      w += -colPx(col1) * a.Dx1 / 1024.0 + colPx(col2) * a.Dx2 / 1024.0;
      for (int r = row1; r < row2; ++r) h += rowPx(r);
      h += -rowPx(row1) * a.Dy1 / 255.0 + rowPx(row2) * a.Dy2 / 255.0;

      const char* kind = PictureKind(type);
      if (!kind) Fail(kErrNotHandled);
      const std::vector<std::uint8_t>& bytes = data.Bytes();
      if (type == xli_Emf || type == xli_Wmf)
        pic.Data = MetafileFromRecord(bytes, type == xli_Wmf);
      else if (type == xli_Bmp)
        pic.Data = BitmapFileFromDib(bytes);
      else
        pic.Data = bytes;
      pic.Type = kind;
      // Only the size is kept; a view draws the picture stretched over it.
      pic.Width = std::clamp(Round(Round(w) * z), 1, kMaxPictureSide);
      pic.Height = std::clamp(Round(Round(h) * z), 1, kMaxPictureSide);
    } catch (const std::exception&) {
      Target.RemovePicture(gc, gr);
      Target.UnmergeCells(gc, gr);
    }
  }
}

}  // namespace xls
