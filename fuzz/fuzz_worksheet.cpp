// Loads a bare BIFF8 record stream (globals and sheets, no compound file around it)
// and reads back everything the worksheet and the cell formats hand out: every cell's
// value and unfolded format, rows, columns, merged ranges and the sheet settings.
// Only EExcelException may escape the engine.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/excel_exception.h"
#include "xls/book/record_factory.h"
#include "xls/book/workbook.h"
#include "xls/records/record_stream.h"
#include "xls/sheet/formats.h"
#include "xls/sheet/worksheet.h"

namespace {

void ReadSheet(xls::TWorkbookGlobals& g, xls::TWorkSheet& ws) {
  auto& cells = ws.FCells.FCellList;
  for (std::size_t r = 0; r < cells.Count() && r <= 65535; ++r) {
    const xls::TCellRecordList& row = cells[r];
    for (std::size_t i = 0; i < row.Count(); ++i) {
      const int c = row[i].GetColumn();
      if (c > 255) continue;
      xls::TXlsCellValue v;
      xls::TRTFRunList runs;
      cells.GetValueX2(int(r), c, &runs, v);
      if (v.XF >= 0 && std::size_t(v.XF) < g.FXF.Count())
        (void)g.FXF[std::size_t(v.XF)]->VntFormat(g.FFonts, g.FFormats, xls::TFormatSettings::English());
      (void)ws.CellMergedBounds(int(r), c);
      (void)ws.GetColWidth(c, true);
      (void)ws.GetColFormat(c);
      (void)ws.GetColOutlineLevel(c);
    }
    (void)ws.GetRowHeight(int(r), true);
    (void)ws.GetRowFormat(int(r));
    (void)ws.GetRowOutlineLevel(int(r));
  }
  for (int m = 0; m < ws.CellMergedListCount(); ++m) (void)ws.CellMergedList(m);
  (void)ws.GetSheetZoom();
  (void)ws.GetPrintOptions();
  (void)ws.GetShowGridLines();
  (void)ws.GetShowGridHeaders();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    xls::TWorkbook book;
    xls::TMemoryRecordStream in(std::vector<std::uint8_t>(data, data + size), xls::MakeRecord);
    book.LoadFromRecordStream(in);
    auto& g = *book.FGlobals;
    for (int p = 0; p < 60; ++p) {
      try {
        (void)g.GetColorPalette(p);
      } catch (const xls::EExcelException&) {
      }
    }
    for (std::size_t s = 0; s < book.FSheets.Count(); ++s)
      if (auto* ws = dynamic_cast<xls::TWorkSheet*>(book.FSheets[s])) {
        try {
          ReadSheet(g, *ws);
        } catch (const xls::EExcelException&) {
        }
      }
  } catch (const xls::EExcelException&) {
  }
  return 0;
}
