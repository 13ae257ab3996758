// xlsdump cells FILE [SHEET]: every cell record of one worksheet (SHEET counts from 0,
// default 0), one JSON array per line in row then column order:
//   [row, column, kind, value, format, formula]
// kind is "number", "text", "bool", "error" or "blank"; format is the number format
// text of the cell's XF ("" for the general format; ids 14 and 22 in the English
// locale, so the output does not depend on the machine); formula is 1 for a formula
// cell, whose value is its cached result. A last line lists the merged ranges as
// {"merged": [[top, bottom, left, right], ...]}, 0-based and inclusive. An .xlsx FILE
// gives the same lines; a cell whose format id is built in but has no text shows "".
#include <charconv>
#include <cmath>
#include <iostream>
#include <string>

#include "xls/book/workbook.h"
#include "xls/sheet/cell_records.h"
#include "xls/sheet/cell_types.h"
#include "xls/sheet/formats.h"
#include "xls/sheet/worksheet.h"
#include "xls/tools/xlsdump.h"
#include "xlsx/xlsx_workbook.h"

namespace {

using xlsdump::JsonString;

void JsonNumber(std::ostream& out, double d) {
  if (!std::isfinite(d)) {
    out << "null";
    return;
  }
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  out << std::string_view(buf, std::size_t(r.ptr - buf));
}

// Errors travel as text in the value; the cell tells them apart from text.
bool IsError(const xls::TCellList& cells, const xls::TCellEntry& entry) {
  if (entry.Kind != xls::TCellKind::ckRecord) return entry.IsError();
  const xls::TCellRecord& cell = *cells.Record(entry);
  if (const auto* b = dynamic_cast<const xls::TBoolErrRecord*>(&cell)) return b->GetU8(7) != 0;
  if (dynamic_cast<const xls::TFormulaRecord*>(&cell))
    return cell.GetU16(12) == 0xFFFF && cell.GetU8(6) == 2 && xls::ErrorCodeText(cell.GetU8(8)) != nullptr;
  return false;
}

std::string FormatText(xls::TWorkbookGlobals& g, int xf) {
  if (xf < 0 || std::size_t(xf) >= g.FXF.Count()) return {};
  return g.FFormats.GetFormat(g.FXF[std::size_t(xf)]->FormatIndex(), xls::TFormatSettings::English());
}

int RunXlsx(const std::string& path, std::size_t index) {
  const auto book = xlsx::TXlsxWorkbook::LoadFile(path);
  if (index >= book->Sheets().size())
    xls::Fail("The index \"%d\" of the property \"%s\" is not in the range %d-%d",
              {index, "Sheets", 0, std::int64_t(book->Sheets().size()) - 1});
  auto& out = std::cout;
  const auto layout = book->ReadSheet(index, [&](const xlsx::TXlsxCell& cell) {
    static const char* const kKinds[] = {"blank", "number", "text", "bool", "error"};
    out << '[' << cell.Row << ", " << cell.Col << ", \"" << kKinds[int(cell.Kind)] << "\", ";
    switch (cell.Kind) {
      case xlsx::TXlsxCellKind::ckNumber: JsonNumber(out, cell.Number); break;
      case xlsx::TXlsxCellKind::ckBoolean: out << (cell.Number != 0 ? "true" : "false"); break;
      case xlsx::TXlsxCellKind::ckText:
      case xlsx::TXlsxCellKind::ckError: JsonString(out, cell.Text); break;
      default: out << "null";
    }
    out << ", ";
    JsonString(out, book->NumberFormat(cell.XF, xls::TFormatSettings::English()));
    out << ", " << (cell.IsFormula ? 1 : 0) << "]\n";
  });
  out << "{\"merged\": [";
  for (std::size_t m = 0; m < layout.Merged.size(); ++m) {
    const auto& rg = layout.Merged[m];
    out << (m ? ", " : "") << '[' << rg.Top << ", " << rg.Bottom << ", " << rg.Left << ", " << rg.Right << ']';
  }
  out << "]}\n";
  return 0;
}

int Run(const std::vector<std::string>& args) {
  if (args.empty() || args.size() > 2) {
    std::cerr << "usage: xlsdump cells FILE [SHEET]\n";
    return 2;
  }
  std::size_t index = 0;
  if (args.size() == 2 && !xlsdump::ParseSheetIndex(args[1], index)) return 2;
  if (xlsdump::IsZipFile(args[0])) return RunXlsx(args[0], index);
  xls::TWorkbook book;
  xls::LoadWorkbookFile(args[0], book);
  xls::TWorkSheet* ws = book.GetWorkSheets(index);
  auto& cells = ws->FCells.FCellList;
  auto& out = std::cout;
  for (std::size_t r = 0; r < cells.Count(); ++r) {
    const xls::TCellRecordList& row = cells[r];
    if (!row.Sorted()) row.Sort();
    for (std::size_t i = 0; i < row.Count(); ++i) {
      const xls::TCellEntry& cell = row[i];
      const xls::TCellVariant v = cells.CellValue(cell);
      const char* kind = "blank";
      if (std::holds_alternative<double>(v)) kind = "number";
      else if (std::holds_alternative<bool>(v)) kind = "bool";
      else if (std::holds_alternative<std::string>(v)) kind = IsError(cells, cell) ? "error" : "text";
      out << '[' << r << ", " << cell.GetColumn() << ", \"" << kind << "\", ";
      if (const auto* d = std::get_if<double>(&v)) JsonNumber(out, *d);
      else if (const auto* b = std::get_if<bool>(&v)) out << (*b ? "true" : "false");
      else if (const auto* s = std::get_if<std::string>(&v)) xlsdump::JsonString(out, *s);
      else out << "null";
      out << ", ";
      xlsdump::JsonString(out, FormatText(*book.FGlobals, cell.GetXF()));
      out << ", " << (dynamic_cast<const xls::TFormulaRecord*>(cells.Record(cell)) ? 1 : 0) << "]\n";
    }
  }
  out << "{\"merged\": [";
  for (int m = 0; m < ws->CellMergedListCount(); ++m) {
    const xls::TXlsCellRange rg = ws->CellMergedList(m);
    out << (m ? ", " : "") << '[' << rg.Top << ", " << rg.Bottom << ", " << rg.Left << ", " << rg.Right << ']';
  }
  out << "]}\n";
  return 0;
}

const xlsdump::Register reg{"cells", "cells FILE [SHEET]", &Run};

}  // namespace
