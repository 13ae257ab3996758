// The grid import end to end: workbook files (python3-xlwt fixtures made by
// tests/fixtures/access/make_fixtures.py, and workbooks assembled record by record)
// imported into a grid, checked cell by cell.
#include "xls/access/grid_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "../sheet/sheet_test_util.h"
#include "base/excel_exception.h"
#include "xls/access/xls_file.h"
#include "xls/book/workbook.h"
#include "support/compound_builder.h"

namespace {

namespace fs = std::filesystem;
using xls::testing_util::Body;
using xls::testing_util::Bytes;
using xls::testing_util::Stream;

std::string Fixture(const std::string& name) { return std::string(X2V_FIXTURES_DIR) + "/access/" + name; }

fs::path TempDir() {
  fs::path d = fs::temp_directory_path() / ("x2v_access_" + std::to_string(::getpid()));
  fs::create_directories(d);
  return d;
}

// A workbook file from a globals stream and sheet streams (each BOF..EOF).
std::string WriteWorkbook(const std::string& name, const Bytes& globals, const std::vector<Bytes>& sheets) {
  Bytes all = globals;
  for (const Bytes& s : sheets) all.insert(all.end(), s.begin(), s.end());
  const std::vector<std::uint8_t> file = xls::BuildCompoundFile({{"Workbook", all}});
  const fs::path p = TempDir() / name;
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  return p.string();
}

Bytes BoundSheet(const std::string& name) {
  return Body().u32(0).u16(0).u8(unsigned(name.size())).u8(0).text8(name);
}

// Globals with one BOUNDSHEET per name (none when names is empty) and no formats.
Bytes Globals(const std::vector<std::string>& names) {
  Stream s;
  s.bof(0x0005);
  for (const auto& n : names) s.rec(0x0085, BoundSheet(n));
  s.eof();
  return s.b;
}

Bytes Label(unsigned r, unsigned c, const std::string& text) {
  return Body().u16(r).u16(c).u16(15).u16(unsigned(text.size())).u8(0).text8(text);
}


grid::TSheetGrid& Import(grid::TSheetGrid& g, const std::string& path, const std::string& sheet = {},
                         const xls::TFormatSettings& locale = xls::TFormatSettings::English()) {
  xls::TXlsGridImport import;
  import.Grid = &g;
  import.Options.ImportClearCells = false;
  import.Settings = &locale;
  if (sheet.empty()) import.XLSImport(path);
  else if (std::isdigit(static_cast<unsigned char>(sheet[0]))) import.XLSImport(path, std::stoi(sheet));
  else import.XLSImport(path, sheet);
  return g;
}

std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no failure)";
}

// ---- rendered text, both locales ----

struct TextCase {
  const char* name;
  const char* file;
  const char* sheet;
  bool french;
  int row, col;
  const char* text;
};

class RenderedText : public ::testing::TestWithParam<TextCase> {};

