/*
 * Renders a worksheet cell's formula as text by handing the formula record's token bytes to
 * FormulaText, along with a context that answers the renderer's lookups. Defined names and sheet
 * prefixes come from the globals' references. Array and table formulas come from the formula
 * record at a given cell of the same sheet. The context stores references to the globals and the
 * sheet, so it must not outlive either of them.
 */
#include "xls/book/cell_formula.h"

#include "xls/book/workbook_globals.h"
#include "xls/sheet/cell_records.h"
#include "xls/sheet/worksheet.h"

namespace xls {

namespace {

// Sheet numbers an EXTERNSHEET entry holds for a sheet that was deleted.
bool IsDeletedSheet(std::uint16_t aSheet) { return aSheet == 0xFFFF || aSheet == 0xFFFE; }

// The cell list may hold a record of another kind at this cell. The dynamic_cast then yields null,
// and every caller here treats null as a cell with no formula.
const TFormulaRecord* FormulaAt(const TWorkSheet& aSheet, int aRow, int aCol) {
  return dynamic_cast<const TFormulaRecord*>(aSheet.FCells.FCellList.FindRecord(aRow, aCol));
}

}  // namespace

std::string TWorkbookFormulaContext::NameText(int NameIndex) const {
  return ToUtf8(FGlobals.FReferences.GetName(-1, NameIndex, FGlobals));
}

std::string TWorkbookFormulaContext::SheetPrefix(int SheetRef) const {
  // GetSheetName runs first because it validates SheetRef through Ref and fails when it is out of
  // range. That check is what keeps the unchecked index on the next line inside FExternRefs.
  const std::u16string prefix = FGlobals.FReferences.GetSheetName(SheetRef, FGlobals);  // checks SheetRef
  const TExternRef& ref = FGlobals.FReferences.FExternRefs[static_cast<std::size_t>(SheetRef)];
  if (IsDeletedSheet(ref.FirstSheet) || IsDeletedSheet(ref.LastSheet)) return "#REF!";
  return ToUtf8(prefix);
}

std::string TWorkbookFormulaContext::ExternNameText(int SheetRef, int NameIndex) const {
  const TReferences& refs = FGlobals.FReferences;
  return ToUtf8(refs.GetSheetName(SheetRef, FGlobals) + refs.GetName(SheetRef, NameIndex, FGlobals));
}

std::optional<TTokenArray> TWorkbookFormulaContext::ArrayFormula(int Row, int Col) const {
  const TFormulaRecord* f = FormulaAt(FSheet, Row, Col);
  // A formula record with no attached ARRAY record gives no tokens, so the renderer gets nullopt
  // rather than an empty array.
  if (!f || !f->ArrayRecord()) return std::nullopt;
  const auto& data = f->ArrayRecord()->Data;
  return TTokenArray{data.data(), data.size(), 14};
}

std::optional<TTokenArray> TWorkbookFormulaContext::TableRecord(int Row, int Col) const {
  const TFormulaRecord* f = FormulaAt(FSheet, Row, Col);
  if (!f || !f->TableRecord()) return std::nullopt;
  const auto& data = f->TableRecord()->Data;
  return TTokenArray{data.data(), data.size(), 0};
}

std::string GetCellFormula(const TWorkbookGlobals& aGlobals, const TWorkSheet& aSheet, int aRow, int aCol) {
  const TFormulaRecord* f = FormulaAt(aSheet, aRow, aCol);
  // A blank, number, label or any other non-formula cell yields the empty string without building
  // a context.
  if (!f) return {};
  const TWorkbookFormulaContext context(aGlobals, aSheet);
  return FormulaText(TTokenArray{f->Data.data(), f->Data.size(), 22}, context);
}

}  // namespace xls
