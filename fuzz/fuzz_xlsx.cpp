// Reads arbitrary bytes as an .xlsx package: the first byte chooses whether the rest is
// the whole archive or one XML part (sheet, shared strings, styles, workbook) put into
// an otherwise valid package, so that mutations reach the XML readers as well as the
// ZIP container. Only EExcelException may escape.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../tests/xlsx/zip_builder.h"
#include "base/excel_exception.h"
#include "xls/render/format_settings.h"
#include "xlsx/xlsx_grid_import.h"
#include "xlsx/xlsx_workbook.h"

namespace {

void ReadAll(std::vector<std::uint8_t> bytes) {
  xlsx::TZipLimits limits;
  limits.MaxPartSize = 64 << 20;
  limits.RatioFloor = 1 << 20;
  xlsx::TXlsxWorkbook book(std::move(bytes), limits);
  for (std::size_t i = 0; i < book.Sheets().size() && i < 4; ++i) {
    std::size_t n = 0;
    book.ReadSheet(i, [&](const xlsx::TXlsxCell& c) {
      ++n;
      (void)book.NumberFormat(c.XF, xls::TFormatSettings::English());
    }, true);
  }
  // The grid import of the first sheet: placement, merges, sizes.
  grid::TSheetGrid g;
  if (!book.Sheets().empty()) xlsx::ImportXlsxSheet(book, "", g, &xls::TFormatSettings::English(), 1 << 20);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t mode = data[0] % 5;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    if (mode == 0) {
      ReadAll(std::vector<std::uint8_t>(data + 1, data + size));
      return 0;
    }
    auto parts = xlsx_test::Workbook("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\" s=\"1\"><v>0</v></c></row></sheetData>",
                                     "<si><t>x</t></si>", "<cellXfs><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/></cellXfs>");
    const char* target = mode == 1   ? "xl/worksheets/sheet1.xml"
                         : mode == 2 ? "xl/sharedStrings.xml"
                         : mode == 3 ? "xl/styles.xml"
                                     : "xl/workbook.xml";
    for (auto& p : parts)
      if (p.Name == target) p.Data = rest;
    ReadAll(xlsx_test::BuildZip(parts));
  } catch (const xls::EExcelException&) {
  }
  return 0;
}
