// xlsdump formulas FILE [SHEET]: the formula text of every formula cell of one worksheet
// (SHEET counts from 0, default 0), one JSON array per line in row then column order,
// 0-based: [row, column, "text"] with the text as the formula bar shows it ("=...",
// array formulas and data tables as "{=...}"), or [row, column, null, "message"] when
// that cell's formula cannot be rendered. For an .xlsx FILE the text is the one the
// workbook stores (cells of a shared formula other than its first store none).
#include <iostream>

#include "base/excel_exception.h"
#include "xls/book/cell_formula.h"
#include "xls/book/workbook.h"
#include "xls/sheet/cell_records.h"
#include "xls/sheet/worksheet.h"
#include "xls/tools/xlsdump.h"
#include "xlsx/xlsx_workbook.h"

namespace {

// Cells come in file order, which is row then column order in every writer's output.
int RunXlsx(const std::string& path, std::size_t index) {
  const auto book = xlsx::TXlsxWorkbook::LoadFile(path);
  auto& out = std::cout;
  book->ReadSheet(
      index,
      [&](const xlsx::TXlsxCell& cell) {
        if (!cell.IsFormula) return;
        out << '[' << cell.Row << ", " << cell.Col << ", ";
        if (cell.Formula.empty()) {
          out << "null, ";
          xlsdump::JsonString(out, cell.FormulaKind == xlsx::TXlsxFormulaKind::fkShared
                                       ? "a cell of a shared formula: the text is stored in the group's first cell"
                                       : "no formula text stored");
        } else {
          const bool braces = cell.FormulaKind == xlsx::TXlsxFormulaKind::fkArray ||
                              cell.FormulaKind == xlsx::TXlsxFormulaKind::fkDataTable;
          xlsdump::JsonString(out, (braces ? "{=" : "=") + cell.Formula + (braces ? "}" : ""));
        }
        out << "]\n";
      },
      true);
  return 0;
}

int Run(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) {
    std::cerr << "usage: xlsdump formulas FILE [SHEET]\n";
    return 2;
  }
  std::size_t index = 0;
  if (args.size() == 2 && !xlsdump::ParseSheetIndex(args[1], index)) return 2;
  if (xlsdump::IsZipFile(args[0])) return RunXlsx(args[0], index);
  xls::TWorkbook book;
  xls::LoadWorkbookFile(args[0], book);
  const xls::TWorkSheet* ws = book.GetWorkSheets(index);
  auto& cells = ws->FCells.FCellList;
  auto& out = std::cout;
  for (std::size_t r = 0; r < cells.Count(); ++r) {
    const xls::TCellRecordList& row = cells[r];
    if (!row.Sorted()) row.Sort();
    for (std::size_t i = 0; i < row.Count(); ++i) {
      if (!dynamic_cast<const xls::TFormulaRecord*>(cells.Record(row[i]))) continue;
      const int col = row[i].GetColumn();
      out << '[' << r << ", " << col << ", ";
      try {
        xlsdump::JsonString(out, xls::GetCellFormula(*book.FGlobals, *ws, static_cast<int>(r), col));
      } catch (const xls::EExcelException& e) {
        out << "null, ";
        xlsdump::JsonString(out, e.what());
      }
      out << "]\n";
    }
  }
  return 0;
}

const xlsdump::Register reg{"formulas", "formulas FILE [SHEET]", &Run};

}  // namespace
