#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <tuple>
#include <fstream>

#include "base/excel_exception.h"
#include "grid/sheet_grid.h"
#include "xls/render/format_render.h"
#include "xlsx/xlsx_grid_import.h"
#include "xlsx/xlsx_workbook.h"
#include "zip_builder.h"

namespace {

using xlsx_test::BuildZip;
using xlsx_test::Workbook;

std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const auto path = std::filesystem::temp_directory_path() / ("x2v-xlsx-" + name + ".xlsx");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path.string();
}

const std::string kStyles =
    "<numFmts><numFmt numFmtId=\"164\" formatCode=\"0#########\"/></numFmts>"
    "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/><xf numFmtId=\"10\"/></cellXfs>";

const std::string kSheet =
    "<sheetFormatPr defaultRowHeight=\"15\" defaultColWidth=\"10\"/>"
    "<cols><col min=\"2\" max=\"2\" width=\"20\"/></cols>"
    "<sheetData>"
    "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>9</v></c><c r=\"D1\" t=\"inlineStr\"><is><t>D</t></is></c></row>"
    "<row r=\"2\" ht=\"30\" customHeight=\"1\"><c r=\"A2\" s=\"1\"><v>123456789</v></c><c r=\"B2\"><v>123456789</v></c>"
    "<c r=\"C2\" s=\"2\"><v>45352</v></c><c r=\"D2\" s=\"3\"><v>0.125</v></c></row>"
    "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>1</v></c><c r=\"B3\" t=\"b\"><v>1</v></c><c r=\"C3\" t=\"e\"><v>#DIV/0!</v></c>"
    "<c r=\"H4\" s=\"0\"/></row>"
    "</sheetData><mergeCells><mergeCell ref=\"A1:C1\"/></mergeCells>";
const std::string kStrings = "<si><t>Titre</t></si><si><t>ligne 1\nligne 2</t></si>";

TEST(XlsxGridImport, PlacesRenderedTextsMergesAndSizesAsTheXlsImport) {
  const std::string path = WriteFile("import", BuildZip(Workbook(kSheet, kStrings, kStyles)));
  grid::TSheetGrid g;
  g.SetRowCount(10);
  g.SetCells(5, 5, "old");
  xlsx::ImportXlsxSheet(path, "", g, &xls::TFormatSettings::French());
  // The used range ends at row 4 (the styled empty H4) and column 8.
  EXPECT_EQ(g.RowCount(), 5);
  EXPECT_EQ(g.ColCount(), 9);
  EXPECT_EQ(g.Cells(1, 1), "Titre");
  EXPECT_EQ(g.Cells(2, 1), "");  // covered by the merge, its own value dropped
  EXPECT_EQ(g.Cells(4, 1), "D");
  EXPECT_EQ(g.Cells(1, 2), "0123456789");
  EXPECT_EQ(g.Cells(2, 2), "123456789");
  EXPECT_EQ(g.Cells(3, 2), "01/03/2024");
  std::uint32_t colour = 0;
  EXPECT_EQ(g.Cells(4, 2), xls::FormatCellValue(xls::TVarValue::Number(0.125), "0.00%", false, colour,
                                                &xls::TFormatSettings::French()));
  EXPECT_EQ(g.Cells(1, 3), "ligne 1\r\nligne 2");
  EXPECT_EQ(g.Cells(2, 3), xls::FormatCellValue(xls::TVarValue::Boolean(true), "", false, colour,
                                                &xls::TFormatSettings::French()));
  EXPECT_EQ(g.Cells(3, 3), "#DIV/0!");
  EXPECT_EQ(g.Cells(5, 5), "");  // the whole grid is the new sheet's
  for (int c = 0; c < g.ColCount(); ++c) EXPECT_EQ(g.Cells(c, 0), "");
  ASSERT_EQ(g.MergedCells().size(), 1u);
  EXPECT_EQ(g.MergedCells()[0], (grid::TMergedCell{1, 1, 3, 1}));
  EXPECT_EQ(g.RowHeights(2), 40);   // 30 points = 600 twips
  EXPECT_EQ(g.RowHeights(1), 20);   // the default 15 points
  EXPECT_EQ(g.ColWidths(2), 140);   // 20 characters of 7 pixels
  EXPECT_EQ(g.ColWidths(1), 70);
  EXPECT_EQ(g.VAlignment(), grid::vtaBottom);
  std::filesystem::remove(path);
}

