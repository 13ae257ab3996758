// The formula text of worksheet cells through the workbook: names, sheet prefixes of
// 3-D references, array formulas and data tables, and the cells that have no formula.
#include "xls/book/cell_formula.h"

#include <gtest/gtest.h>

#include <array>

#include "../records/record_builder.h"
#include "xls/book/record_factory.h"
#include "xls/book/workbook.h"
#include "xls/access/xls_file.h"
#include "xls/sheet/worksheet.h"

namespace xls {
namespace {

using namespace xls::test;

std::string Outcome(const TWorkbook& book, int row, int col) {
  try {
    return GetCellFormula(*book.FGlobals, *book.GetWorkSheets(0), row, col);
  } catch (const EExcelException& e) {
    return std::string("error: ") + e.what();
  }
}

// A FORMULA record with a cached 0 and the given tokens.
Bytes Formula(unsigned row, unsigned col, const Bytes& tokens) {
  return Rec(0x0006, Cat({U16(row), U16(col), U16(0), Bytes(8, 0), U16(0), U32(0),
                          U16(static_cast<unsigned>(tokens.size())), tokens}));
}

// An ARRAY record over rows r1..r2 and columns c1..c2.
Bytes Array(unsigned r1, unsigned r2, unsigned c1, unsigned c2, const Bytes& tokens) {
  return Rec(0x0221, Cat({U16(r1), U16(r2), Bytes{static_cast<std::uint8_t>(c1), static_cast<std::uint8_t>(c2)},
                          U16(0), U32(0), U16(static_cast<unsigned>(tokens.size())), tokens}));
}

Bytes Exp(unsigned row, unsigned col) { return Cat({Bytes{0x01}, U16(row), U16(col)}); }
Bytes Ref3d(unsigned sheetRef, unsigned row, unsigned col) { return Cat({Bytes{0x3A}, U16(sheetRef), U16(row), U16(col)}); }

class CellFormula : public ::testing::Test {
 protected:
  void SetUp() override {
    const Bytes localSupBook = Rec(0x01AE, Cat({U16(2), U16(0x0401)}));
    // Entries: sheet 0, a deleted sheet (both spellings), sheet 1.
    Bytes externSheet = U16(4);
    for (const auto& e : {std::array<unsigned, 3>{0, 0, 0}, {0, 0xFFFF, 0xFFFF}, {0, 0xFFFE, 0xFFFE}, {0, 1, 1}})
      externSheet = Cat({externSheet, U16(e[0]), U16(e[1]), U16(e[2])});
    const Bytes name = Rec(0x0018, Cat({U16(0), {0, 5}, U16(0), U16(0), U16(0), U32(0), {0}, Latin1("Total")}));
    const Bytes globals = Cat({Bof(0x0005), BoundSheet("Bob's"), BoundSheet("Data"), localSupBook,
                               Rec(0x0017, externSheet), name, Eof()});
    const Bytes cells = Cat({
        Formula(0, 0, Ref3d(0, 0, 0xC000)),
        Formula(0, 1, Ref3d(1, 0, 0xC000)),
        Formula(0, 2, Cat({Bytes{0x3B}, U16(2), U16(0), U16(1), U16(0xC000), U16(0xC001)})),
        Formula(0, 3, Ref3d(3, 1, 0x0001)),
        Formula(0, 4, Cat({Bytes{0x23}, U16(1), U16(0)})),
        Rec(0x0203, Cat({U16(0), U16(5), U16(0), Bytes(8, 0)})),  // a number at F1
        Formula(1, 0, Exp(1, 0)),                                 // array formula over A2:B2
        Array(1, 1, 0, 1, Cat({Bytes{0x25}, U16(0), U16(0), U16(0xC000), U16(0xC001), Bytes{0x1E}, U16(2), Bytes{0x05}})),
        Formula(1, 1, Exp(1, 0)),
        Formula(2, 0, Exp(9, 9)),                                 // points at no cell
        Formula(2, 1, Exp(0, 5)),                                 // points at a number
        Formula(2, 2, Exp(0, 0)),                                 // points at a formula without ARRAY
        Formula(3, 0, Exp(3, 0)),                                 // an ARRAY whose tokens point back
        Array(3, 3, 0, 0, Exp(3, 0)),
        Formula(4, 0, Cat({Exp(1, 0), Bytes{0x15}})),             // ptgExp followed by another token
    });
    TMemoryRecordStream s(Cat({globals, Sheet(0x0010, cells), Sheet(0x0010)}), MakeRecord);
    book_.LoadFromRecordStream(s);
  }
  TWorkbook book_;
};

TEST_F(CellFormula, ResolvesThroughTheWorkbook) {
  const std::string refused = "error: Error reading formula, Token Id: 0x 1 is not supported";
  const struct { int row, col; std::string text; } cases[] = {
      {0, 0, "='Bob''s'!A1"},   // a quote in a sheet name is doubled
      {0, 1, "=#REF!A1"},       // EXTERNSHEET entry of a deleted sheet
      {0, 2, "=#REF!A1:B2"},
      {0, 3, "='Data'!$B$2"},
      {0, 4, "=Total"},
      {0, 5, ""},               // a number cell
      {7, 7, ""},               // no cell at all
      {1, 0, "{=A1:B1*2}"},
      {1, 1, "{=A1:B1*2}"},     // a member cell points at the first cell of the array
      {2, 0, refused},
      {2, 1, refused},
      {2, 2, refused},
      {3, 0, refused},
      {4, 0, refused},
  };
  for (const auto& c : cases) EXPECT_EQ(Outcome(book_, c.row, c.col), c.text) << c.row << "," << c.col;
}

// The workbook with array formulas and the three kinds of data table; the expected
// texts were read off the TABLE records by hand (options, input cells).
TEST(CellFormulaCorpus, ArrayFormulasAndDataTables) {
  TWorkbook book;
  LoadWorkbookFile(X2V_CORPUS_DIR "/files/poi__testArraysAndTables.xls", book);
  const struct { int row, col; std::string text; } cases[] = {
      {1, 2, "{={1.5,2.7,3.3,4.9,6.2}}"},
      {10, 4, "{={\"1A\",\"1B\",\"1C\";\"2A\",\"2B\",\"2C\"}}"},
      {18, 1, "{={3;4}*{5,6}}"},
      // Row input: options 0004, input B26; the formulas of the left column use B26.
      {26, 1, "=B26+100&\"a\""},
      {26, 2, "{=TABLE(B26,)}"},
      {27, 4, "{=TABLE(B26,)}"},
      // Column input: options 0000, input B32; the formulas of the top row use B32.
      {31, 2, "=100-B32"},
      {32, 2, "{=TABLE(,B32)}"},
      {34, 4, "{=TABLE(,B32)}"},
      // Two inputs: options 000C, row input B38, column input B39.
      {39, 1, "=B38*B38&B39"},
      {40, 2, "{=TABLE(B38,B39)}"},
      {45, 5, "{=TABLE(B38,B39)}"},
      {0, 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetCellFormula(*book.FGlobals, *book.GetWorkSheets(0), c.row, c.col), c.text) << c.row << "," << c.col;
}

// The access layer counts rows and columns from 1 and gives "" outside worksheets.
TEST(CellFormulaCorpus, ThroughTheAccessLayer) {
  TXLSFile file;
  file.OpenFile(X2V_CORPUS_DIR "/files/readxl__types.xls");
  file.SetActiveSheet(1);
  EXPECT_EQ(file.GetCellFormula(6, 4), "=SUM(D2:D5)");
  EXPECT_EQ(file.GetCellFormula(1, 1), "");
  file.SetActiveSheet(99);
  EXPECT_EQ(file.GetCellFormula(6, 4), "");
}

}  // namespace
}  // namespace xls
