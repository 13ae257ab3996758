// xlsdump sheets FILE: the sheets of the loaded workbook, "index<TAB>kind<TAB>name".
// FILE is an .xls or an .xlsx workbook, told apart by content.
#include <iostream>

#include "xls/book/workbook.h"
#include "xls/records/record_bytes.h"
#include "xls/sheet/worksheet.h"
#include "xls/tools/xlsdump.h"
#include "xlsx/xlsx_workbook.h"

namespace {

int Run(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::cerr << "usage: xlsdump sheets FILE\n";
    return 2;
  }
  // A ZIP package goes to the .xlsx loader. Every other file goes through the .xls loader below.
  if (xlsdump::IsZipFile(args[0])) {
    const auto book = xlsx::TXlsxWorkbook::LoadFile(args[0]);
    for (std::size_t i = 0; i < book->Sheets().size(); ++i) {
      const auto& s = book->Sheets()[i];
      // Kinds other than worksheet and chartsheet print as other.
      const char* kind = s.Kind == xlsx::TXlsxSheetKind::skWorksheet    ? "worksheet"
                         : s.Kind == xlsx::TXlsxSheetKind::skChartsheet ? "chart"
                                                                        : "other";
      std::cout << i << '\t' << kind << '\t' << s.Name << '\n';
    }
    return 0;
  }
  xls::TWorkbook book;
  xls::LoadWorkbookFile(args[0], book);
  for (std::size_t i = 0; i < book.FSheets.Count(); ++i) {
    const xls::TSheet* s = book.FSheets[i];
    // The kind comes from the dynamic type of each loaded sheet, tested as a worksheet first.
    const char* kind = dynamic_cast<const xls::TWorkSheet*>(s)  ? "worksheet"
                       : dynamic_cast<const xls::TVntChart*>(s) ? "chart"
                                                                : "other";
    std::string name;
    // Names come from the globals' sheet list, which may be shorter than FSheets. A sheet past its
    // end prints an empty name: with five loaded sheets and four names, the last line is
    // 4<TAB>kind<TAB>.
    if (i < book.FGlobals->GetSheetCount()) name = xls::ToUtf8(book.FGlobals->GetSheetName(i));
    std::cout << i << '\t' << kind << '\t' << name << '\n';
  }
  return 0;
}

const xlsdump::Register reg{"sheets", "sheets FILE", &Run};

}  // namespace
