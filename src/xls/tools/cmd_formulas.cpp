// xlsdump formulas FILE [SHEET]: the formula text of every formula cell of one worksheet
// (SHEET counts from 0, default 0), one JSON array per line in row then column order,
// 0-based: [row, column, "text"] with the text as the formula bar shows it ("=...",
// array formulas and data tables as "{=...}"), or [row, column, null, "message"] when
// that cell's formula cannot be rendered.
#include <iostream>

#include "base/excel_exception.h"
#include "xls/book/cell_formula.h"
#include "xls/book/workbook.h"
#include "xls/sheet/cell_records.h"
#include "xls/sheet/worksheet.h"
#include "xls/tools/xlsdump.h"

namespace {

int Run(const std::vector<std::string>& args) {
  xls::TWorkbook book;
  const xls::TWorkSheet* ws = xlsdump::LoadSheet(args, "formulas FILE [SHEET]", book);
  if (!ws) return 2;
  auto& cells = ws->FCells.FCellList;
  auto& out = std::cout;
  for (std::size_t r = 0; r < cells.Count(); ++r) {
    xls::TCellRecordList& row = cells[r];
    if (!row.Sorted) row.Sort();
    for (std::size_t i = 0; i < row.Count(); ++i) {
      if (!dynamic_cast<const xls::TFormulaRecord*>(row[i])) continue;
      const int col = row[i]->GetColumn();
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
