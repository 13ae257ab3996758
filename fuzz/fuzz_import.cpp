// The whole grid import: a workbook opened through the access layer and every sheet
// (at most four) imported into a grid as xls2vcard does, then, for sheets of moderate
// size, again with cell properties, read-only cells and typed values; and every reader
// of the access layer asked about each sheet. Input
// that starts with the compound file signature is opened as it is; anything else is
// wrapped as the "Workbook" stream of a fresh container, so mutations reach the records
// without first breaking the container.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "base/byte_stream.h"
#include "grid/sheet_grid.h"
#include "xls/access/grid_import.h"
#include "xls/access/xls_file.h"
#include "support/compound_builder.h"

namespace {

template <typename F>
void Quietly(F&& f) {
  try {
    f();
  } catch (const std::exception&) {
  }
}

// Every read-side operation of the access layer on the active sheet; a damaged record
// may end in a message, never in anything else.
void ReadEverything(xls::TXLSFile& book) {
  Quietly([&] { book.GetActiveSheetName(), book.GetActiveSheetCodeName(), book.GetActiveSheetVisible(); });
  Quietly([&] { book.PageHeader(), book.PageFooter(), book.Margins(), book.PrinterDriverSettings(); });
  Quietly([&] {
    book.ShowGridLines(), book.ShowGridHeaders(), book.PrintGridLines(), book.PrintScale(), book.PrintOptions();
    book.PrintToFit(), book.PrintHCentered(), book.PrintVCentered(), book.PrintCopies(), book.PrintPaperSize();
    book.PrintXResolution(), book.PrintYResolution(), book.PrintNumberOfHorizontalPages();
    book.PrintNumberOfVerticalPages(), book.OutlineSummaryColsRightOfDetail(), book.OutlineSummaryRowsBelowDetail();
    book.OutlineAutomaticStyles(), book.OptionsR1C1(), book.OptionsPrecisionAsDisplayed();
    book.OptionsSaveExternalLinkValues(), book.IsXltTemplate();
  });
  Quietly([&] {
    int a = 0, b = 0;
    book.GetFrozenPanes(a, b);
    book.GetSplitWindow(a, b);
  });
  Quietly([&] { book.HasAutoFilter(), book.HasAutoFilter(1, 1), book.GetAutoFilterRange(); });
  Quietly([&] { book.HasHPageBreak(1), book.HasVPageBreak(1), book.GetUsedPaletteColors(); });
  for (int i = 0; i <= 6; ++i) Quietly([&] { book.GetFontList(i); });
  const int names = std::min(book.GetExcelNameCount(), 8);
  for (int i = 1; i <= names; ++i)
    Quietly([&] {
      book.GetRangeName(i), book.GetRangeR1(i), book.GetRangeR2(i), book.GetRangeC1(i), book.GetRangeC2(i);
      book.GetRangeSheet(i);
      book.SetBounds(i);
      book.CellCount(1), book.GetCellData(1, 0), book.GetFirstColumn();
    });
  const int links = std::min(book.HyperLinkCount(), 8);
  for (int i = 1; i <= links; ++i) Quietly([&] { book.GetHyperLink(i), book.GetHyperLinkCellRange(i); });
  const int rows = std::min(book.MaxRow(), 16);
  for (int r = 1; r <= rows; ++r)
    Quietly([&] {
      book.GetAutoRowHeight(r), book.GetRowOutlineLevel(r), book.IsEmptyRow(r), book.ColIndex(r, 2);
      const int n = std::min(book.ColIndexCount(r), 8);
      for (int i = 1; i <= n; ++i) {
        const int c = book.ColByIndex(r, i);
        xls::TXlsCellValue v;
        xls::TRTFRunList runs;
        book.GetCellValueX2(r, c, v, runs);
        book.GetCellFormula(r, c);
        book.GetCellComment(r, c);
      }
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::vector<std::uint8_t> file;
  if (size >= 8 && std::memcmp(data, kSignature, 8) == 0)
    file.assign(data, data + size);
  else
    file = xls::BuildCompoundFile({{"Workbook", std::vector<std::uint8_t>(data, data + size)}});
  xls::TXLSFile book(&xls::TFormatSettings::French());
  book.Connect();
  try {
    xls::TMemoryStream in(std::move(file));
    book.LoadFromStream(in);
  } catch (const std::exception&) {
    return 0;  // refused files are refused with a message, never half-read
  }
  xls::TXlsGridImport import;
  import.Settings = &xls::TFormatSettings::French();
  const int sheets = std::min(book.SheetCount(), 4);
  for (int i = 1; i <= sheets; ++i) {
    book.SetActiveSheet(i);
    grid::TSheetGrid g;
    try {
      import.ImportSheet(book, g);
    } catch (const std::exception&) {
      continue;
    }
    if (g.RowCount() > 65537 || g.ColCount() > 258) __builtin_trap();
    for (const auto& m : g.MergedCells())
      if (m.Col + m.SpanX > g.ColCount() || m.Row + m.SpanY > g.RowCount()) __builtin_trap();
    ReadEverything(book);
    // With cell properties every cell of the used range is visited: only for sheets
    // whose range stays small enough for a fuzz run.
    if (std::int64_t(book.MaxRow()) * book.MaxCol() > 20000) continue;
    xls::TXlsGridImport full;
    full.Settings = &xls::TFormatSettings::English();
    full.Options.ImportCellProperties = true;
    full.Options.ImportLockedCellsAsReadonly = true;
    full.Options.ImportCellFormats = (i % 2) == 1;
    grid::TSheetGrid h;
    try {
      full.ImportSheet(book, h);
    } catch (const std::exception&) {
      continue;
    }
    for (const auto& n : h.Nodes())
      if (n.Row < 0 || n.Row >= h.RowCount()) __builtin_trap();
  }
  return 0;
}
