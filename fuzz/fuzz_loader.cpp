// Workbook loader: the compound file, the record stream and the globals and sheet
// sections, then the texts a caller asks for. Input that starts with the compound
// file signature is opened as a container; anything else is read as a bare record
// stream, so mutations reach the record layer without first breaking the container.
// Drawings, comments, pictures, hyperlinks, page breaks and conditional formats are
// decoded and read as well.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/excel_exception.h"
#include "xls/book/record_factory.h"
#include "xls/book/workbook.h"
#include "xls/sheet/worksheet.h"
#include "xls/storage/ole2_file.h"

namespace {

void Touch(const xls::TWorkbook& book) {
  const xls::TWorkbookGlobals& g = *book.FGlobals;
  for (std::size_t i = 0; i < g.GetSheetCount(); ++i) {
    try {
      (void)g.GetSheetName(i);
    } catch (const xls::EExcelException&) {
    }
  }
  for (std::size_t i = 0; i < g.FSST.Count(); ++i) (void)g.FSST.AsRichString(g.FSST[i]);
  for (std::size_t i = 0; i < g.FReferences.FExternRefs.size(); ++i) {
    try {
      (void)g.FReferences.GetSheetName(static_cast<int>(i), g);
      (void)g.FReferences.GetName(static_cast<int>(i), 0, g);
    } catch (const xls::EExcelException&) {
    }
  }
  for (std::size_t i = 0; i < g.FNames.Count(); ++i) {
    try {
      (void)g.FNames[i]->Name();
      (void)g.FNames[i]->GetR1();
      (void)g.FNames[i]->RefersToSheet(g.FReferences);
    } catch (const xls::EExcelException&) {
    }
  }
  for (std::size_t s = 0; s < book.FSheets.Count(); ++s) {
    auto* ws = dynamic_cast<const xls::TWorkSheet*>(book.FSheets[s]);
    if (!ws) continue;
    // Drawn objects and the other sheet records: every decoder a reader reaches.
    try {
      for (const auto& c : ws->GetComments()) (void)c.Text.size();
      for (std::size_t i = 0; i < ws->PictureCount(); ++i) {
        (void)ws->GetPicture(i);
        (void)ws->FDrawing.GetDrawingName(i);
        std::vector<std::uint8_t> bytes;
        xls::TXlsImgTypes type;
        try {
          ws->FDrawing.GetDrawingFromStream(i, bytes, type);
        } catch (const xls::EExcelException&) {
        }
      }
      for (std::size_t i = 0; i < ws->HyperLinkCount(); ++i) {
        (void)ws->GetHyperLink(i);
        (void)ws->GetHyperLinkCellRange(i);
      }
      auto* w = const_cast<xls::TWorkSheet*>(ws);
      for (int r = 0; r < 4; ++r) (void)(w->HasHPageBreak(r) || w->HasVPageBreak(r));
      for (const auto& e : ws->FRanges)
        if (const auto* cf = dynamic_cast<const xls::TCondFmt*>(e.get()))
          for (std::size_t i = 0; i < cf->CFs.Count(); ++i) (void)cf->CFs[i]->Formula1(), (void)cf->CFs[i]->Formula2();
    } catch (const xls::EExcelException&) {
    }
    const xls::TCellList& cells = ws->FCells.FCellList;
    for (std::size_t r = 0; r < cells.Count(); ++r)
      for (std::size_t i = 0; i < cells[r].Count(); ++i) {
        try {
          (void)cells.CellValue(cells[r][i]);
        } catch (const xls::EExcelException&) {
        }
      }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  xls::TWorkbook book;
  try {
    if (size >= 8 && std::memcmp(data, kSignature, 8) == 0) {
      xls::TMemoryStream in(data, size);
      xls::TOle2File ole(in);
      ole.SelectStream("Workbook");
      book.LoadFromStream(ole);
    } else {
      xls::TMemoryRecordStream in(std::vector<std::uint8_t>(data, data + size), xls::MakeRecord);
      book.LoadFromRecordStream(in);
    }
  } catch (const xls::EExcelException&) {
    return 0;
  }
  Touch(book);
  return 0;
}
