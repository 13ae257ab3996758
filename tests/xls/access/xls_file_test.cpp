// The workbook access layer's read side, group by group: sheet settings and workbook
// options, names and hyperlinks, block reads, formats and palette, the guards of a
// chart sheet, and opening files through an adapter. Fixtures: props.xls and
// dates1904.xls (tests/fixtures/access/make_fixtures.py), a few corpus workbooks whose
// names, hyperlinks and filters python3-xlrd reads the same, and workbooks assembled
// record by record.
#include "xls/access/xls_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "../sheet/sheet_test_util.h"
#include "base/byte_stream.h"
#include "base/text.h"
#include "xls/access/xls_adapter.h"
#include "xls/book/workbook.h"
#include "support/compound_builder.h"

namespace {

namespace fs = std::filesystem;
using xls::TXLSFile;
using xls::testing_util::Body;
using xls::testing_util::Bytes;
using xls::testing_util::Stream;

// Builds a path under the build-supplied fixtures folder; Corpus on the next line does the same
// for the corpus folder, so every test names files relative to these two roots.
std::string Fixture(const std::string& name) { return std::string(X2V_FIXTURES_DIR) + "/access/" + name; }
std::string Corpus(const std::string& name) { return std::string(X2V_CORPUS_DIR) + "/files/" + name; }

// Runs f and returns the text of any std::exception it throws, or the marker "(no failure)" when
// it returns normally; OpenedSheetName compares against that exact marker, so the two strings must
// stay in step.
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no failure)";
}

// A chart sheet (zoom 150 %) followed by a worksheet with a code name, printer driver
// settings running on into a CONTINUE record, a rich text cell, a few cells in rows 2
// and 10, a row record at row 1000 and the merged range B2:D3.
Bytes RecordWorkbook() {
  // Globals substream: a shared string list holding the one rich string, then two sheet entries
  // whose order sets the sheet numbers used by Open (Chart is 1, Cells is 2).
  Stream g;
  g.bof(0x0005);
  // One rich string "abcdef" with runs at characters 0 and 3.
  g.rec(0x00FC, Body().u32(1).u32(1).u16(6).u8(0x08).u16(2).text8("abcdef").u16(0).u16(0).u16(3).u16(5));
  // The first entry carries flag 0x0200, unlike the second; the chart substream below must come
  // first so that sheet 1 is the chart.
  g.rec(0x0085, Body().u32(0).u16(0x0200).u8(5).u8(0).text8("Chart"));
  g.rec(0x0085, Body().u32(0).u16(0).u8(5).u8(0).text8("Cells"));
  g.eof();
  Stream chart;
  // Chart substream with a zoom of 3 over 2, which the ChartGuard case ZoomStillRead expects to
  // read back as 150.
  chart.bof(0x20).rec(0x00A0, Body().u16(3).u16(2)).eof();
  Stream ws;
  ws.bof(0x10);
  // Printer driver settings with operating environment 1 and data "ab", continued by "cd"; the
  // reader is expected to join them, giving "1:abcd".
  ws.rec(0x004D, Body().u16(1).text8("ab")).rec(0x003C, Body().text8("cd"));
  // Rows are 0-based here: rows 1 and 999 become rows 2 and 1000 for the 1-based readers, each
  // with height 300.
  ws.row(1, 300).row(999, 300);
  // A shared-string cell at row 1, column 1 (B2 once 1-based) with XF 15 and string index 0, so B2
  // reads back as the rich string "abcdef".
  ws.rec(0x00FD, Body().u16(1).u16(1).u16(15).u32(0));
  // D2 holds 4 and A10 holds 10; row 10 therefore has a cell but no row record, a case the Blocks
  // readers rely on.
  ws.number(1, 3, 4).number(9, 0, 10);
  // One merged range, rows 1 to 2 and columns 1 to 3 counted from 0, which is B2:D3 for the
  // readers.
  ws.rec(0x00E5, Body().u16(1).u16(1).u16(2).u16(1).u16(3));
  // Code name of length 7, read back by the CodeName case as "Feuille".
  ws.rec(0x01BA, Body().u16(7).u8(0).text8("Feuille"));
  ws.eof();
  // Substreams are appended in sheet order after the globals and stored as the "Workbook" stream
  // of a compound file.
  Bytes all = g.b;
  for (const Bytes* s : {&chart.b, &ws.b}) all.insert(all.end(), s->begin(), s->end());
  return xls::BuildCompoundFile({{"Workbook", all}});
}