TEST(XlsxGridImport, ChoosesTheSheetByNumberOrNameAndLeavesTheGridOnFailure) {
  const std::string wb =
      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
      "<sheet name=\"Graphique\" sheetId=\"2\" r:id=\"rId2\"/><sheet name=\"Feuil1\" sheetId=\"1\" r:id=\"rId1\"/>"
      "</sheets></workbook>";
  const std::string path = WriteFile("sheets", BuildZip(Workbook(kSheet, kStrings, kStyles, wb)));
  grid::TSheetGrid g;
  // A chart sheet first: the grid of an empty sheet.
  xlsx::ImportXlsxSheet(path, "", g);
  EXPECT_EQ(g.RowCount(), 1);
  EXPECT_EQ(g.ColCount(), 1);
  xlsx::ImportXlsxSheet(path, "feuil1", g);
  EXPECT_EQ(g.Cells(1, 1), "Titre");
  grid::TSheetGrid other;
  xlsx::ImportXlsxSheet(path, "2", other);
  EXPECT_EQ(other.Cells(1, 1), "Titre");

  const auto message = [&](const std::string& sheet) {
    try {
      xlsx::ImportXlsxSheet(path, sheet, g);
    } catch (const xls::EExcelException& e) {
      return std::string(e.what());
    }
    return std::string("(no failure)");
  };
  EXPECT_EQ(message("Contacts"), "Invalid sheet name: \"Contacts\"");
  EXPECT_EQ(message("3"), "The index \"3\" of the property \"ActiveSheet\" is not in the range 1-2");
  EXPECT_EQ(g.Cells(1, 1), "Titre");  // unchanged by the failures
  std::filesystem::remove(path);
}

// ---- Layout carried over besides the texts: zoom, print orientation, default sizes ----

struct LayoutCase {
  const char* File;  // written by tests/fixtures/xlsx-layout/make_layout_fixtures.py
  grid::TPrintOrientation Before, After;
  int DefaultRow, DefaultCol, Row1, Row2, Col1, Col2;
};

class XlsxLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(XlsxLayoutTest, ScalesSizesByTheSheetZoomAndSetsTheOrientation) {
  const auto& p = GetParam();
  grid::TSheetGrid g;
  g.PrintSettings().Orientation = p.Before;
  xlsx::ImportXlsxSheet(std::string(X2V_FIXTURES_DIR) + "/xlsx-layout/" + p.File, "", g);
  EXPECT_EQ(g.Cells(2, 2), "Zo\xC3\xA9");
  EXPECT_EQ(g.PrintSettings().Orientation, p.After);
  EXPECT_EQ(g.DefaultRowHeight(), p.DefaultRow);
  EXPECT_EQ(g.DefaultColWidth(), p.DefaultCol);
  EXPECT_EQ(g.RowHeights(1), p.Row1);
  EXPECT_EQ(g.RowHeights(2), p.Row2);
  EXPECT_EQ(g.ColWidths(1), p.Col1);
  EXPECT_EQ(g.ColWidths(2), p.Col2);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, XlsxLayoutTest,
    ::testing::Values(
        // Zoom 200: 20 points = 26.7 pixels, doubled; 12 characters = 84 pixels, doubled.
        LayoutCase{"zoom200-landscape.xlsx", grid::poPortrait, grid::poLandscape, 53, 168, 53, 80, 168, 280},
        // Zoom 5 is held at 10%; a base width of 10 characters is 2930 units, 80 pixels.
        LayoutCase{"zoom5-base10.xlsx", grid::poLandscape, grid::poPortrait, 2, 8, 2, 2, 8, 8},
        // Nothing stored: 100%, the 8-character default, the orientation left as it was.
        LayoutCase{"no-view.xlsx", grid::poLandscape, grid::poLandscape, 20, 64, 20, 20, 64, 64}),
    [](const auto& info) {
      std::string n = info.param.File;
      return n.substr(0, n.find('-'));
    });

