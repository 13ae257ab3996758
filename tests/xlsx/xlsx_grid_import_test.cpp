#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/excel_exception.h"
#include "grid/sheet_grid.h"
#include "xls/render/format_render.h"
#include "xlsx/xlsx_grid_import.h"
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

}  // namespace