// Picks the workbook Open loads and, through it, the sheet it activates.
enum TBook { bkProps, bkSplit, bkChart, bkRecords, bkFilter, bkNames, bkLink, bk1904 };

// Connect comes before any load; the active sheet defaults to 1 and is set only after loading,
// since it indexes the loaded sheets.
std::unique_ptr<TXLSFile> Open(TBook book) {
  auto f = std::make_unique<TXLSFile>(&xls::TFormatSettings::English());
  f->Connect();
  int sheet = 1;
  switch (book) {
    case bkProps: f->OpenFile(Fixture("props.xls")); break;
    // Same file as bkProps, but its second sheet, the one with a split window rather than frozen
    // panes.
    case bkSplit: f->OpenFile(Fixture("props.xls")), sheet = 2; break;
    case bkChart:
    case bkRecords: {
      xls::TMemoryStream in(RecordWorkbook());
      f->LoadFromStream(in);
      // Both cases share the assembled workbook: the chart is sheet 1 and the worksheet sheet 2.
      sheet = book == bkChart ? 1 : 2;
      break;
    }
    case bkFilter: f->OpenFile(Corpus("poi__SimpleWithAutofilter.xls")); break;
    case bkNames: f->OpenFile(Corpus("poi__unicodeNameRecord.xls")); break;
    case bkLink: f->OpenFile(Corpus("poi__WithHyperlink.xls")); break;
    case bk1904: f->OpenFile(Fixture("dates1904.xls")); break;
  }
  f->SetActiveSheet(sheet);
  return f;
}

// The S overloads turn every reader result into text, so that each case compares one string
// against its expected value.
std::string S(bool v) { return v ? "true" : "false"; }
std::string S(int v) { return std::to_string(v); }
std::string S(const xls::TXlsCellRange& r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom);
}
// Margins go through default stream formatting, so 0.25 prints as "0.25" and a whole number would
// print with no decimals.
std::string S(const xls::TXlsMargins& m) {
  std::ostringstream out;
  out << double(m.Left) << " " << double(m.Top) << " " << double(m.Right) << " " << double(m.Bottom) << " "
      << double(m.Header) << " " << double(m.Footer);
  return out.str();
}
// Doubles go through std::to_string, which gives six decimals (4 becomes "4.000000"); strings are
// quoted, and any other alternative prints as "(empty)".
std::string S(const xls::TCellVariant& v) {
  if (std::holds_alternative<double>(v)) return std::to_string(std::get<double>(v));
  if (std::holds_alternative<std::string>(v)) return "'" + std::get<std::string>(v) + "'";
  if (std::holds_alternative<bool>(v)) return S(std::get<bool>(v));
  return "(empty)";
}

// One reader case: its name serves as the test name, read runs against the opened book, and
// expected is the full text of the result.
struct ReadCase {
  const char* name;
  TBook book;
  std::function<std::string(TXLSFile&)> read;
  std::string expected;
};

// Lets gtest print a failing parameter by its name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& os, const ReadCase& c) { return os << c.name; }

class Readers : public ::testing::TestWithParam<ReadCase> {};

// Each case opens its own book, so a reader that changes state, such as the active sheet, does not
// leak into other cases.
TEST_P(Readers, AnswerAsTheSheetHoldsIt) {
  const ReadCase& c = GetParam();
  auto f = Open(c.book);
  EXPECT_EQ(c.read(*f), c.expected);
  f->Disconnect();
}

