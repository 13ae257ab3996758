// The formula text of a worksheet cell, with the workbook's names, sheets and external
// references resolved through the globals.
#pragma once

#include <string>

#include "xls/render/formula_text.h"

namespace xls {

class TWorkbookGlobals;
class TWorkSheet;

// What the formula text of one worksheet's cells points into.
class TWorkbookFormulaContext : public TFormulaContext {
 public:
  TWorkbookFormulaContext(const TWorkbookGlobals& aGlobals, const TWorkSheet& aSheet)
      : FGlobals(aGlobals), FSheet(aSheet) {}
  std::string NameText(int NameIndex) const override;
  // A reference through an EXTERNSHEET entry to a deleted sheet gets "#REF!" as its prefix.
  std::string SheetPrefix(int SheetRef) const override;
  std::string ExternNameText(int SheetRef, int NameIndex) const override;
  std::optional<TTokenArray> ArrayFormula(int Row, int Col) const override;
  std::optional<TTokenArray> TableRecord(int Row, int Col) const override;

 private:
  const TWorkbookGlobals& FGlobals;
  const TWorkSheet& FSheet;
};

// The formula text of the cell at (aRow, aCol), 0-based: "=..." for a formula cell,
// "{=...}" for a cell of an array formula or a data table, "" for any other cell.
std::string GetCellFormula(const TWorkbookGlobals& aGlobals, const TWorkSheet& aSheet, int aRow, int aCol);

}  // namespace xls