// ---- Pictures anchored on cells ----

std::string Emu(double px) { return std::to_string(std::llround(px * 9525)); }

std::string Marker(const char* tag, int col, double colPx, int row, double rowPx) {
  return std::string("<xdr:") + tag + "><xdr:col>" + std::to_string(col) + "</xdr:col><xdr:colOff>" + Emu(colPx) +
         "</xdr:colOff><xdr:row>" + std::to_string(row) + "</xdr:row><xdr:rowOff>" + Emu(rowPx) +
         "</xdr:rowOff></xdr:" + tag + ">";
}

std::string Pic(const char* id) {
  return std::string("<xdr:pic><xdr:nvPicPr><xdr:cNvPr id=\"1\" name=\"p\"/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"") +
         id + "\"/></xdr:blipFill></xdr:pic><xdr:clientData/>";
}

std::string TwoCell(int c1, double x1, int r1, double y1, int c2, double x2, int r2, double y2, const char* id) {
  return "<xdr:twoCellAnchor>" + Marker("from", c1, x1, r1, y1) + Marker("to", c2, x2, r2, y2) + Pic(id) +
         "</xdr:twoCellAnchor>";
}

// The sheet's drawing xl/drawings/NAME with its relationships: the sheet names it as
// rId1, and it names the media targets as rId1, rId2, ... in order.
void AddDrawingParts(std::vector<xlsx_test::TZipEntry>& parts, const std::string& name,
                     const std::vector<std::string>& media) {
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  const std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  parts.push_back({"xl/worksheets/_rels/sheet1.xml.rels",
                   rels + "<Relationship Id=\"rId1\" Type=\"" + rel + "drawing\" Target=\"../drawings/" + name +
                       "\"/></Relationships>"});
  std::string targets;
  for (std::size_t i = 0; i < media.size(); ++i)
    targets += "<Relationship Id=\"rId" + std::to_string(i + 1) + "\" Type=\"" + rel + "image\" Target=\"../media/" +
               media[i] + "\"/>";
  parts.push_back({"xl/drawings/_rels/" + name + ".rels", rels + targets + "</Relationships>"});
}

TEST(XlsxGridImport, PlacesPicturesAsTheXlsImportAndSkipsUnreadableOnes) {
  // Columns 70 pixels wide, column C hidden, rows 20 pixels high; A1:B1 merged.
  auto parts = Workbook(
      "<sheetFormatPr defaultRowHeight=\"15\" defaultColWidth=\"10\"/>"
      "<cols><col min=\"3\" max=\"3\" width=\"10\" hidden=\"1\"/></cols><sheetData><row r=\"1\"><c r=\"A1\" "
      "t=\"inlineStr\"><is><t>x</t></is></c></row></sheetData><mergeCells><mergeCell ref=\"A1:B1\"/></mergeCells>"
      "<drawing r:id=\"rId1\"/>");
  AddDrawingParts(parts, "drawing1.xml", {"image1.png", "image2.gif", "bad.bin"});
  parts.push_back({"xl/media/image1.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)});
  parts.push_back({"xl/media/image2.gif", "GIF89a\x01\x00\x01\x00"});
  parts.push_back({"xl/media/bad.bin", "not a picture"});
  parts.push_back(
      {"xl/drawings/drawing1.xml",
       "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
       "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
       "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
       // B2 to D5: 70 + 0 (hidden) + 35 pixels by 3 x 20 + 10, merged over 3 x 4 cells.
       + TwoCell(1, 0, 1, 0, 3, 35, 4, 10, "rId1") +
       // A media part the relationships do not name, then bytes of no picture kind.
       TwoCell(0, 0, 3, 0, 0, 5, 3, 5, "rId9") + TwoCell(0, 0, 4, 0, 0, 5, 4, 5, "rId3") +
       // From 40 pixels into F1 (past its middle, so G1) over 100 x 30 pixels: ends in
       // G2, a block of one column and two rows; the grid grows to column 7.
       "<xdr:oneCellAnchor>" + Marker("from", 5, 40, 0, 0) + "<xdr:ext cx=\"" + Emu(100) + "\" cy=\"" + Emu(30) +
       "\"/>" + Pic("rId2") +
       "</xdr:oneCellAnchor>"
       // Over A1:B1, which the sheet merges already: placed, but the sheet's merge stays.
       "<mc:AlternateContent><mc:Choice Requires=\"a14\">" +
       TwoCell(0, 0, 0, 0, 1, 10, 0, 10, "rId1") + "</mc:Choice><mc:Fallback>" +
       TwoCell(0, 0, 0, 0, 1, 10, 0, 10, "rId1") + "</mc:Fallback></mc:AlternateContent>"
       // A picture inside a group is not placed.
       "<xdr:twoCellAnchor>" + Marker("from", 0, 0, 9, 0) + Marker("to", 1, 0, 10, 0) +
       "<xdr:grpSp>" + Pic("rId1") + "</xdr:grpSp></xdr:twoCellAnchor></xdr:wsDr>"});
  const std::string path = WriteFile("pictures", BuildZip(parts));
  grid::TSheetGrid g;
  xlsx::ImportXlsxSheet(path, "", g);
  EXPECT_EQ(g.ColCount(), 8);
  EXPECT_EQ(g.RowCount(), 6);
  EXPECT_EQ(g.Cells(1, 1), "x");
  struct Placed {
    int Col, Row;
    std::string Type;
    int Width, Height;
    bool operator==(const Placed&) const = default;
  };
  std::vector<Placed> placed;
  for (const auto& p : g.Pictures()) placed.push_back({p.Col, p.Row, p.Picture->Type, p.Picture->Width, p.Picture->Height});
  std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return std::tie(a.Row, a.Col) < std::tie(b.Row, b.Col); });
  EXPECT_EQ(placed, (std::vector<Placed>{{1, 1, "png", 80, 10}, {7, 1, "gif", 100, 30}, {2, 2, "png", 105, 70}}));
  EXPECT_EQ(g.ColWidths(3), 70);  // the hidden column keeps its width in the grid
  EXPECT_EQ(g.MergedBounds(1, 1), (grid::TMergedCell{1, 1, 2, 1}));
  EXPECT_EQ(g.MergedBounds(7, 2), (grid::TMergedCell{7, 1, 1, 2}));
  EXPECT_EQ(g.MergedBounds(4, 5), (grid::TMergedCell{2, 2, 3, 4}));
  std::filesystem::remove(path);
}

// A few far-away cells per row would make the grid hold every slot up to them: the
// import counts the slots and refuses a sheet past its cap, leaving the grid as it was.
TEST(XlsxGridImport, RefusesASheetWhoseCellsNeedTooManySlots) {
  std::string rows;
  for (int r = 1; r <= 3; ++r)
    rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"BH" + std::to_string(r) + "\"><v>1</v></c></row>";
  const xlsx::TXlsxWorkbook book(BuildZip(Workbook("<sheetData>" + rows + "</sheetData>")));
  grid::TSheetGrid g;
  g.SetCells(1, 0, "kept");
  xlsx::ImportXlsxSheet(book, "", g, nullptr, 200);  // 3 rows of 61 slots fit
  EXPECT_EQ(g.Cells(60, 3), "1");
  g.SetCells(1, 0, "kept");
  try {
    xlsx::ImportXlsxSheet(book, "", g, nullptr, 150);
    ADD_FAILURE() << "no failure";
  } catch (const xls::EExcelException& e) {
    EXPECT_STREQ(e.what(), "The sheet is too large to import: more than 150 cells");
  }
  EXPECT_EQ(g.Cells(1, 0), "kept");
}

// Many anchors may name one large media part: the pictures' bytes together stay within
// their bound, and the anchors past it are left out.
TEST(XlsxGridImport, LeavesOutPicturesPastTheirBytesBound) {
  auto parts = Workbook("<sheetData/><drawing r:id=\"rId1\"/>");
  AddDrawingParts(parts, "d.xml", {"big.png"});
  const std::size_t size = std::size_t{12} << 20;  // five fit in the 64 MiB bound, six do not
  std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + std::string(size - 8, '\0');
  parts.push_back({"xl/media/big.png", std::move(png), true});
  std::string drawing = "<wsDr>";
  for (int i = 0; i < 6; ++i) drawing += TwoCell(0, 0, 2 * i, 0, 0, 5, 2 * i, 5, "rId1");
  parts.push_back({"xl/drawings/d.xml", drawing + "</wsDr>"});
  const xlsx::TXlsxWorkbook book(BuildZip(parts));
  grid::TSheetGrid g;
  xlsx::ImportXlsxSheet(book, "", g);
  ASSERT_EQ(g.Pictures().size(), 5u);
  EXPECT_EQ(g.Picture(1, 11), nullptr);
  EXPECT_EQ(g.Picture(1, 9)->Data.size(), size);
}

// A workbook stores a bare metafile; the grid keeps it behind a placeable header whose
// bounds are the metafile's own window (origin 20,10, extent 300 x 200).
TEST(XlsxGridImport, PutsABareMetafileBehindAPlaceableHeader) {
  const std::string wmf = std::string("\x01\x00\x09\x00\x00\x03\x13\x00\x00\x00\x00\x00\x05\x00\x00\x00\x00\x00", 18) +
                          std::string("\x05\x00\x00\x00\x0B\x02\x0A\x00\x14\x00", 10) +
                          std::string("\x05\x00\x00\x00\x0C\x02\xC8\x00\x2C\x01", 10) + std::string("\x03\x00\x00\x00\x00\x00", 6);
  auto parts = Workbook("<sheetData/><drawing r:id=\"rId1\"/>");
  AddDrawingParts(parts, "d.xml", {"a.wmf"});
  parts.push_back({"xl/media/a.wmf", wmf});
  parts.push_back({"xl/drawings/d.xml", "<wsDr>" + TwoCell(0, 0, 0, 0, 1, 0, 2, 0, "rId1") + "</wsDr>"});
  grid::TSheetGrid g;
  xlsx::ImportXlsxSheet(xlsx::TXlsxWorkbook(BuildZip(parts)), "", g);
  const grid::TGridPicture* pic = g.Picture(1, 1);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->Type, "wmf");
  ASSERT_EQ(pic->Data.size(), 22 + wmf.size());
  auto word = [&](std::size_t i) { return unsigned(pic->Data[2 * i] | (pic->Data[2 * i + 1] << 8)); };
  EXPECT_EQ(word(0) | word(1) << 16, 0x9AC6CDD7u);
  EXPECT_EQ((std::vector<unsigned>{word(3), word(4), word(5), word(6), word(7)}),
            (std::vector<unsigned>{20, 10, 320, 210, 96}));
  unsigned sum = 0;
  for (std::size_t i = 0; i < 10; ++i) sum ^= word(i);
  EXPECT_EQ(word(10), sum);
  EXPECT_EQ(std::string(pic->Data.begin() + 22, pic->Data.end()), wmf);
}

}  // namespace