// ---- sheet settings and workbook options ----
INSTANTIATE_TEST_SUITE_P(
    Settings, Readers,
    ::testing::Values(
        ReadCase{"PageHeader", bkProps, [](TXLSFile& f) { return f.PageHeader(); }, "&CTitre"},
        ReadCase{"PageFooter", bkProps, [](TXLSFile& f) { return f.PageFooter(); }, "Page &P"},
        ReadCase{"GridLinesHidden", bkProps, [](TXLSFile& f) { return S(f.ShowGridLines()); }, "false"},
        ReadCase{"GridHeadersShown", bkProps, [](TXLSFile& f) { return S(f.ShowGridHeaders()); }, "true"},
        ReadCase{"PrintGridLines", bkProps, [](TXLSFile& f) { return S(f.PrintGridLines()); }, "true"},
        // Header and footer margins come from the page setup, the rest from their records.
        ReadCase{"Margins", bkProps, [](TXLSFile& f) { return S(f.Margins()); }, "0.25 1.5 0.3 0.37 0.2 0.1"},
        ReadCase{"FitPages", bkProps,
                 [](TXLSFile& f) {
                   // Fit-to-page flag, then horizontal by vertical page counts; props.xls gives
                   // "true 2x3".
                   return S(f.PrintToFit()) + " " + S(f.PrintNumberOfHorizontalPages()) + "x" +
                          S(f.PrintNumberOfVerticalPages());
                 },
                 "true 2x3"},
        ReadCase{"PrintScaleCopiesPaper", bkProps,
                 [](TXLSFile& f) {
                   return S(f.PrintScale()) + " " + S(f.PrintCopies()) + " " + S(f.PrintPaperSize()) + " " +
                          S(f.PrintXResolution()) + " " + S(f.PrintYResolution());
                 },
                 "80 2 8 300 300"},
        ReadCase{"Centering", bkProps, [](TXLSFile& f) { return S(f.PrintHCentered()) + " " + S(f.PrintVCentered()); },
                 "false true"},
        ReadCase{"OutlineFlags", bkProps,
                 [](TXLSFile& f) {
                   return S(f.OutlineSummaryRowsBelowDetail()) + " " + S(f.OutlineSummaryColsRightOfDetail()) + " " +
                          S(f.OutlineAutomaticStyles());
                 },
                 "true false true"},
        ReadCase{"FrozenPanesFirstScrollingCell", bkProps,
                 [](TXLSFile& f) {
                   // The split offsets start at -1 so the expected "0,0" shows that GetSplitWindow
                   // writes zeros when the panes are frozen.
                   int r = 0, c = 0, x = -1, y = -1;
                   f.GetFrozenPanes(r, c);
                   f.GetSplitWindow(x, y);
                   return S(r) + "," + S(c) + " split " + S(x) + "," + S(y);
                 },
                 "3,2 split 0,0"},
        ReadCase{"SplitWindowInTwips", bkSplit,
                 [](TXLSFile& f) {
                   // On the split sheet the panes read 1,1 and the split offsets come back in
                   // twips, 1500 by 600.
                   int r = 0, c = 0, x = 0, y = 0;
                   f.GetFrozenPanes(r, c);
                   f.GetSplitWindow(x, y);
                   return S(r) + "," + S(c) + " split " + S(x) + "," + S(y);
                 },
                 "1,1 split 1500,600"},
        // Breaks after row 10 and column 3.
        ReadCase{"PageBreaks", bkProps,
                 [](TXLSFile& f) {
                   // A break after row 10 answers true at 10 but not at 11; the same holds after
                   // column 3.
                   return S(f.HasHPageBreak(10)) + S(f.HasHPageBreak(11)) + S(f.HasVPageBreak(3)) +
                          S(f.HasVPageBreak(2));
                 },
                 "truefalsetruefalse"},
        ReadCase{"HiddenRowAndColumn", bkProps,
                 [](TXLSFile& f) {
                   // Row 9 and column 8 are hidden, and column 257, past the last column, reads as
                   // not hidden; the width and height readers that treat hidden as zero both give
                   // 0 for them.
                   return S(f.GetRowHidden(9)) + S(f.GetRowHidden(8)) + S(f.GetColumnHidden(8)) +
                          S(f.GetColumnHidden(0)) + S(f.GetColumnHidden(257)) + " " + S(f.GetColumnWidthHiddenIsZero(8)) +
                          " " + S(f.GetRowHeightHiddenIsZero(9));
                 },
                 "truefalsetruefalsefalse 0 0"},
        ReadCase{"RowOutlineLevels", bkProps,
                 [](TXLSFile& f) { return S(f.GetRowOutlineLevel(6)) + S(f.GetRowOutlineLevel(7)) + S(f.GetRowOutlineLevel(9)); },
                 "120"},
        ReadCase{"RowAndColumnFormats", bkProps,
                 [](TXLSFile& f) { return S(f.GetRowFormat(4)) + " " + S(f.GetRowFormat(1)) + " " + S(f.GetColumnFormat(1)); },
                 "29 -1 -1"},
        ReadCase{"Formula", bkProps,
                 [](TXLSFile& f) { return f.GetCellFormula(2, 1) + "|" + f.GetCellFormula(1, 1) + "|" + f.GetCellFormula(40, 40); },
                 "=B1*2||"},
        ReadCase{"WorkbookOptions", bkProps,
                 [](TXLSFile& f) {
                   // Each of the four workbook options reads false in props.xls, while
                   // dates1904.xls sets the 1904 flag.
                   return S(f.Options1904Dates()) + S(f.OptionsR1C1()) + S(f.IsXltTemplate()) + S(f.InvalidateFormulas());
                 },
                 "falsefalsefalsefalse"},
        ReadCase{"Dates1904", bk1904, [](TXLSFile& f) { return S(f.Options1904Dates()); }, "true"},
        ReadCase{"CodeName", bkRecords, [](TXLSFile& f) { return f.GetActiveSheetCodeName(); }, "Feuille"},
        ReadCase{"PrinterDriverSettingsAcrossContinue", bkRecords,
                 [](TXLSFile& f) {
                   // Data is the byte payload joined across the continuation record.
                   const xls::TPrinterDriverSettings p = f.PrinterDriverSettings();
                   return S(p.OperatingEnviroment) + ":" + std::string(p.Data.begin(), p.Data.end());
                 },
                 "1:abcd"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a chart as the active sheet: every sheet-bound reader gives its default ----
INSTANTIATE_TEST_SUITE_P(
    ChartGuard, Readers,
    ::testing::Values(
        ReadCase{"Extents", bkChart, [](TXLSFile& f) { return S(f.MaxRow()) + "," + S(f.MaxCol()); }, "0,0"},
        ReadCase{"Sizes", bkChart,
                 [](TXLSFile& f) {
                   // With a chart active, the size readers give 0 for column width and row height,
                   // 10 and 255 for the defaults, and true for automatic row height.
                   return S(f.GetColumnWidth(1)) + " " + S(f.GetRowHeight(1)) + " " + S(f.DefaultColWidth()) + " " +
                          S(f.DefaultRowHeight()) + " " + S(f.GetAutoRowHeight(1));
                 },
                 "0 0 10 255 true"},
        ReadCase{"Cells", bkChart,
                 [](TXLSFile& f) {
                   // Every cell reader gives its empty answer: no value, format -1, no formula, no
                   // cells and index 0.
                   return S(f.GetCellValue(1, 1)) + " " + S(f.GetCellFormat(1, 1)) + " '" + f.GetCellFormula(1, 1) + "' " +
                          S(f.CellCount(1)) + " " + S(f.ColIndex(1, 1));
                 },
                 "(empty) -1 '' 0 0"},
        ReadCase{"ZoomStillRead", bkChart, [](TXLSFile& f) { return S(f.SheetZoom()); }, "150"},
        ReadCase{"Print", bkChart,
                 [](TXLSFile& f) {
                   // Print settings fall back to fixed defaults: scale 100, one copy, paper 0, 600
                   // by 600 resolution, one page each way and no driver data.
                   return S(f.PrintOptions()) + " " + S(f.PrintScale()) + " " + S(f.PrintCopies()) + " " +
                          S(f.PrintPaperSize()) + " " + S(f.PrintXResolution()) + " " + S(f.PrintYResolution()) + " " +
                          S(f.PrintNumberOfHorizontalPages()) + " " + S(f.PrintNumberOfVerticalPages()) + " " +
                          S(int(f.PrinterDriverSettings().Data.size()));
                 },
                 "0 100 1 0 600 600 1 1 0"},
        ReadCase{"Flags", bkChart,
                 [](TXLSFile& f) {
                   // Grid flags default to shown and printed, centering and fit to off, and
                   // outline summaries to right and below without automatic styles.
                   return S(f.ShowGridLines()) + S(f.ShowGridHeaders()) + S(f.PrintGridLines()) + " " +
                          S(f.PrintHCentered()) + S(f.PrintVCentered()) + S(f.PrintToFit()) + " " +
                          S(f.OutlineSummaryColsRightOfDetail()) + S(f.OutlineSummaryRowsBelowDetail()) +
                          S(f.OutlineAutomaticStyles());
                 },
                 "truetruetrue falsefalsefalse truetruefalse"},
        ReadCase{"Formats", bkChart,
                 [](TXLSFile& f) { return S(f.GetRowFormat(1)) + " " + S(f.GetColumnFormat(1)); }, "0 -1"},
        ReadCase{"Lists", bkChart,
                 [](TXLSFile& f) {
                   // Every list is empty, yet the comment column reader still answers 1 for index
                   // 0.
                   return S(f.HyperLinkCount()) + " " + S(f.GetCommentsCount(1)) + " " + S(f.GetCommentColumn(1, 0)) +
                          " " + S(f.GetPicturesCount(-1)) + " " + S(f.GetRowOutlineLevel(1)) + " " +
                          S(f.CellMergedListCount());
                 },
                 "0 0 1 0 0 0"},
        ReadCase{"FilterAndBreaks", bkChart,
                 [](TXLSFile& f) {
                   // No filter on a chart: both checks are false and the range is -1 on every
                   // side, the same form the filter case on sheet 2 expects.
                   return S(f.HasAutoFilter()) + S(f.HasAutoFilter(1, 1)) + " " + S(f.GetAutoFilterRange()) + " " +
                          S(f.HasHPageBreak(1)) + S(f.HasVPageBreak(1));
                 },
                 "falsefalse -1,-1,-1,-1 falsefalse"},
        ReadCase{"MergedBoundsOfTheCell", bkChart, [](TXLSFile& f) { return S(f.GetCellMergedBounds(4, 3)); },
                 "3,4,3,4"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- names, hyperlinks, filters (python3-xlrd reads the same from these files) ----
INSTANTIATE_TEST_SUITE_P(
    NamesAndLinks, Readers,
    ::testing::Values(
        ReadCase{"NameCount", bkNames, [](TXLSFile& f) { return S(f.GetExcelNameCount()) + S(f.RangeCount()); }, "22"},
        ReadCase{"NameBoundsFrom1", bkNames,
                 [](TXLSFile& f) {
                   // Names are indexed from 1, and their bounds come out 1-based too: EngName
                   // spans rows 2 to 4 of column 2, with sheet 0.
                   return f.GetRangeName(1) + " " + S(f.GetRangeR1(1)) + "," + S(f.GetRangeC1(1)) + ".." +
                          S(f.GetRangeR2(1)) + "," + S(f.GetRangeC2(1)) + " sheet " + S(f.GetRangeSheet(1));
                 },
                 "EngName 2,2..4,2 sheet 0"},
        ReadCase{"UnicodeName", bkNames, [](TXLSFile& f) { return f.GetRangeName(2) + " " + S(f.GetRangeC1(2)); },
                 "\u65e5\u672c\u8a9e 1"},
        ReadCase{"NameIndexChecked", bkNames,
                 [](TXLSFile& f) { return MessageOf([&] { f.GetRangeName(3); }) + " / " + MessageOf([&] { f.GetRangeR1(0); }); },
                 "The index \"3\" of the property \"RangeName\" is not in the range 1-2 / "
                 "The index \"0\" of the property \"RangeR1\" is not in the range 1-2"},
        // A filter name belongs to its sheet: 1-based sheet and bounds.
        ReadCase{"FilterRange", bkFilter,
                 [](TXLSFile& f) {
                   // The filter range 1,1,2,4 is Left,Top,Right,Bottom, so columns A to B over
                   // rows 1 to 4; the filter name sits on sheet 1.
                   return S(f.HasAutoFilter()) + " " + S(f.GetAutoFilterRange()) + " " + S(f.GetRangeSheet(1));
                 },
                 "true 1,1,2,4 1"},
        ReadCase{"FilterButtonsOnTheTopRow", bkFilter,
                 [](TXLSFile& f) {
                   // Buttons exist only on the top row of the range, in its columns 1 and 2:
                   // column 3 and row 2 answer false.
                   return S(f.HasAutoFilter(1, 1)) + S(f.HasAutoFilter(1, 2)) + S(f.HasAutoFilter(1, 3)) +
                          S(f.HasAutoFilter(2, 1));
                 },
                 "truetruefalsefalse"},
        ReadCase{"NoFilterOnTheNextSheet", bkFilter,
                 [](TXLSFile& f) {
                   // The reader itself switches to sheet 2, which has no filter, so the range
                   // falls back to -1 on every side.
                   f.SetActiveSheet(2);
                   return S(f.HasAutoFilter()) + " " + S(f.GetAutoFilterRange());
                 },
                 "false -1,-1,-1,-1"},
        ReadCase{"HyperLink", bkLink,
                 [](TXLSFile& f) {
                   // The one link's address and description come back as wide text and are turned
                   // into UTF-8; its cell range is column 1, row 5.
                   const xls::THyperLink h = f.GetHyperLink(1);
                   return S(f.HyperLinkCount()) + " " + xls::ToUtf8(h.Text) + " " + xls::ToUtf8(h.Description) + " " +
                          S(f.GetHyperLinkCellRange(1));
                 },
                 "1 http://poi.apache.org/ Foo 1,5,1,5"},
        ReadCase{"HyperLinkIndexChecked", bkLink,
                 [](TXLSFile& f) {
                   // Both hyperlink readers check their index against the same property name and
                   // the range 1 to the link count.
                   return MessageOf([&] { f.GetHyperLink(0); }) + " / " + MessageOf([&] { f.GetHyperLinkCellRange(2); });
                 },
                 "The index \"0\" of the property \"HyperLinkIndex\" is not in the range 1-1 / "
                 "The index \"2\" of the property \"HyperLinkIndex\" is not in the range 1-1"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- block reads, cell lists and rich text ----
INSTANTIATE_TEST_SUITE_P(
    Blocks, Readers,
    ::testing::Values(
        // Row 2 holds cells in columns B and D; row 10 a cell but no row record; row
        // 1000 a row record past the last row with cells.
        ReadCase{"CellsOfARow", bkRecords,
                 [](TXLSFile& f) {
                   // Row 2 has two cells, in columns 2 and 4; an index past the count or equal to
                   // 0 gives column 0, and row 5 has no cells, which concatenates to "2 2400 0".
                   return S(f.ColIndexCount(2)) + " " + S(f.ColByIndex(2, 1)) + S(f.ColByIndex(2, 2)) +
                          S(f.ColByIndex(2, 3)) + S(f.ColByIndex(2, 0)) + " " + S(f.ColIndexCount(5));
                 },
                 "2 2400 0"},
        ReadCase{"ColIndexFindsOrInsertsAt", bkRecords,
                 [](TXLSFile& f) {
                   // ColIndex gives the 1-based position of the column in the row or, when absent,
                   // where it would go: column 1 goes before B at 1, B is 1, C goes before D at 2,
                   // D is 2, and E is past the end at 3. Rows with no cells give 0.
                   return S(f.ColIndex(2, 1)) + S(f.ColIndex(2, 2)) + S(f.ColIndex(2, 3)) + S(f.ColIndex(2, 4)) +
                          S(f.ColIndex(2, 5)) + " " + S(f.ColIndex(5, 1)) + S(f.ColIndex(70000, 1));
                 },
                 "11223 00"},
        ReadCase{"EmptyRows", bkRecords,
                 [](TXLSFile& f) {
                   // Row 2 is not empty; row 10 is expected empty even though A10 holds a number,
                   // and so is row 1000, which has only a row record.
                   return S(f.IsEmptyRow(2)) + S(f.IsEmptyRow(10)) + S(f.IsEmptyRow(1000)) + S(f.IsEmptyRow(1001));
                 },
                 "falsetruetruetrue"},
        // The window B..B of the name EngName: offsets count from column B.
        ReadCase{"WindowOfANamedRange", bkNames,
                 [](TXLSFile& f) {
                   // SetBounds(1) narrows reading to the window of name 1, columns B to B, so
                   // column offset 0 means column B.
                   f.SetBounds(1);
                   return S(f.GetFirstColumn()) + " " + S(f.CellCount(2)) + " " + S(f.CellCount(60000)) + " " +
                          S(S(f.GetCellData(2, 0)) == S(f.GetCellValue(2, 2))) + " " +
                          S(f.GetCellDataX(2, 0).XF == f.GetCellFormat(2, 2));
                 },
                 "2 1 0 true true"},
        ReadCase{"RichTextRunsFrom1", bkRecords,
                 [](TXLSFile& f) {
                   // B2 holds runs at characters 0 and 3 with fonts 0 and 5 in the file; the
                   // reader returns them 1-based as 1:0 and 4:5.
                   xls::TXlsCellValue v;
                   xls::TRTFRunList runs;
                   f.GetCellValueX2(2, 2, v, runs);
                   std::string out = S(v.Value);
                   for (const auto& r : runs) out += " " + S(int(r.FirstChar)) + ":" + S(int(r.FontIndex));
                   // The same run list is reused for D2, a plain number, and the expected size 0
                   // shows the call empties it.
                   f.GetCellValueX2(2, 4, v, runs);
                   return out + " | " + S(v.Value) + " " + S(int(runs.size()));
                 },
                 "'abcdef' 1:0 4:5 | 4.000000 0"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- formats, fonts and the palette ----
INSTANTIATE_TEST_SUITE_P(
    Formats, Readers,
    ::testing::Values(
        ReadCase{"FormatIndexOutsideReadsRecord0", bkProps,
                 [](TXLSFile& f) {
                   // An index of -1 or of the count reads format record 0, while index 17 reads
                   // another record; the default format id is 15.
                   return S(f.GetFormatList(-1) == f.GetFormatList(0)) +
                          S(f.GetFormatList(f.FormatListCount()) == f.GetFormatList(0)) +
                          S(f.GetFormatList(17) == f.GetFormatList(0)) + " " + S(f.DefaultFormatId());
                 },
                 "truetruefalse 15"},
        // The file format has no font 4: 4 reads font 0, 5 and above one less. The XF
        // of A1 names its font by that numbering.
        ReadCase{"FontNumbering", bkProps,
                 [](TXLSFile& f) {
                   // The file format has no font 4, which is why FontListCount is one more than
                   // the stored font count and why an index above 4 is shifted down when read.
                   const int font = f.GetTWorkbook()->FGlobals->FXF[17]->FontIndex();
                   return S(f.GetFontList(4) == f.GetFontList(0)) + " " + S(font > 4) + " " + f.GetFontList(font).Name +
                          " " + S(f.GetFontList(font) == f.GetFormatList(17).Font) + " " +
                          S(f.GetFontList(1000) == f.GetFontList(0)) + " " +
                          S(f.FontListCount() == int(f.GetTWorkbook()->FGlobals->FFonts.Count()) + 1);
                 },
                 "true true Times New Roman true true true"},
        ReadCase{"Palette", bkProps,
                 [](TXLSFile& f) {
                   // Palette entries come back as RGB numbers: entry 3 prints as 0000FF and entry
                   // 6 as 00FFFF; indexes past 56 throw.
                   char buf[32];
                   std::snprintf(buf, sizeof buf, "%06X %06X", f.GetColorPalette(3), f.GetColorPalette(6));
                   return std::string(buf) + " / " + MessageOf([&] { f.GetColorPalette(57); });
                 },
                 "0000FF 00FFFF / The index \"57\" of the property \"ColorPalette\" is not in the range 1-56"},
        // Red font, yellow and light green fills, blue font of the row format.
        ReadCase{"UsedPaletteColors", bkProps,
                 [](TXLSFile& f) {
                   // The vector holds 57 flags so the 1-based palette indexes 1 to 56 can be used
                   // directly; entries 3, 5, 6 and 35 are used and 20 is not.
                   const std::vector<bool> used = f.GetUsedPaletteColors();
                   std::string out = S(int(used.size())) + ":";
                   for (int i : {3, 5, 6, 35, 20}) out += used[std::size_t(i)] ? " y" : " n";
                   return out;
                 },
                 "57: y y y y n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Before anything is loaded, the counts, the active sheet and the extents all read 0.
TEST(XLSFile, NothingLoadedAfterConnect) {
  TXLSFile f;
  f.Connect();
  EXPECT_EQ(f.SheetCount(), 0);
  EXPECT_EQ(f.GetActiveSheet(), 0);
  EXPECT_EQ(f.GetExcelNameCount(), 0);
  EXPECT_EQ(f.MaxRow(), 0);
  f.Disconnect();
}

// The write side fails with one clear message; the operations that do nothing on
// this workbook do nothing.
TEST(XLSFile, WriteSideRefusedOrIgnored) {
  // Each write operation throws a message naming the operation.
  auto f = Open(bkProps);
  EXPECT_EQ(MessageOf([&] { f->SetCellValue(1, 1, 2.0); }),
            "SetCellValue is not implemented: this program only reads workbooks");
  EXPECT_EQ(MessageOf([&] { f->MergeCells(1, 1, 2, 2); }),
            "MergeCells is not implemented: this program only reads workbooks");
  EXPECT_EQ(MessageOf([&] { f->SetHyperLink(1, {}); }),
            "SetHyperLink is not implemented: this program only reads workbooks");
  // These calls are expected to return without throwing on a loaded workbook.
  EXPECT_NO_THROW({
    f->RefreshPivotTables();
    f->RefreshChartRanges("");
    f->PrepareBlockData(1, 1, 2, 2);
    f->PasteBlockData();
    f->ParseComments();
    f->BeginSheet();
    f->EndSheet();
    f->CloseFile();
  });
  // Optimized reads are allowed and formulas are not invalidated.
  EXPECT_TRUE(f->CanOptimizeRead());
  EXPECT_FALSE(f->InvalidateFormulas());
  f->Disconnect();
}

// ---- opening through an adapter ----

class TBytesStore : public xls::TXlsBaseTemplateStore {
 public:
  // Records the file name the adapter asked for; whatever the name, the store returns the bytes of
  // props.xls.
  std::string Asked;
  std::vector<std::uint8_t> GetStoredFile(const std::string& FileName) override {
    Asked = FileName;
    std::ifstream in(Fixture("props.xls"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The store always reports itself up to date, so Refresh is never needed and does nothing.
  bool IsUpToDate() override { return true; }
  void Refresh() override {}
};

// Connects, runs the opening code, and on success activates sheet 1 and returns its name,
// otherwise the failure text; disconnects in both cases.
std::string OpenedSheetName(xls::TExcelFile& f, const std::function<void()>& open) {
  f.Connect();
  const std::string failure = MessageOf(open);
  std::string name = failure == "(no failure)" ? (f.SetActiveSheet(1), f.GetActiveSheetName()) : failure;
  f.Disconnect();
  return name;
}

// A relative name is joined to the adapter's base folder before opening.
TEST(WorkbookAdapter, RelativeNamesResolvedAgainstTheBaseFolder) {
  xls::TXLSAdapter adapter;
  adapter.BasePathToOpen = std::string(X2V_FIXTURES_DIR) + "/access";
  auto f = adapter.GetWorkbook();
  EXPECT_EQ(OpenedSheetName(*f, [&] { f->OpenFileAndSearch("props.xls"); }), "Props");
  // A trailing separator is not doubled; blanks around the folder do not count.
  adapter.BasePathToOpen = "  " + std::string(X2V_FIXTURES_DIR) + "/access/  ";
  EXPECT_EQ(OpenedSheetName(*f, [&] { f->OpenFileAndSearch("props.xls"); }), "Props");
  // A base folder that does not exist makes the open fail with the joined path in the message.
  adapter.BasePathToOpen = "/nonexistent";
  EXPECT_EQ(OpenedSheetName(*f, [&] { f->OpenFileAndSearch("props.xls"); }),
            "Can't find the file \"/nonexistent/props.xls\"");
  // An absolute name is taken as it is, and must exist.
  EXPECT_EQ(OpenedSheetName(*f, [&] { f->OpenFileAndSearch(Fixture("props.xls")); }), "Props");
  // A missing absolute file is reported under its own name, with no base folder added.
  EXPECT_EQ(OpenedSheetName(*f, [&] { f->OpenFileAndSearch("/nonexistent/x.xls"); }),
            "Can't find the file \"/nonexistent/x.xls\"");
}

TEST(WorkbookAdapter, EmptyBaseFolderSearchesNextToTheProgram) {
  // The program's own folder is found through the Linux /proc link; the process id in the file
  // name keeps parallel runs from sharing the copy.
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  const std::string name = "x2v_next_to_program_" + std::to_string(::getpid()) + ".xls";
  const fs::path copy = exe.parent_path() / name;
  // Overwriting lets a copy left by an earlier run be replaced.
  fs::copy_file(Fixture("props.xls"), copy, fs::copy_options::overwrite_existing);
  xls::TXLSAdapter adapter;
  auto f = adapter.GetWorkbook();
  EXPECT_EQ(OpenedSheetName(*f, [&] { f->OpenFileAndSearch(name); }), "Props");
  // Once the copy is removed the same bare name fails, and the message shows the name without any
  // folder.
  fs::remove(copy);
  EXPECT_EQ(OpenedSheetName(*f, [&] { f->OpenFileAndSearch(name); }), "Can't find the file \"" + name + "\"");
}

TEST(WorkbookAdapter, WithoutAdapterARelativeNameOpensFromTheCurrentFolder) {
  // The fixture path is made relative to the current folder; the asserts make sure it is neither
  // empty nor absolute.
  const std::string relative = fs::relative(Fixture("props.xls")).string();
  ASSERT_FALSE(relative.empty());
  ASSERT_NE(relative[0], '/');
  TXLSFile f;
  // A file used without an adapter opens the relative name from the current folder.
  EXPECT_EQ(OpenedSheetName(f, [&] { f.OpenFileAndSearch(relative); }), "Props");
}

TEST(WorkbookAdapter, TemplateStoreSuppliesTheFile) {
  // With a template store set, OpenFile is served from the store rather than the disk, so "modele"
  // need not exist as a file.
  TBytesStore store;
  xls::TXLSAdapter adapter;
  adapter.TemplateStore = &store;
  adapter.AllowOverwritingFiles = true;
  auto f = adapter.GetWorkbook();
  // The overwrite setting passes from the adapter to the workbook it creates.
  EXPECT_TRUE(dynamic_cast<TXLSFile&>(*f).AllowOverwritingFiles);
  EXPECT_EQ(OpenedSheetName(*f, [&] { f->OpenFile("modele"); }), "Props");
  // The store receives the name exactly as given to OpenFile.
  EXPECT_EQ(store.Asked, "modele");
}

}  // namespace
