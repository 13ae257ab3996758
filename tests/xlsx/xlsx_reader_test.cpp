/*
 * Checks a reader of .xlsx workbooks end to end on packages built in memory. It covers refusal of
 * hostile or malformed archives and XML with an exact message, cell values as stored, sheet
 * layout, number formats from styles, the workbook's sheet list and date system, UTF-16 parts and
 * formula texts. Most tests start from the part list that Workbook builds, change one part, pack
 * it with BuildZip and open it with TXlsxWorkbook. Cells and Message wrap sheet reading and error
 * capture for the table-driven suites.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <tuple>

#include "base/excel_exception.h"
#include "xls/render/format_settings.h"
#include "support/compound_builder.h"
#include "xlsx/xlsx_workbook.h"
#include "xlsx/zip_archive.h"
#include "zip_builder.h"

namespace {

using xlsx::TXlsxCell;
using xlsx::TXlsxCellKind;
using xlsx::TXlsxWorkbook;
using xlsx_test::BuildZip;
using xlsx_test::TZipEntry;
using xlsx_test::Workbook;

// Reads sheet 0 and collects cells in the order ReadSheet hands them to the callback. The layout
// that ReadSheet returns is copied out only when a pointer is given, so callers that need only
// cells pass nothing.
std::vector<TXlsxCell> Cells(const TXlsxWorkbook& book, xlsx::TXlsxSheetLayout* layout = nullptr) {
  std::vector<TXlsxCell> out;
  auto l = book.ReadSheet(0, [&](const TXlsxCell& c) { out.push_back(c); });
  if (layout) *layout = l;
  return out;
}

// Returns the what() text of an EExcelException thrown by f. Any other exception type propagates
// and fails the test. When nothing is thrown, the sentinel text makes an unrefused package show as
// a mismatch instead of passing.
std::string Message(const std::function<void()>& f) {
  try {
    f();
  } catch (const xls::EExcelException& e) {
    return e.what();
  }
  return "(no failure)";
}

// ---- Hostile archives and parts: every one refused with its message. ----

struct BadPackage {
  // Also serves as the test name suffix through the name generator of the instantiation.
  const char* Name;
  // Built lazily inside each test, so a large package exists only while its own case runs.
  std::function<std::vector<std::uint8_t>()> Bytes;
  const char* Message;
  // Left default-constructed by most cases, so they run under the reader's default limits.
  xlsx::TZipLimits Limits{};
};

// Concatenates n copies of s. The reserve avoids regrowth, and n of zero gives an empty string.
std::string Repeat(const std::string& s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Takes the parts by value, so the caller's list is untouched. It applies change to every entry
// whose name matches exactly. If none matches, the archive is packed unchanged and the case would
// then fail on its message.
std::vector<std::uint8_t> WithEntry(std::vector<TZipEntry> parts, const std::string& name,
                                    const std::function<void(TZipEntry&)>& change) {
  for (auto& e : parts)
    if (e.Name == name) change(e);
  return BuildZip(parts);
}

// Minimal valid sheet data with one numeric cell, A1 = 1. Each fault case alters an otherwise
// sound workbook, so the refusal comes from that one alteration.
const std::string kSheet = "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>";

// Lowers only the ratio settings and leaves every other limit at its default. The floor is 1 << 20
// = 1,048,576 bytes.
xlsx::TZipLimits SmallLimits() {
  xlsx::TZipLimits l;
  l.RatioFloor = 1 << 20;
  l.MaxRatio = 100;
  return l;
}

class BadPackageTest : public ::testing::TestWithParam<BadPackage> {};

// Construction and reading sheet 0 both run inside the lambda, so a refusal at either stage is
// caught and compared exactly with the expected text.
TEST_P(BadPackageTest, IsRefusedWithItsMessage) {
  const auto& p = GetParam();
  const auto bytes = p.Bytes();
  EXPECT_EQ(Message([&] {
              TXlsxWorkbook book(bytes, p.Limits);
              Cells(book);
            }),
            p.Message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadPackageTest,
    ::testing::Values(
        BadPackage{"NotAZip", [] { return std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}; },
                   "File is not a valid .xlsx workbook: not a ZIP archive"},
        BadPackage{"TruncatedDirectory",
                   [] {
                     // Cuts the last 30 bytes off a valid archive. Its expected detail text
                     // differs in wording and case from the NotAZip case, and both strings must
                     // match exactly.
                     auto b = BuildZip(Workbook(kSheet));
                     b.resize(b.size() - 30);
                     return b;
                   },
                   "File is not a valid .xlsx workbook: Not a zip archive"},
        BadPackage{"NoWorkbookPart", [] { return BuildZip({{"[Content_Types].xml", "<Types/>"}}); },
                   "The part \"xl/workbook.xml\" is missing from the workbook"},
        BadPackage{"SheetPartMissing",
                   [] {
                     auto parts = Workbook(kSheet);
                     // Position 3 in the Workbook list is the sheet part, as the expected message
                     // and the UTF-16 test show.
                     parts.erase(parts.begin() + 3);
                     return BuildZip(parts);
                   },
                   "The part \"xl/worksheets/sheet1.xml\" is missing from the workbook"},
        // A deflated run of blanks expands about a thousand times: the ratio cap stops it
        // after the floor, long before the absolute cap.
        BadPackage{"ZipBomb",
                   [] {
                     return WithEntry(Workbook(kSheet), "xl/worksheets/sheet1.xml", [](TZipEntry& e) {
                       // 8 << 20 is 8,388,608 blanks, well past the 1,048,576-byte floor of
                       // SmallLimits.
                       e.Data = "<worksheet>" + std::string(8 << 20, ' ') + "</worksheet>";
                       e.Deflate = true;
                     });
                   },
                   "The part \"xl/worksheets/sheet1.xml\" expands beyond the allowed size", SmallLimits()},
        BadPackage{"PartOverAbsoluteCap",
                   [] {
                     // Adds 4000 blanks, pushing the part past the small absolute cap in the
                     // limits given positionally below, in the field order of TZipLimits.
                     return WithEntry(Workbook(kSheet), "xl/worksheets/sheet1.xml",
                                      [](TZipEntry& e) { e.Data += std::string(4000, ' '); });
                   },
                   "The part \"xl/worksheets/sheet1.xml\" expands beyond the allowed size",
                   xlsx::TZipLimits{2000, 1000, 100, 100}},
        // The directory claims more than any part may hold: refused before inflating.
        BadPackage{"DirectoryClaimsHugeSize",
                   [] {
                     // 0xFFFFFF00 is 4,294,967,040 bytes, refused from the directory entry alone.
                     return WithEntry(Workbook(kSheet), "xl/worksheets/sheet1.xml",
                                      [](TZipEntry& e) { e.DirSize = 0xFFFFFF00; });
                   },
                   "The part \"xl/worksheets/sheet1.xml\" expands beyond the allowed size"},
        // The directory claims fewer bytes than the part holds.
        BadPackage{"DirectoryClaimsSmallerSize",
                   [] {
                     return WithEntry(Workbook(kSheet), "xl/worksheets/sheet1.xml", [](TZipEntry& e) {
                       e.Deflate = true;
                       // The deflated part inflates to more than the 10 bytes the directory
                       // records.
                       e.DirSize = 10;
                     });
                   },
                   "The part \"xl/worksheets/sheet1.xml\" is damaged: its size differs from the one in the directory"},
        BadPackage{"DirectoryClaimsLargerSize",
                   [] {
                     return WithEntry(Workbook(kSheet), "xl/worksheets/sheet1.xml", [](TZipEntry& e) {
                       // The directory claims 100 bytes more than the stored data holds.
                       e.DirSize = std::int64_t(e.Data.size()) + 100;
                     });
                   },
                   "The part \"xl/worksheets/sheet1.xml\" is damaged: Zip archive inconsistent"},
        BadPackage{"DirectoryLiesAboutChecksum",
                   [] {
                     // A checksum that the real data of the part does not match.
                     return WithEntry(Workbook(kSheet), "xl/worksheets/sheet1.xml",
                                      [](TZipEntry& e) { e.DirCrc = 0x12345678; });
                   },
                   "The part \"xl/worksheets/sheet1.xml\" is damaged: CRC error"},
        BadPackage{"DirectoryPointsPastTheFile",
                   [] {
                     // 0x7FFFFFF0 is about 2 GiB, far past the end of this small archive.
                     return WithEntry(Workbook(kSheet), "xl/worksheets/sheet1.xml",
                                      [](TZipEntry& e) { e.DirOffset = 0x7FFFFFF0; });
                   },
                   "The part \"xl/worksheets/sheet1.xml\" is damaged: Invalid argument"},
        BadPackage{"EncryptedPackage",
                   [] {
                     // A compound file holding these two streams is reported as password
                     // protected, not as a non-ZIP file.
                     return xls::BuildCompoundFile({{"EncryptionInfo", std::vector<std::uint8_t>(64, 1)},
                                                    {"EncryptedPackage", std::vector<std::uint8_t>(600, 2)}});
                   },
                   "File is password protected"},
        BadPackage{"OtherCompoundDocument",
                   [] { return xls::BuildCompoundFile({{"Workbook", std::vector<std::uint8_t>(64, 1)}}); },
                   "File is not a valid .xlsx workbook: it is a compound document"},
        BadPackage{"OpenDocument",
                   [] {
                     // A ZIP whose mimetype entry names an OpenDocument spreadsheet gets its own
                     // message, not a missing-part one.
                     return BuildZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                      {"content.xml", "<office:document-content/>"}});
                   },
                   "File is not a valid .xlsx workbook: it is an OpenDocument file"},
        // XML: no document type declaration, so no entity is ever expanded.
        BadPackage{"BillionLaughs",
                   [] {
                     // Entity a holds 10 characters, and each later entity holds ten references to
                     // the one before. So b is 100 characters, c is 1000, and j, the tenth, would
                     // be 10^10 characters if expanded.
                     std::string dtd = "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\">";
                     for (int i = 1; i < 10; ++i)
                       dtd += "<!ENTITY " + std::string(1, char('a' + i)) + " \"" +
                              Repeat("&" + std::string(1, char('a' + i - 1)) + ";", 10) + "\">";
                     dtd += "]><sst><si><t>&j;</t></si></sst>";
                     auto parts = Workbook(kSheet);
                     // The hostile DTD goes in as the shared strings part, which the sheet does
                     // not even reference.
                     parts.push_back({"xl/sharedStrings.xml", dtd});
                     return BuildZip(parts);
                   },
                   "The part \"xl/sharedStrings.xml\" is invalid: a document type declaration is not allowed"},
        BadPackage{"DeepNesting",
                   [] { return BuildZip(Workbook(Repeat("<x>", 300) + Repeat("</x>", 300))); },
                   "The part \"xl/worksheets/sheet1.xml\" is invalid: elements nested too deeply"},
        BadPackage{"MalformedXml", [] { return BuildZip(Workbook("<sheetData><row></sheetData>")); },
                   "The part \"xl/worksheets/sheet1.xml\" is invalid: mismatched tag at line 1"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Only the constructor sits inside EXPECT_THROW, so the shared strings part must be refused while
// the workbook opens. The time bound fails a reader that expands the entities before refusing.
TEST(XlsxBillionLaughs, IsRefusedQuickly) {
  std::string dtd = "<!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\">";
  for (int i = 1; i < 10; ++i)
    dtd += "<!ENTITY " + std::string(1, char('a' + i)) + " \"" + Repeat("&" + std::string(1, char('a' + i - 1)) + ";", 10) + "\">";
  dtd += "]><sst><si><t>&j;</t></si></sst>";
  auto parts = Workbook(kSheet);
  parts.push_back({"xl/sharedStrings.xml", dtd});
  const auto bytes = BuildZip(parts);
  // steady_clock is monotonic, so clock adjustments cannot skew the measured span.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(TXlsxWorkbook book(bytes), xls::EExcelException);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// ---- Cell values as stored ----

struct CellCase {
  const char* Name;
  const char* Xml;  // one <c> element in row 1
  TXlsxCellKind Kind;
  // Compared with EXPECT_DOUBLE_EQ, so computed results such as 0.0015 match within a few ulps.
  double Number;
  // Compared exactly, byte for byte, after any escape in the stored text is decoded.
  const char* Text;
  bool IsFormula;
};

class XlsxCellTest : public ::testing::TestWithParam<CellCase> {};

// Three shared items, so valid indices are 0 to 2. Item 1 joins two runs, keeping the preserved
// leading blank of the second, and its phonetic run must not appear in the text. Item 2 holds the
// _x000D_ escape, which decodes to a carriage return.
const std::string kStrings =
    "<si><t>Dupont</t></si>"
    "<si><r><t>Jean</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\"> Pierre</t></r>"
    "<rPh sb=\"0\" eb=\"1\"><t>PHONETIC</t></rPh></si>"
    "<si><t>a_x000D_b</t></si>";

TEST_P(XlsxCellTest, ReadsTheStoredValue) {
  const auto& c = GetParam();
  // kStrings goes in as the workbook's shared strings, and the case's <c> element is wrapped in
  // row 1.
  TXlsxWorkbook book(BuildZip(Workbook(std::string("<sheetData><row r=\"1\">") + c.Xml + "</row></sheetData>", kStrings)));
  const auto cells = Cells(book);
  // ASSERT stops the test before cells[0] is read when the count is wrong.
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].Kind, c.Kind);
  EXPECT_DOUBLE_EQ(cells[0].Number, c.Number);
  EXPECT_EQ(cells[0].Text, c.Text);
  EXPECT_EQ(cells[0].IsFormula, c.IsFormula);
}

// In the cases below, 99999999999999999999 is beyond 64-bit range and still gives a blank cell. An
// untyped value that fails to parse stays as text. A formula without a cached value is blank but
// still flagged as a formula. The ISO value becomes a serial number, where the noon time gives the
// .5 fraction.
INSTANTIATE_TEST_SUITE_P(
    Cases, XlsxCellTest,
    ::testing::Values(
        CellCase{"SharedString", R"(<c r="A1" t="s"><v>0</v></c>)", TXlsxCellKind::ckText, 0, "Dupont", false},
        CellCase{"RichTextWithoutPhonetics", R"(<c r="A1" t="s"><v>1</v></c>)", TXlsxCellKind::ckText, 0,
                 "Jean Pierre", false},
        CellCase{"EscapedControlCharacter", R"(<c r="A1" t="s"><v>2</v></c>)", TXlsxCellKind::ckText, 0, "a\rb",
                 false},
        // An index outside the table gives an empty cell, never a read outside it.
        CellCase{"SharedStringIndexPastTable", R"(<c r="A1" t="s"><v>3</v></c>)", TXlsxCellKind::ckBlank, 0, "",
                 false},
        CellCase{"SharedStringIndexNegative", R"(<c r="A1" t="s"><v>-1</v></c>)", TXlsxCellKind::ckBlank, 0, "",
                 false},
        CellCase{"SharedStringIndexHuge", R"(<c r="A1" t="s"><v>99999999999999999999</v></c>)",
                 TXlsxCellKind::ckBlank, 0, "", false},
        CellCase{"InlineString", R"(<c r="A1" t="inlineStr"><is><t>06 12 34 56 78</t></is></c>)",
                 TXlsxCellKind::ckText, 0, "06 12 34 56 78", false},
        CellCase{"InlineRichString", R"(<c r="A1" t="inlineStr"><is><r><t>a</t></r><r><t>b</t></r></is></c>)",
                 TXlsxCellKind::ckText, 0, "ab", false},
        // The stored digits are a number: leading zeros are the format's business.
        CellCase{"NumberWithLeadingZeros", R"(<c r="A1"><v>0001</v></c>)", TXlsxCellKind::ckNumber, 1, "", false},
        CellCase{"Exponent", R"(<c r="A1" t="n"><v>1.5E-3</v></c>)", TXlsxCellKind::ckNumber, 0.0015, "", false},
        CellCase{"Boolean", R"(<c r="A1" t="b"><v>1</v></c>)", TXlsxCellKind::ckBoolean, 1, "", false},
        CellCase{"Error", R"(<c r="A1" t="e"><v>#N/A</v></c>)", TXlsxCellKind::ckError, 0, "#N/A", false},
        CellCase{"FormulaNumber", R"(<c r="A1"><f>1+1</f><v>2</v></c>)", TXlsxCellKind::ckNumber, 2, "", true},
        CellCase{"FormulaText", R"(<c r="A1" t="str"><f>A2&amp;"x"</f><v>yx</v></c>)", TXlsxCellKind::ckText, 0,
                 "yx", true},
        CellCase{"FormulaWithoutResult", R"(<c r="A1"><f>A2</f></c>)", TXlsxCellKind::ckBlank, 0, "", true},
        CellCase{"IsoDate", R"(<c r="A1" t="d"><v>2024-03-01T12:00:00</v></c>)", TXlsxCellKind::ckNumber,
                 45352.5, "", false},
        CellCase{"StyledEmptyCell", R"(<c r="A1" s="3"/>)", TXlsxCellKind::ckBlank, 0, "", false},
        CellCase{"UnparsableNumberKeptAsText", R"(<c r="A1"><v>12abc</v></c>)", TXlsxCellKind::ckText, 0, "12abc",
                 false}),
    [](const auto& info) { return std::string(info.param.Name); });

// Positions are zero-based. B2 gives (1,1), and the next cell without a reference follows at
// column 2. XFE2 lies past the last column XFD (index 16383), and A0 names row 0, so both are
// dropped. The row without r follows row 2 as index 2. Row 1048577 is past the last row and is
// dropped. MaxRow and MaxCol come only from kept cells.
TEST(XlsxSheet, PlacesCellsByReferenceOrOrderAndIgnoresThoseOutsideTheSheet) {
  TXlsxWorkbook book(BuildZip(Workbook(
      "<sheetData>"
      "<row r=\"2\"><c r=\"B2\"><v>1</v></c><c><v>2</v></c><c r=\"XFE2\"><v>3</v></c><c r=\"A0\"><v>4</v></c></row>"
      "<row><c><v>5</v></c></row>"
      "<row r=\"1048577\"><c r=\"A1048577\"><v>6</v></c></row>"
      "<row r=\"1048576\"><c r=\"XFD1048576\"><v>7</v></c></row>"
      "</sheetData>")));
  xlsx::TXlsxSheetLayout layout;
  const auto cells = Cells(book, &layout);
  std::vector<std::tuple<int, int, double>> got;
  for (const auto& c : cells) got.emplace_back(c.Row, c.Col, c.Number);
  // Cells arrive in document order, which is not sorted order.
  EXPECT_EQ(got, (std::vector<std::tuple<int, int, double>>{{1, 1, 1}, {1, 2, 2}, {2, 0, 5}, {1048575, 16383, 7}}));
  EXPECT_EQ(layout.MaxRow, 1048575);
  EXPECT_EQ(layout.MaxCol, 16383);
}

// A1:C1 gives Right 2. The reversed B3:A2 is normalized to rows 1 to 2 and columns 0 to 1. The
// single-cell D4 and the out-of-range ZZZZ9 are dropped, leaving 2 merges. The only cell is A1, so
// MaxRow 2 and MaxCol 2 can only come from the kept merges. Column min and max 1 to 2 become Last
// 1.
TEST(XlsxSheet, ReadsMergesRowHeightsAndColumnWidths) {
  TXlsxWorkbook book(BuildZip(Workbook(
      "<sheetFormatPr defaultRowHeight=\"12.75\"/>"
      "<cols><col min=\"1\" max=\"2\" width=\"20.5\" customWidth=\"1\"/><col min=\"4\" max=\"4\" width=\"3\" hidden=\"1\"/></cols>"
      "<sheetData><row r=\"1\" ht=\"30\" customHeight=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
      "<mergeCells><mergeCell ref=\"A1:C1\"/><mergeCell ref=\"B3:A2\"/><mergeCell ref=\"D4\"/><mergeCell ref=\"A1:ZZZZ9\"/></mergeCells>")));
  xlsx::TXlsxSheetLayout layout;
  Cells(book, &layout);
  ASSERT_EQ(layout.Merged.size(), 2u);
  EXPECT_EQ(layout.Merged[0].Right, 2);
  EXPECT_EQ(layout.Merged[1].Top, 1);
  EXPECT_EQ(layout.Merged[1].Bottom, 2);
  EXPECT_EQ(layout.Merged[1].Left, 0);
  EXPECT_EQ(layout.Merged[1].Right, 1);
  EXPECT_DOUBLE_EQ(layout.DefaultRowHeight, 12.75);
  EXPECT_DOUBLE_EQ(layout.RowHeights.at(0), 30);
  ASSERT_EQ(layout.Columns.size(), 2u);
  EXPECT_EQ(layout.Columns[0].Last, 1);
  EXPECT_DOUBLE_EQ(layout.Columns[0].Width, 20.5);
  EXPECT_TRUE(layout.Columns[1].Hidden);
  EXPECT_EQ(layout.MaxRow, 2);
  EXPECT_EQ(layout.MaxCol, 2);
}

// Format index i is the i-th cellXfs entry, resolved through its numFmtId. 0 and a custom
// "General" give an empty format. 164 gives its own code, built-in 14 is rendered for the given
// settings, and 49 gives "@". The unknown id 200, index 6 past the six entries and -1 all give an
// empty format. The cellStyleXfs entry is not consulted, so index 0 does not inherit its id 3.
TEST(XlsxStyles, GiveEachCellFormatItsNumberFormat) {
  TXlsxWorkbook book(BuildZip(Workbook(
      kSheet, "",
      "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"0#########\"/>"
      "<numFmt numFmtId=\"165\" formatCode=\"General\"/></numFmts>"
      "<cellStyleXfs><xf numFmtId=\"3\"/></cellStyleXfs>"
      "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/><xf numFmtId=\"49\"/>"
      "<xf numFmtId=\"165\"/><xf numFmtId=\"200\"/></cellXfs>")));
  // The settings supply the localized form of built-in formats such as id 14.
  const auto& fr = xls::TFormatSettings::French();
  EXPECT_EQ(book.NumberFormat(0, fr), "");
  EXPECT_EQ(book.NumberFormat(1, fr), "0#########");
  EXPECT_EQ(book.NumberFormat(2, fr), "dd/mm/YYYY");
  EXPECT_EQ(book.NumberFormat(3, fr), "@");
  EXPECT_EQ(book.NumberFormat(4, fr), "");
  EXPECT_EQ(book.NumberFormat(5, fr), "");
  EXPECT_EQ(book.NumberFormat(6, fr), "");   // past the table
  EXPECT_EQ(book.NumberFormat(-1, fr), "");
}

// Sheets are listed in workbook order, not by sheetId. Kind and part name come from the
// relationship each r:id resolves to: rId2 gives a chart sheet, rId1 gives the worksheet part, and
// rId9 resolves to nothing, so it gives skOther. The date1904 flag sets Dates1904.
TEST(XlsxWorkbookPart, ListsSheetsWithStateKindAndTheDateSystem) {
  const std::string wb =
      "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<workbookPr date1904=\"1\"/><sheets>"
      "<sheet name=\"Graphique\" sheetId=\"2\" r:id=\"rId2\"/>"
      "<sheet name=\"Contacts\" sheetId=\"1\" state=\"hidden\" r:id=\"rId1\"/>"
      "<sheet name=\"Orphan\" sheetId=\"3\" r:id=\"rId9\"/></sheets></workbook>";
  TXlsxWorkbook book(BuildZip(Workbook(kSheet, "", "", wb)));
  ASSERT_EQ(book.Sheets().size(), 3u);
  EXPECT_EQ(book.Sheets()[0].Kind, xlsx::TXlsxSheetKind::skChartsheet);
  EXPECT_EQ(book.Sheets()[1].Name, "Contacts");
  EXPECT_EQ(book.Sheets()[1].State, "hidden");
  EXPECT_EQ(book.Sheets()[1].PartName, "xl/worksheets/sheet1.xml");
  EXPECT_EQ(book.Sheets()[2].Kind, xlsx::TXlsxSheetKind::skOther);
  EXPECT_TRUE(book.Dates1904());
  // A chart sheet and a sheet without part give no cells.
  int n = 0;
  // Index 0 is the chart sheet and index 2 is the orphan. Both return without calling the callback
  // and without throwing.
  book.ReadSheet(0, [&](const TXlsxCell&) { ++n; });
  book.ReadSheet(2, [&](const TXlsxCell&) { ++n; });
  EXPECT_EQ(n, 0);
}

TEST(XlsxWorkbookPart, ReadsUtf16PartsAndPrefixedNamesAndBackslashEntryNames) {
  // An empty sheet whose part is replaced below.
  auto parts = Workbook("");
  // The sheet in UTF-16 with a byte order mark and an "x:" prefix on every element.
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                    "<x:sheetData><x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>\xC3\xA9t\xC3\xA9</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>";
  // This byte order mark marks little-endian UTF-16.
  std::string utf16 = "\xFF\xFE";
  // Writes each character as a little-endian code unit, low byte first. A 0xC3 lead byte is merged
  // with its continuation byte: 0xC3 0xA9 gives 0xC0 | (0xA9 & 0x3F) = 0xE9. Only 0xC3 leads are
  // handled, which covers this text.
  for (std::size_t i = 0; i < xml.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(xml[i]);
    unsigned cp = c;
    if (c == 0xC3) cp = 0xC0 | (static_cast<unsigned char>(xml[++i]) & 0x3F);
    utf16 += char(cp & 0xFF);
    utf16 += char(cp >> 8);
  }
  parts[3].Data = utf16;
  // Backslash separators in the entry name must still resolve to the sheet part.
  parts[3].Name = "xl\\worksheets\\sheet1.xml";
  TXlsxWorkbook book(BuildZip(parts));
  const auto cells = Cells(book);
  ASSERT_EQ(cells.size(), 1u);
  // The text comes back as UTF-8, the same bytes as in the source XML.
  EXPECT_EQ(cells[0].Text, "\xC3\xA9t\xC3\xA9");
}

TEST(XlsxCorpus, ReadsStrictFilesTheIndependentReaderCannot) {
  // The corpus directory comes from the build macro with a suffix appended. LoadFile returns an
  // owning pointer that is dereferenced for Cells.
  const std::string dir = std::string(X2V_CORPUS_DIR) + "-xlsx/xlsx/";
  const auto strict = TXlsxWorkbook::LoadFile(dir + "apache__poi__sample.strict.xlsx");
  ASSERT_EQ(strict->Sheets().size(), 3u);
  EXPECT_EQ(strict->Sheets()[1].Name, "rich test");
  const auto cells = Cells(*strict);
  ASSERT_GE(cells.size(), 2u);
  EXPECT_EQ(cells[0].Text, "Lorem");
  EXPECT_EQ(cells[1].Number, 111);
  xlsx::TXlsxSheetLayout layout;
  const auto merged = TXlsxWorkbook::LoadFile(dir + "ExcelDataReader__ExcelDataReader__Test_MergedCell.xlsx");
  Cells(*merged, &layout);
  ASSERT_EQ(layout.Merged.size(), 4u);
  // The second merge spans rows 1 to 5 at column 2 on the first sheet.
  EXPECT_EQ(layout.Merged[1].Top, 1);
  EXPECT_EQ(layout.Merged[1].Bottom, 5);
  EXPECT_EQ(layout.Merged[1].Left, 2);
}

// Formula texts as stored, kept only when asked for; the cached result is the value.
TEST(XlsxSheet, KeepsFormulaTextsAsStoredWhenAsked) {
  // A1's &amp; must be unescaped in the kept text. C1 follows the shared formula of B1 and carries
  // no text. E1's data table element has no text at all, so its expected text is built from its
  // attributes, with r1 in the second slot. F1 has no formula and is left out by the IsFormula
  // filter.
  TXlsxWorkbook book(BuildZip(Workbook(
      "<sheetData><row r=\"1\">"
      "<c r=\"A1\"><f>SUM(B1:C1)&amp;\"x\"</f><v>3</v></c>"
      "<c r=\"B1\"><f t=\"shared\" ref=\"B1:C1\" si=\"0\">A1*2</f><v>6</v></c>"
      "<c r=\"C1\"><f t=\"shared\" si=\"0\"/><v>12</v></c>"
      "<c r=\"D1\"><f t=\"array\" ref=\"D1:D2\">TRANSPOSE(A1:B1)</f><v>3</v></c>"
      "<c r=\"E1\"><f t=\"dataTable\" ref=\"E1:E2\" dt2D=\"0\" dtr=\"0\" r1=\"A1\"/><v>1</v></c>"
      "<c r=\"F1\"><v>5</v></c></row></sheetData>")));
  std::vector<std::tuple<std::string, xlsx::TXlsxFormulaKind, double>> got;
  // The third argument, true, asks ReadSheet to keep formula texts. The number is still the cached
  // result, not an evaluated one.
  book.ReadSheet(0, [&](const TXlsxCell& c) {
    if (c.IsFormula) got.emplace_back(c.Formula, c.FormulaKind, c.Number);
  }, true);
  using K = xlsx::TXlsxFormulaKind;
  EXPECT_EQ(got, (std::vector<std::tuple<std::string, K, double>>{{"SUM(B1:C1)&\"x\"", K::fkNormal, 3},
                                                                   {"A1*2", K::fkShared, 6},
                                                                   {"", K::fkShared, 12},
                                                                   {"TRANSPOSE(A1:B1)", K::fkArray, 3},
                                                                   {"TABLE(,A1)", K::fkDataTable, 1}}));
  // Without asking, the texts are not kept.
  bool any = false;
  // Without the third argument, every cell's Formula stays empty.
  book.ReadSheet(0, [&](const TXlsxCell& c) { any = any || !c.Formula.empty(); });
  EXPECT_FALSE(any);
}

}  // namespace
