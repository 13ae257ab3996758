// Reads arbitrary bytes as an .xlsx package: the first byte chooses whether the rest is
// the whole archive or one XML part (sheet, shared strings, styles, workbook, drawing)
// put into an otherwise valid package, so that mutations reach the XML readers as well
// as the ZIP container, or is read by the XML reader alone in two ways that must agree.
// Only EExcelException may escape.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "../tests/xlsx/zip_builder.h"
#include "base/excel_exception.h"
#include "xls/render/format_settings.h"
#include "xlsx/xlsx_grid_import.h"
#include "xlsx/xlsx_workbook.h"
#include "xlsx/xml_stream.h"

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

// Writes the events of a part as text, to compare two readings of it.
class TTranscript : public xlsx::TXmlHandler {
 public:
  std::string Out;
  void StartElement(std::string_view name, const xlsx::TXmlAttributes& a) override {
    Out += '<';
    Out += name;
    for (const char* n : {"r", "t", "s", "id", "embed"})
      if (const auto* v = a.Find(n)) Out += ' ' + std::string(*v);
    Out += '>';
  }
  void EndElement(std::string_view name) override {
    Out += "</";
    Out += name;
  }
  void Text(std::string_view s) override { Out += s; }
  bool WantText() const override { return true; }
};

// The events of reading xml in pieces of the given size, or its failure. (How much
// text arrives before a failure may depend on the pieces; the failure may not.)
std::string ReadXml(const std::string& xml, std::size_t piece) {
  TTranscript t;
  try {
    xlsx::TXmlStream stream("p.xml", t);
    for (std::size_t i = 0; i < xml.size(); i += piece) stream.Feed(xml.data() + i, std::min(piece, xml.size() - i));
    stream.Finish();
  } catch (const xls::EExcelException& e) {
    return std::string("!") + e.what();
  }
  return t.Out;
}

// A package whose sheet has a drawing with the given XML, and a PNG, a GIF and a WMF.
std::vector<xlsx_test::TZipEntry> WithDrawing(const std::string& drawing) {
  auto parts = xlsx_test::Workbook("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><drawing r:id=\"rId1\"/>");
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  const std::string rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  parts.push_back({"xl/worksheets/_rels/sheet1.xml.rels",
                   rels + "<Relationship Id=\"rId1\" Type=\"" + rel + "drawing\" Target=\"../drawings/drawing1.xml\"/></Relationships>"});
  parts.push_back({"xl/drawings/_rels/drawing1.xml.rels",
                   rels + "<Relationship Id=\"rId1\" Type=\"" + rel + "image\" Target=\"../media/a.png\"/>"
                          "<Relationship Id=\"rId2\" Type=\"" + rel + "image\" Target=\"../media/b.gif\"/>"
                          "<Relationship Id=\"rId3\" Type=\"" + rel + "image\" Target=\"../media/c.wmf\"/></Relationships>"});
  parts.push_back({"xl/media/a.png", std::string("\x89PNG\r\n\x1A\n", 8)});
  parts.push_back({"xl/media/b.gif", "GIF89a"});
  // A bare metafile: header, window origin and extent, end.
  parts.push_back({"xl/media/c.wmf", std::string("\x01\x00\x09\x00\x00\x03\x13\x00\x00\x00\x00\x00\x05\x00\x00\x00\x00\x00"
                                                 "\x05\x00\x00\x00\x0B\x02\x0A\x00\x14\x00\x05\x00\x00\x00\x0C\x02\xC8\x00"
                                                 "\x2C\x01\x03\x00\x00\x00\x00\x00",
                                                 44)});
  parts.push_back({"xl/drawings/drawing1.xml", drawing});
  return parts;
}

}  // namespace

// The first byte chooses: 0 the whole archive; 1 to 4 the sheet, shared strings, styles
// or workbook part of a small package; 5 the drawing part of a sheet with pictures; 6 the
// XML reader alone, which must give the same events and failure whatever the chunks.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t mode = data[0] % 7;
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  if (mode == 6) {
    if (ReadXml(rest, rest.size() + 1) != ReadXml(rest, 7)) __builtin_trap();
    return 0;
  }
  try {
    if (mode == 0) {
      ReadAll(std::vector<std::uint8_t>(data + 1, data + size));
      return 0;
    }
    if (mode == 5) {
      ReadAll(xlsx_test::BuildZip(WithDrawing(rest)));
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
