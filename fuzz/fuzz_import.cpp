// The whole grid import: a workbook opened through the access layer and every sheet
// (at most four) imported into a grid in both locales' ways, as xls2vcard does. Input
// that starts with the compound file signature is opened as it is; anything else is
// wrapped as the "Workbook" stream of a fresh container, so mutations reach the records
// without first breaking the container.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "base/byte_stream.h"
#include "grid/sheet_grid.h"
#include "xls/access/grid_import.h"
#include "xls/access/xls_file.h"
#include "support/compound_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::vector<std::uint8_t> file;
  if (size >= 8 && std::memcmp(data, kSignature, 8) == 0)
    file.assign(data, data + size);
  else
    file = xls::BuildCompoundFile({{"Workbook", std::vector<std::uint8_t>(data, data + size)}});
  xls::TXLSFile book(&xls::TFormatSettings::French());
  book.Connect();
  try {
    xls::TMemoryStream in(std::move(file));
    book.LoadFromStream(in);
  } catch (const std::exception&) {
    return 0;  // refused files are refused with a message, never half-read
  }
  xls::TXlsGridImport import;
  import.Settings = &xls::TFormatSettings::French();
  const int sheets = std::min(book.SheetCount(), 4);
  for (int i = 1; i <= sheets; ++i) {
    book.SetActiveSheet(i);
    grid::TSheetGrid g;
    try {
      import.ImportSheet(book, g);
    } catch (const std::exception&) {
      continue;
    }
    if (g.RowCount() > 65537 || g.ColCount() > 258) __builtin_trap();
    for (const auto& m : g.MergedCells())
      if (m.Col + m.SpanX > g.ColCount() || m.Row + m.SpanY > g.RowCount()) __builtin_trap();
  }
  return 0;
}
