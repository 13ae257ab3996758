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
#include <cstdio>
#include <iostream>
#include <string>

#include "xls/book/workbook.h"
#include "xls/sheet/worksheet.h"
#include "xls/tools/xlsdump.h"

namespace {

using xlsdump::JsonString;

// SHA-256 of a block, as lower-case hex.
std::string Sha256Hex(const std::vector<std::uint8_t>& data) {
  static const std::uint32_t k[64] = {
      0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
      0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
      0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
      0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
      0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
      0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
      0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
  std::uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::vector<std::uint8_t> m(data);
  const std::uint64_t bits = std::uint64_t(data.size()) * 8;
  m.push_back(0x80);
  while (m.size() % 64 != 56) m.push_back(0);
  for (int i = 7; i >= 0; --i) m.push_back(std::uint8_t(bits >> (8 * i)));
  auto rotr = [](std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); };
  for (std::size_t off = 0; off < m.size(); off += 64) {
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i)
      w[i] = std::uint32_t(m[off + 4 * i]) << 24 | std::uint32_t(m[off + 4 * i + 1]) << 16 |
             std::uint32_t(m[off + 4 * i + 2]) << 8 | m[off + 4 * i + 3];
    for (int i = 16; i < 64; ++i) {
      const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (int i = 0; i < 64; ++i) {
      const std::uint32_t t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
      const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      hh = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
    }
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += hh;
  }
  std::string out;
  char buf[9];
  for (std::uint32_t v : h) {
    std::snprintf(buf, sizeof buf, "%08x", v);
    out += buf;
  }
  return out;
}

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
              << p.Anchor.Row2 << ", " << p.Anchor.Col2 << ", " << p.Data.size() << ", \"" << Sha256Hex(p.Data)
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