TEST_P(RenderedText, CellShowsWhatTheSpreadsheetShows) {
  const TextCase& c = GetParam();
  grid::TSheetGrid g;
  Import(g, Fixture(c.file), c.sheet, c.french ? xls::TFormatSettings::French() : xls::TFormatSettings::English());
  EXPECT_EQ(g.Cells(c.col, c.row), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderedText,
    ::testing::Values(
        // Phone numbers and postcodes kept as numbers keep their leading zeros.
        TextCase{"PhoneLeadingZero", "contacts.xls", "", false, 3, 2, "0612345678"},
        TextCase{"PhoneDotted", "contacts.xls", "", true, 4, 2, "01.23.45.67.89"},
        TextCase{"Postcode", "contacts.xls", "", false, 3, 3, "01000"},
        TextCase{"PostcodeFr", "contacts.xls", "", true, 4, 3, "75001"},
        TextCase{"GeneralBigNumber", "contacts.xls", "", false, 5, 2, "123456789"},
        TextCase{"AmountEn", "contacts.xls", "", false, 3, 4, "1,234.50"},
        TextCase{"AmountFr", "contacts.xls", "", true, 3, 4, "1\u202f234,50"},
        TextCase{"NegativeAmount", "contacts.xls", "", false, 4, 4, "-3.00"},
        TextCase{"HalfFr", "contacts.xls", "", true, 5, 3, "0,5"},
        TextCase{"Boolean", "contacts.xls", "", false, 4, 5, "TRUE"},
        TextCase{"LineBreakAsCrLf", "contacts.xls", "", false, 3, 5, "ligne 1\r\nligne 2"},
        TextCase{"MergedTitle", "contacts.xls", "", false, 1, 1, "Carnet d'adresses"},
        // Dates and times, 1900 and 1904 workbooks alike.
        TextCase{"DateEn", "contacts.xls", "Dates", false, 1, 1, "05/03/2024"},
        TextCase{"LongDateFr", "contacts.xls", "Dates", true, 3, 1, "31 d\u00e9cembre 1999"},
        TextCase{"LongDateEn", "contacts.xls", "Dates", false, 3, 1, "31 December 1999"},
        TextCase{"DateTime", "contacts.xls", "Dates", false, 4, 1, "05/03/2024 14:30"},
        TextCase{"Time", "contacts.xls", "Dates", true, 5, 1, "09:05:07"},
        TextCase{"TimeAmPm", "contacts.xls", "Dates", false, 6, 1, "9:15 PM"},
        TextCase{"Date1904", "dates1904.xls", "", false, 1, 1, "05/03/2024"},
        TextCase{"LongDate1904", "dates1904.xls", "", true, 3, 1, "31 d\u00e9cembre 1999"},
        TextCase{"DateTime1904", "dates1904.xls", "", false, 4, 1, "05/03/2024 14:30"},
        TextCase{"Time1904", "dates1904.xls", "", false, 5, 1, "09:05:07"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- grid shape, sizes, merges, orientation ----

TEST(GridImport, SheetShapeSizesMergesAndOrientation) {
  grid::TSheetGrid g;
  Import(g, Fixture("contacts.xls"));
  // Used range ends at row 5, column 5: one more of each for row 0 and column 0.
  EXPECT_EQ(g.RowCount(), 6);
  EXPECT_EQ(g.ColCount(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(g.Cells(i, 0), "");
    EXPECT_EQ(g.Cells(0, i), "");
  }
  // The title is merged over three columns; the covered cells stay empty.
  EXPECT_EQ(g.MergedCells(), (std::vector<grid::TMergedCell>{{1, 1, 3, 1}}));
  EXPECT_EQ(g.MergedBounds(3, 1), (grid::TMergedCell{1, 1, 3, 1}));
  EXPECT_EQ(g.Cells(2, 1), "");
  // Zoom 200: 40-point row (800 twips) -> 800/15*2 = 106.67 -> 107 pixels; column A of
  // 20 characters (5120 units) -> 5120/(256/7)*2 = 280; default row 255 twips -> 34.
  EXPECT_EQ(g.RowHeights(3), 107);
  EXPECT_EQ(g.ColWidths(1), 280);
  EXPECT_EQ(g.DefaultRowHeight(), 34);
  EXPECT_EQ(g.PrintSettings().Orientation, grid::poLandscape);
  EXPECT_EQ(g.VAlignment(), grid::vtaBottom);
}

TEST(GridImport, LastRowAndLastColumnOfTheSheet) {
  grid::TSheetGrid g;
  Import(g, Fixture("edges.xls"));
  EXPECT_EQ(g.RowCount(), 65537);
  EXPECT_EQ(g.ColCount(), 257);
  EXPECT_EQ(g.Cells(256, 1), "IV1");
  EXPECT_EQ(g.Cells(1, 65536), "A65536");
  EXPECT_EQ(g.Cells(256, 65536), "IV65536");
  EXPECT_EQ(g.Cells(128, 30000), "");
}

// ---- choosing the sheet ----

struct SheetCase {
  const char* name;
  const char* sheet;
  const char* a1;        // expected text in grid (1, 1), or null when the import fails
  const char* message;   // expected failure
};

class SheetChoice : public ::testing::TestWithParam<SheetCase> {};

TEST_P(SheetChoice, PicksTheSheetOrSaysWhy) {
  const SheetCase& c = GetParam();
  grid::TSheetGrid g;
  g.SetRowCount(3);
  g.SetCells(1, 1, "before");
  if (c.a1) {
    Import(g, Fixture("sheets.xls"), c.sheet);
    EXPECT_EQ(g.Cells(1, 1), c.a1);
  } else {
    EXPECT_EQ(MessageOf([&] { Import(g, Fixture("sheets.xls"), c.sheet); }), c.message);
    EXPECT_EQ(g.Cells(1, 1), "before");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SheetChoice,
    ::testing::Values(
        // The first sheet even though the second was active when saved.
        SheetCase{"Default", "", "Feuil1", nullptr}, SheetCase{"ByNumber", "3", "Donn\u00e9es", nullptr},
        SheetCase{"ByNameAnyCase", "feuil2", "Feuil2", nullptr},
        SheetCase{"ByNameAccentsUpperCased", "DONN\u00c9ES", "Donn\u00e9es", nullptr},
        SheetCase{"UnknownName", "Feuil9", nullptr, "Invalid sheet name: \"Feuil9\""},
        SheetCase{"NumberPastTheEnd", "4", nullptr,
                  "The index \"4\" of the property \"ActiveSheet\" is not in the range 1-3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GridImport, SheetNamesAndTextFileNames) {
  xls::TXlsGridImport import;
  grid::TSheetGrid g;
  import.Grid = &g;
  EXPECT_EQ(MessageOf([&] { import.XLSImport(Fixture("sheets.xls"), std::string()); }), "Invalid sheet name: \"\"");
  import.LoadSheetNames(Fixture("sheets.xls"));
  ASSERT_EQ(import.SheetNamesCount(), 3);
  EXPECT_EQ(import.SheetNames(2), "Donn\u00e9es");
  // A ".csv" or ".txt" name goes to the text import, which loads nothing.
  const fs::path csv = TempDir() / "contacts.csv";
  fs::copy_file(Fixture("sheets.xls"), csv, fs::copy_options::overwrite_existing);
  EXPECT_EQ(MessageOf([&] { import.XLSImport(csv.string()); }),
            "The index \"1\" of the property \"ActiveSheet\" is not in the range 1-0");
  EXPECT_EQ(MessageOf([] {
              xls::TXlsGridImport none;
              none.XLSImport(Fixture("sheets.xls"));
            }),
            "There is no grid assigned to this component");
}

// ---- one import after another ----

TEST(GridImport, SecondImportKeepsNothingOfTheFirst) {
  grid::TSheetGrid g;
  Import(g, Fixture("contacts.xls"));
  Import(g, Fixture("second.xls"));
  EXPECT_EQ(g.RowCount(), 3);
  EXPECT_EQ(g.ColCount(), 3);
  EXPECT_EQ(g.Cells(1, 2), "Petit");
  // The first workbook's merge and the text under it are gone, not kept.
  EXPECT_TRUE(g.MergedCells().empty());
  EXPECT_EQ(g.Cells(2, 1), "Ville");
  EXPECT_EQ(g.PrintSettings().Orientation, grid::poPortrait);
  // Growing again shows empty cells, not the first workbook's.
  g.SetRowCount(6);
  g.SetColCount(6);
  EXPECT_EQ(g.Cells(2, 3), "");
  EXPECT_EQ(g.Cells(5, 3), "");
}

TEST(GridImport, FailedImportLeavesThePreviousGridWhole) {
  grid::TSheetGrid g;
  Import(g, Fixture("contacts.xls"));
  const std::string protectedFile = std::string(X2V_CORPUS_DIR) + "/files/poi__password.xls";
  for (const std::string& bad : {protectedFile, Fixture("make_fixtures.py"), Fixture("absent.xls")}) {
    EXPECT_NE(MessageOf([&] { Import(g, bad); }), "(no failure)") << bad;
    EXPECT_EQ(g.RowCount(), 6);
    EXPECT_EQ(g.Cells(2, 3), "0612345678");
    EXPECT_EQ(g.MergedCells().size(), 1u);
    EXPECT_EQ(g.PrintSettings().Orientation, grid::poLandscape);
  }
}

// ---- workbooks assembled record by record ----

struct RecordCase {
  const char* name;
  std::vector<std::string> names;  // BOUNDSHEET names
  std::vector<Bytes> sheets;
  int rows, cols;                               // grid size after the import
  std::vector<std::tuple<int, int, std::string>> cells;  // (col, row, text)
};

class RecordWorkbook : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordWorkbook, ImportsAsExpected) {
  const RecordCase& c = GetParam();
  const std::string path = WriteWorkbook(std::string(c.name) + ".xls", Globals(c.names), c.sheets);
  grid::TSheetGrid g;
  Import(g, path);
  EXPECT_EQ(g.RowCount(), c.rows);
  EXPECT_EQ(g.ColCount(), c.cols);
  for (const auto& [col, row, text] : c.cells) EXPECT_EQ(g.Cells(col, row), text) << col << "," << row;
}

Bytes ChartSheet() { return Stream().bof(0x20).eof().b; }
Bytes WorkSheet(const Stream& body) {
  Stream s;
  s.bof(0x10);
  s.b.insert(s.b.end(), body.b.begin(), body.b.end());
  return s.eof().b;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordWorkbook,
    ::testing::Values(
        // A chart or an empty worksheet first: an empty grid of one row and column.
        RecordCase{"ChartFirst", {"Graph", "Data"}, {ChartSheet(), WorkSheet(Stream().number(0, 0, 1))}, 1, 1, {}},
        RecordCase{"EmptyFirst", {"Vide"}, {WorkSheet(Stream())}, 1, 1, {}},
        // No BOUNDSHEET and no XF at all: the sheets still load and numbers render in
        // the general format.
        RecordCase{"NoBoundSheetNoXF", {}, {WorkSheet(Stream().number(0, 1, 2.5).rec(0x0204, Label(1, 0, "x")))}, 3, 3,
                   {{2, 1, "2.5"}, {1, 2, "x"}}},
        // The widest row decides the column count, whatever order its cells come in.
        RecordCase{"MaxColOverAllRows", {"S"},
                   {WorkSheet(Stream().number(0, 7, 8).number(0, 1, 2).number(1, 3, 4))}, 3, 9,
                   {{8, 1, "8"}, {2, 1, "2"}, {4, 2, "4"}}},
        // A MULBLANK and a MULRK running past column IV: the cells beyond are dropped
        // and the rest imports.
        RecordCase{"CellsPastLastColumn", {"S"},
                   {WorkSheet(Stream()
                                  .rec(0x00BE, Body().u16(0).u16(253).u16(15).u16(15).u16(15).u16(15).u16(15).u16(257))
                                  .rec(0x00BD, Body().u16(1).u16(254).u16(15).u32(0x3FF00000u).u16(15).u32(0x40000000u)
                                                   .u16(15).u32(0x40080000u).u16(256)))},
                   3, 257, {{255, 2, "1"}, {256, 2, "2"}}},
        // A merge reaching far past the used range is clipped to the grid; the cells it
        // covers are empty even when the file gives them values.
        RecordCase{"MergeClippedAndCovered", {"S"},
                   {WorkSheet(Stream()
                                  .rec(0x0204, Label(0, 0, "Titre"))
                                  .rec(0x0204, Label(0, 1, "cach\xe9"))
                                  .number(1, 1, 5)
                                  .rec(0x00E5, Body().u16(1).u16(0).u16(65535).u16(0).u16(1000)))},
                   3, 3, {{1, 1, "Titre"}, {2, 1, ""}, {2, 2, ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GridImport, MergeClippedToTheGridWithoutFailing) {
  const std::string path =
      WriteWorkbook("merge.xls", Globals({"S"}),
                    {WorkSheet(Stream().rec(0x0204, Label(0, 0, "T")).number(2, 1, 1).rec(
                        0x00E5, Body().u16(1).u16(0).u16(65535).u16(0).u16(1000)))});
  grid::TSheetGrid g;
  Import(g, path);
  EXPECT_EQ(g.MergedCells(), (std::vector<grid::TMergedCell>{{1, 1, 2, 3}}));
}

struct SizeCase {
  const char* name;
  Stream body;
  int row1Height, defaultWidth;
};

class SheetSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SheetSizes, RowHeightAndZoom) {
  const SizeCase& c = GetParam();
  const std::string path = WriteWorkbook(std::string(c.name) + ".xls", Globals({"S"}), {WorkSheet(c.body)});
  grid::TSheetGrid g;
  Import(g, path);
  EXPECT_EQ(g.RowHeights(1), c.row1Height);
  EXPECT_EQ(g.DefaultColWidth(), c.defaultWidth);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SheetSizes,
    ::testing::Values(
        // 600 twips = 40 px; default width 2930 units = 80 px (8 characters).
        SizeCase{"Plain", Stream().row(0, 600).number(0, 0, 1), 40, 80},
        // Bit 15 of the height word is a flag, not 2,185 pixels more.
        SizeCase{"HeightFlagMasked", Stream().row(0, 0x8000 | 600).number(0, 0, 1), 40, 80},
        // Zoom from the file is kept within 10..400 %.
        SizeCase{"ZoomAbove400", Stream().row(0, 600).number(0, 0, 1).rec(0x00A0, Body().u16(1000).u16(100)), 160, 320},
        SizeCase{"ZoomBelow10", Stream().row(0, 600).number(0, 0, 1).rec(0x00A0, Body().u16(1).u16(100)), 4, 8},
        SizeCase{"Zoom150", Stream().row(0, 600).number(0, 0, 1).rec(0x00A0, Body().u16(3).u16(2)), 60, 120}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- access layer ----

TEST(XLSFile, NumberingGuardsAndGeneratedNames) {
  const std::string path = WriteWorkbook(
      "access.xls", Globals({}),
      {ChartSheet(), WorkSheet(Stream().row(999, 300).number(9, 2, 1).rec(0x00E5, Body().u16(1).u16(1).u16(2).u16(1).u16(3)))});
  xls::TXLSFile f(&xls::TFormatSettings::English());
  f.Connect();
  EXPECT_EQ(f.SheetCount(), 0);
  EXPECT_EQ(f.GetActiveSheet(), 0);
  f.OpenFile(path);
  ASSERT_EQ(f.SheetCount(), 2);
  f.SetActiveSheet(1);  // the chart: worksheet guard
  EXPECT_EQ(f.GetActiveSheetName(), "Sheet1");
  EXPECT_EQ(f.MaxRow(), 0);
  EXPECT_EQ(f.MaxCol(), 0);
  EXPECT_EQ(f.GetColumnWidth(1), 0);
  EXPECT_EQ(f.DefaultColWidth(), 10);
  EXPECT_EQ(f.DefaultRowHeight(), 255);
  EXPECT_TRUE(f.GetCellValueX(1, 1).IsEmpty());
  EXPECT_EQ(f.GetCellFormat(1, 1), -1);
  EXPECT_EQ(f.SheetZoom(), 100);
  f.SetActiveSheet(2);
  EXPECT_EQ(f.GetActiveSheetName(), "Sheet2");
  // The last row record is row 1000 although the cells end at row 10.
  EXPECT_EQ(f.MaxRow(), 1000);
  EXPECT_EQ(f.MaxCol(), 3);
  EXPECT_EQ(std::get<double>(f.GetCellValue(10, 3)), 1.0);
  // Merged B2:D3 reported for each of its cells, 1-based; C7 alone is itself.
  for (int r = 2; r <= 3; ++r)
    for (int c = 2; c <= 4; ++c) EXPECT_EQ(f.GetCellMergedBounds(r, c), (xls::TXlsCellRange{2, 2, 4, 3}));
  EXPECT_EQ(f.GetCellMergedBounds(7, 3), (xls::TXlsCellRange{3, 7, 3, 7}));
  EXPECT_EQ(f.GetCellMergedBounds(1, 2), (xls::TXlsCellRange{2, 1, 2, 1}));
  EXPECT_EQ(f.GetCellMergedList(5), (xls::TXlsCellRange{1, 1, 1, 1}));
  EXPECT_EQ(MessageOf([&] { f.GetCellValue(65537, 1); }), "Invalid Row (65536)");
  EXPECT_EQ(MessageOf([&] { f.GetCellValue(1, 257); }), "Invalid Column (256)");
  f.SetActiveSheet(3);
  EXPECT_EQ(MessageOf([&] { f.GetActiveSheetName(); }),
            "The index \"3\" of the property \"ActiveSheet\" is not in the range 1-2");
  f.Disconnect();
}

// Pictures of a real workbook: one of each kind, placed at their anchor cells and
// merged over them, with the bytes a picture class loads.
TEST(GridImport, CorpusPicturesOfEveryKind) {
  grid::TSheetGrid g;
  Import(g, std::string(X2V_CORPUS_DIR) + "/files/poi__SimpleWithImages.xls");
  const auto pics = g.Pictures();
  ASSERT_EQ(pics.size(), 4u);
  const std::vector<std::tuple<int, int, std::string, std::vector<std::uint8_t>>> expected = {
      {1, 1, "jpeg", {0xFF, 0xD8}}, {6, 2, "png", {0x89, 'P'}}, {2, 21, "wmf", {0xD7, 0xCD, 0xC6, 0x9A}},
      {6, 26, "emf", {1, 0, 0, 0}}};
  for (std::size_t i = 0; i < pics.size(); ++i) {
    const auto& [col, row, type, magic] = expected[i];
    EXPECT_EQ(pics[i].Col, col);
    EXPECT_EQ(pics[i].Row, row);
    EXPECT_EQ(pics[i].Picture->Type, type);
    ASSERT_GE(pics[i].Picture->Data.size(), magic.size());
    EXPECT_TRUE(std::equal(magic.begin(), magic.end(), pics[i].Picture->Data.begin())) << type;
    EXPECT_GT(pics[i].Picture->Width, 50);
    EXPECT_TRUE(g.MergedBounds(col, row).SpanX > 1 || g.MergedBounds(col, row).SpanY > 1);
  }
}

TEST(XLSFile, CommentsByRowAndCell) {
  xls::TXLSFile f(&xls::TFormatSettings::English());
  f.Connect();
  f.OpenFile(std::string(X2V_CORPUS_DIR) + "/files/poi__SimpleWithComments.xls");
  f.SetActiveSheet(1);
  int found = 0;
  for (int r = 1; r <= f.MaxRow() + 5; ++r)
    for (int i = 0; i < f.GetCommentsCount(r); ++i) {
      ++found;
      const int c = f.GetCommentColumn(r, i);
      EXPECT_GE(c, 1);
      EXPECT_FALSE(f.GetCommentText(r, i).empty());
      EXPECT_EQ(f.GetCellComment(r, c), f.GetCommentText(r, i));
    }
  EXPECT_GT(found, 0);
  EXPECT_EQ(f.GetCommentsCount(60000), 0);
  EXPECT_EQ(f.GetCommentColumn(60000, 0), 1);
  EXPECT_EQ(f.GetCommentText(60000, 0), "");
  f.Disconnect();
}

// Every corpus workbook: refused by the import with the message the loader gives it,
// or imported.
TEST(GridImport, CorpusFilesImportOrAreRefusedWithTheLoadersMessage) {
  int imported = 0;
  for (const auto& e : fs::directory_iterator(std::string(X2V_CORPUS_DIR) + "/files")) {
    const std::string path = e.path().string();
    const std::string loader = MessageOf([&] {
      xls::TWorkbook book;
      xls::LoadWorkbookFile(path, book);
    });
    grid::TSheetGrid g;
    const std::string import = MessageOf([&] { Import(g, path); });
    EXPECT_EQ(import, loader) << path;
    if (import == "(no failure)") ++imported;
  }
  EXPECT_GT(imported, 60);
}

}  // namespace

// ---- cell properties, read-only cells and typed values ----

namespace props {

struct Options {
  bool properties = true;
  bool formats = true;
  bool locked = false;
};

grid::TSheetGrid Imported(const std::string& file, Options o) {
  grid::TSheetGrid g;
  xls::TXlsGridImport import;
  import.Grid = &g;
  import.Settings = &xls::TFormatSettings::English();
  import.Options.ImportCellProperties = o.properties;
  import.Options.ImportCellFormats = o.formats;
  import.Options.ImportLockedCellsAsReadonly = o.locked;
  import.XLSImport(file);
  return g;
}

std::string Hex(std::uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", v);
  return buf;
}

std::string Styles(grid::TFontStyles s) {
  std::string out;
  for (auto [st, c] : {std::pair{grid::fsBold, 'B'}, {grid::fsItalic, 'I'}, {grid::fsUnderline, 'U'}, {grid::fsStrikeOut, 'S'}})
    if (s.Has(st)) out += c;
  return out;
}

const char* Align(grid::TAlignment a) { return a == grid::taLeftJustify ? "left" : a == grid::taCenter ? "center" : "right"; }

std::string Typed(const grid::TSheetGrid& g, int c, int r) {
  const auto v = g.TypedValue(c, r);
  if (!v) return "text " + std::string(g.Cells(c, r));
  const char* kind[] = {"int", "float", "date", "time"};
  std::ostringstream out;
  out << kind[v->Kind] << " " << v->Value << " " << g.Cells(c, r);
  return out.str();
}

struct Case {
  const char* name;
  const char* file;
  Options options;
  std::function<std::string(const grid::TSheetGrid&)> read;
  std::string expected;
};

class CellProperties : public ::testing::TestWithParam<Case> {};

TEST_P(CellProperties, ImportedIntoTheGrid) {
  const Case& c = GetParam();
  const grid::TSheetGrid g = Imported(Fixture(c.file), c.options);
  EXPECT_EQ(c.read(g), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CellProperties,
    ::testing::Values(
        // Font of A1: red, 12 points, bold Times New Roman, no fill.
        Case{"Font", "props.xls", {},
             [](const grid::TSheetGrid& g) {
               return Hex(g.FontColors(1, 1)) + " " + std::to_string(g.FontSizes(1, 1)) + " " + g.FontNames(1, 1) + " " +
                      Styles(g.FontStyles(1, 1)) + " " + Hex(g.Colors(1, 1));
             },
             "0000FF 12 Times New Roman B FFFFFF"},
        // Sizes follow the sheet's zoom (200 %): the 10-point title shows at 20.
        Case{"FontSizeTimesZoom", "contacts.xls", {}, [](const grid::TSheetGrid& g) { return std::to_string(g.FontSizes(1, 1)); },
             "20"},
        Case{"UnderlineItalicStrikeOut", "props.xls", {}, [](const grid::TSheetGrid& g) { return Styles(g.FontStyles(7, 1)); },
             "IUS"},
        // A solid yellow fill; an automatic font colour shows black.
        Case{"Fill", "props.xls", {},
             [](const grid::TSheetGrid& g) { return Hex(g.Colors(2, 1)) + " " + Hex(g.FontColors(2, 1)); }, "00FFFF 000000"},
        // By format where it says left, centre or right, else by the kind of value.
        Case{"Alignments", "props.xls", {},
             [](const grid::TSheetGrid& g) {
               std::string out;
               for (auto [c, r] : {std::pair{2, 1}, {3, 1}, {4, 1}, {3, 2}, {4, 2}, {6, 2}})
                 out += std::string(Align(g.Alignments(c, r))) + " ";
               return out;
             },
             "center center left right right right "},
        Case{"Rotation", "props.xls", {},
             [](const grid::TSheetGrid& g) {
               return std::to_string(g.Rotated(5, 1)) + " " + std::to_string(g.Rotated(6, 1)) + " " +
                      std::to_string(g.Rotated(1, 1));
             },
             "45 -45 0"},
        // The colour of the format's [Red] section.
        Case{"FormatColour", "props.xls", {},
             [](const grid::TSheetGrid& g) { return std::string(g.Cells(2, 2)) + " " + Hex(g.FontColors(2, 2)); }, "-5 0000FF"},
        Case{"FormulaText", "props.xls", {}, [](const grid::TSheetGrid& g) { return std::string(g.Cells(1, 2)); }, "=B1*2"},
        Case{"FormulaResultWithoutProperties", "props.xls", {false}, [](const grid::TSheetGrid& g) { return std::string(g.Cells(1, 2)); },
             ""},
        // Row 4 has a format of its own: light green fill, blue font.
        Case{"RowFormat", "props.xls", {},
             [](const grid::TSheetGrid& g) {
               return Hex(g.RowColor(4).value_or(1)) + " " + Hex(g.RowFontColor(4).value_or(1)) + " " +
                      std::to_string(g.RowColor(3).has_value());
             },
             "CCFFCC FF0000 0"},
        // Rows 6-8 at level 1 with row 7 at level 2: a node on the row above each run.
        Case{"OutlineNodes", "props.xls", {},
             [](const grid::TSheetGrid& g) {
               std::string out;
               for (const grid::TOutlineNode& n : g.Nodes()) out += std::to_string(n.Row) + "+" + std::to_string(n.Span) + " ";
               return out;
             },
             "5+4 6+2 "},
        Case{"LockedCellsReadOnly", "props.xls", {false, true, true},
             [](const grid::TSheetGrid& g) {
               return std::to_string(g.ReadOnly(1, 1)) + std::to_string(g.ReadOnly(5, 2)) + std::to_string(g.ReadOnly(7, 10));
             },
             "101"},
        // Typed values: numbers by their format's date and time parts.
        Case{"TypedValues", "props.xls", {false, false},
             [](const grid::TSheetGrid& g) {
               return Typed(g, 1, 3) + " | " + Typed(g, 2, 3) + " | " + Typed(g, 3, 3) + " | " + Typed(g, 4, 3) + " | " +
                      Typed(g, 1, 1) + " | " + Typed(g, 3, 1);
             },
             "float 12 12 | date 45356 05/03/2024 | time 0.378553 09:05:07 | text 05/03/2024 14:30 | "
             "text Rouge gras | text TRUE"},
        // A 1904 workbook's dates are counted from 1900 in the grid.
        Case{"TypedDate1904", "dates1904.xls", {false, false}, [](const grid::TSheetGrid& g) { return Typed(g, 1, 1); },
             "date 45356 05/03/2024"},
        // Off (as the window imports): no attribute at all, only text.
        Case{"NothingWithoutProperties", "props.xls", {false},
             [](const grid::TSheetGrid& g) {
               return std::to_string(g.Attributes().CellCount()) + " " + std::to_string(g.Nodes().size()) + " " +
                      std::to_string(g.RowColor(4).has_value());
             },
             "0 0 0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Comments go to their cells, as the access layer reports them.
TEST(CellPropertiesComments, AddedAtTheirCells) {
  const std::string path = std::string(X2V_CORPUS_DIR) + "/files/poi__SimpleWithComments.xls";
  grid::TSheetGrid g = Imported(path, {});
  xls::TXLSFile f(&xls::TFormatSettings::English());
  f.Connect();
  f.OpenFile(path);
  f.SetActiveSheet(1);
  int found = 0;
  for (int r = 1; r <= f.MaxRow(); ++r)
    for (int i = 0; i < f.GetCommentsCount(r); ++i, ++found)
      EXPECT_EQ(g.Comment(f.GetCommentColumn(r, i), r), f.GetCommentText(r, i)) << r;
  EXPECT_GT(found, 0);
  f.Disconnect();
  EXPECT_EQ(Imported(path, {false}).Comment(1, 1), "");
}

}  // namespace props

// ---- a row's stored cells read in order, or every column looked up ----

// Import with read-only cells looks every column of every row up; without it, a row
// without merges reads its stored cells in column order. Both must put the same text in
// the same cells, whatever part of the sheet goes where in the grid.
struct WalkCase {
  const char* name;
  int xlsRow, xlsCol, gridRow, gridCol;
  int rows, cols;  // a grid of that size, not resized; 0 to let the import size it
  bool formats;    // ImportCellFormats
};

class StoredCellsInOrder : public ::testing::TestWithParam<WalkCase> {};

TEST_P(StoredCellsInOrder, ShowWhatEveryColumnShows) {
  const WalkCase& w = GetParam();
  // Cells out of column order, two cells in one column (the first read shows), a blank
  // between values, and cells left and right of the imported columns.
  const std::string built = WriteWorkbook(
      "walk.xls", Globals({"S"}),
      {WorkSheet(Stream()
                     .number(0, 5, 6)
                     .number(0, 1, 2)
                     .rec(0x0204, Label(0, 3, "d"))
                     .number(0, 3, 99)
                     .blank(0, 2)
                     .number(1, 0, 1)
                     .rec(0x0204, Label(1, 7, "last"))
                     .number(3, 2, 44561))});
  std::vector<std::string> files = {built,          Fixture("contacts.xls"), Fixture("dates1904.xls"),
                                    Fixture("props.xls"), Fixture("second.xls"), Fixture("sheets.xls")};
  // The last row and column of the sheet: only into a grid of a few cells.
  if (w.rows > 0) files.push_back(Fixture("edges.xls"));
  int shown = 0;
  for (const std::string& file : files) {
    auto import = [&](bool everyColumn) {
      grid::TSheetGrid g;
      if (w.rows > 0) {
        g.SetRowCount(w.rows);
        g.SetColCount(w.cols);
      }
      xls::TXlsGridImport import;
      import.Grid = &g;
      import.AutoResizeGrid = w.rows == 0;
      import.Settings = &xls::TFormatSettings::English();
      import.Options.ImportCellFormats = w.formats;
      import.Options.ImportLockedCellsAsReadonly = everyColumn;
      import.SetXlsStartRow(w.xlsRow);
      import.SetXlsStartCol(w.xlsCol);
      import.SetGridStartRow(w.gridRow);
      import.SetGridStartCol(w.gridCol);
      import.XLSImport(file);
      return g;
    };
    const grid::TSheetGrid inOrder = import(false), everyColumn = import(true);
    ASSERT_EQ(inOrder.RowCount(), everyColumn.RowCount()) << file;
    ASSERT_EQ(inOrder.ColCount(), everyColumn.ColCount()) << file;
    for (int r = 0; r < inOrder.RowCount(); ++r)
      for (int c = 0; c < inOrder.ColCount(); ++c) {
        EXPECT_EQ(inOrder.Cells(c, r), everyColumn.Cells(c, r)) << file << " " << c << "," << r;
        shown += !inOrder.Cells(c, r).empty();
      }
  }
  EXPECT_GT(shown, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredCellsInOrder,
                         ::testing::Values(WalkCase{"WholeSheet", 1, 1, 1, 1, 0, 0, true},
                                           WalkCase{"FormatsNotImported", 1, 1, 1, 1, 0, 0, false},
                                           WalkCase{"FromSecondRowAndColumn", 2, 2, 1, 1, 0, 0, true},
                                           WalkCase{"IntoAnOffsetGrid", 1, 1, 3, 2, 0, 0, true},
                                           WalkCase{"GridNarrowerThanTheSheet", 1, 2, 1, 1, 4, 4, true}),
                         [](const auto& info) { return std::string(info.param.name); });
