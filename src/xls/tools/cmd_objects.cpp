// xlsdump notes|pictures|links|breaks|condfmt FILE [SHEET]: the drawn objects and other
// sheet records of one worksheet (SHEET counts from 0, default 0), one JSON array per
// line, rows and columns 0-based:
//   notes     [row, col, "text"] per cell comment, by row then column
//   pictures  [index, "type", row1, col1, row2, col2, size, "sha256"] per picture in
//             file order; type jpeg, png, emf, wmf, bmp, pict, tiff or unknown; size and
//             sha256 of the picture as a standalone image (metafiles inflated, a DIB
//             with a bitmap file header); the anchor cells as stored
//   links     [row1, col1, row2, col2, "kind", "address", "description", "textmark"]
//             per hyperlink in file order; kind hl_URL, hl_LocalFile, hl_UNC or
//             hl_CurrentWorkbook; absent parts ""
//   breaks    ["row", row, col1, col2] per horizontal break by row, then
//             ["col", col, row1, row2] per vertical break by column
//   condfmt   [flags, [[r1, r2, c1, c2], ...], [[type, op, cce1, cce2], ...]] per
//             conditional format in file order: its ranges and its conditions
#include <cstdint>
#include <iostream>
#include <string>

#include "base/sha256.h"
#include "xls/book/workbook.h"
#include "xls/sheet/worksheet.h"
#include "xls/tools/xlsdump.h"

namespace {

using xlsdump::JsonString;

// Loads FILE and returns the worksheet SHEET, or nullptr after printing a usage error.
xls::TWorkSheet* Sheet(const std::vector<std::string>& args, const char* name, xls::TWorkbook& book) {
  if (args.empty() || args.size() > 2) {
    std::cerr << "usage: xlsdump " << name << " FILE [SHEET]\n";
    return nullptr;
  }
  std::size_t index = 0;
  if (args.size() == 2 && !xlsdump::ParseSheetIndex(args[1], index)) return nullptr;
  xls::LoadWorkbookFile(args[0], book);
  return book.GetWorkSheets(index);
}

int Notes(const std::vector<std::string>& args) {
  xls::TWorkbook book;
  xls::TWorkSheet* ws = Sheet(args, "notes", book);
  if (!ws) return 2;
  for (const auto& c : ws->GetComments()) {
    std::cout << '[' << c.Row << ", " << c.Col << ", ";
    JsonString(std::cout, xls::ToUtf8(c.Text));
    std::cout << "]\n";
  }
  return 0;
}

int Pictures(const std::vector<std::string>& args) {
  xls::TWorkbook book;
  xls::TWorkSheet* ws = Sheet(args, "pictures", book);
  if (!ws) return 2;
  for (std::size_t i = 0; i < ws->PictureCount(); ++i) {
    const xls::TXlsPicture p = ws->GetPicture(i);
    std::cout << '[' << i << ", \"" << p.TypeName << "\", " << p.Anchor.Row1 << ", " << p.Anchor.Col1 << ", "
              << p.Anchor.Row2 << ", " << p.Anchor.Col2 << ", " << p.Data.size() << ", \"" << xls::Sha256Hex(p.Data)
              << "\"]\n";
  }
  return 0;
}

const char* KindName(xls::THyperLinkType t) {
  switch (t) {
    case xls::THyperLinkType::hl_URL: return "hl_URL";
    case xls::THyperLinkType::hl_LocalFile: return "hl_LocalFile";
    case xls::THyperLinkType::hl_UNC: return "hl_UNC";
    default: return "hl_CurrentWorkbook";
  }
}

int Links(const std::vector<std::string>& args) {
  xls::TWorkbook book;
  xls::TWorkSheet* ws = Sheet(args, "links", book);
  if (!ws) return 2;
  for (std::size_t i = 0; i < ws->HyperLinkCount(); ++i) {
    const xls::TXlsCellRange r = ws->GetHyperLinkCellRange(i);
    const xls::THyperLink h = ws->GetHyperLink(i);
    std::cout << '[' << r.Top << ", " << r.Left << ", " << r.Bottom << ", " << r.Right << ", \""
              << KindName(h.LinkType) << "\", ";
    JsonString(std::cout, xls::ToUtf8(h.Text));
    std::cout << ", ";
    JsonString(std::cout, xls::ToUtf8(h.Description));
    std::cout << ", ";
    JsonString(std::cout, xls::ToUtf8(h.TextMark));
    std::cout << "]\n";
  }
  return 0;
}

int Breaks(const std::vector<std::string>& args) {
  xls::TWorkbook book;
  xls::TWorkSheet* ws = Sheet(args, "breaks", book);
  if (!ws) return 2;
  for (std::size_t i = 0; i < ws->FHPageBreaks.Count(); ++i) {
    const auto& d = ws->FHPageBreaks[i].BreakData;
    std::cout << "[\"row\", " << d.Row << ", " << d.Col1 << ", " << d.Col2 << "]\n";
  }
  for (std::size_t i = 0; i < ws->FVPageBreaks.Count(); ++i) {
    const auto& d = ws->FVPageBreaks[i].BreakData;
    std::cout << "[\"col\", " << d.Col << ", " << d.Row1 << ", " << d.Row2 << "]\n";
  }
  return 0;
}

int CondFmt(const std::vector<std::string>& args) {
  xls::TWorkbook book;
  xls::TWorkSheet* ws = Sheet(args, "condfmt", book);
  if (!ws) return 2;
  for (const auto& e : ws->FRanges) {
    const auto* cf = dynamic_cast<const xls::TCondFmt*>(e.get());
    if (!cf) continue;
    std::cout << '[' << cf->Flag << ", [";
    for (std::size_t i = 0; i < cf->RangeValuesList.Count(); ++i) {
      const auto& r = cf->RangeValuesList[i];
      std::cout << (i ? ", " : "") << '[' << r.R1 << ", " << r.R2 << ", " << r.C1 << ", " << r.C2 << ']';
    }
    std::cout << "], [";
    for (std::size_t i = 0; i < cf->CFs.Count(); ++i) {
      const xls::TCFRecord& c = *cf->CFs[i];
      std::cout << (i ? ", " : "") << '[' << int(c.CfType()) << ", " << int(c.Op()) << ", " << c.Cce1() << ", "
                << c.Cce2() << ']';
    }
    std::cout << "]]\n";
  }
  return 0;
}

const xlsdump::Register notes{"notes", "notes FILE [SHEET]     [row, col, \"text\"] per comment", &Notes};
const xlsdump::Register pictures{
    "pictures", "pictures FILE [SHEET]  [index, \"type\", row1, col1, row2, col2, size, \"sha256\"] per picture",
    &Pictures};
const xlsdump::Register links{
    "links", "links FILE [SHEET]     [row1, col1, row2, col2, \"kind\", \"address\", \"description\", \"textmark\"]",
    &Links};
const xlsdump::Register breaks{
    "breaks", "breaks FILE [SHEET]    [\"row\", row, col1, col2] then [\"col\", col, row1, row2] per page break",
    &Breaks};
const xlsdump::Register condfmt{
    "condfmt",
    "condfmt FILE [SHEET]   [flags, [[r1, r2, c1, c2], ...], [[type, op, cce1, cce2], ...]] per conditional format",
    &CondFmt};

}  // namespace
