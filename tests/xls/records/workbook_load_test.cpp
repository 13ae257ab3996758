// Loading whole record streams: section order, the sheet list and its names, the
// sheet kinds, the refusals, and the reference texts formulas use.
#include <gtest/gtest.h>

#include "record_builder.h"
#include "xls/book/record_factory.h"
#include "xls/book/workbook.h"
#include "xls/sheet/worksheet.h"

namespace xls {
namespace {

using namespace xls::test;

// Wraps a body between a BOF of type 0x0005 and an EOF, which gives the globals section the loader
// expects first. Globals({}) is a globals section that declares no sheets at all.
Bytes Globals(const Bytes& body) { return Cat({Bof(0x0005), body, Eof()}); }

// Runs the loader over an in-memory record stream whose records are built by MakeRecord. Any
// EExcelException becomes its message, so an empty result means the load went through. Exceptions
// of any other type are not caught here and fail the test.
std::string Load(TWorkbook& book, const Bytes& stream) {
  TMemoryRecordStream s(stream, MakeRecord);
  try {
    book.LoadFromRecordStream(s);
  } catch (const EExcelException& e) {
    return e.what();
  }
  return "";
}

// "kind:name" per loaded sheet, the way xlsdump sheets shows them.
std::vector<std::string> Sheets(const TWorkbook& book) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < book.FSheets.Count(); ++i) {
    const TSheet* s = book.FSheets[i];
    // TWorkSheet is tried first, then TVntChart, and any other loaded sheet type is reported as
    // other.
    std::string kind = dynamic_cast<const TWorkSheet*>(s) ? "ws" : dynamic_cast<const TVntChart*>(s) ? "chart" : "other";
    // Names are taken from the globals' sheet list by position. A section past the declared sheet
    // count gets an empty name: in NoBoundSheetsReadsToTheEnd no BOUNDSHEET exists, so every entry
    // reads "ws:" or "chart:" with nothing after the colon.
    out.push_back(kind + ":" + (i < book.FGlobals->GetSheetCount() ? ToUtf8(book.FGlobals->GetSheetName(i)) : ""));
  }
  return out;
}

// A record that fails the moment it is read: proof that a section was never read.
const Bytes kPoison = Rec(0x0203, {1});

// One parameter row. name becomes the test name suffix, stream is the whole record stream, and
// error is the expected exception message, empty for success. sheets is only compared when error
// is empty, so failing cases leave it empty.
struct LoadCase {
  const char* name;
  Bytes stream;
  std::vector<std::string> sheets;
  std::string error;
};

class WorkbookLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(WorkbookLoad, GivesTheSheetsOrTheMessage) {
  TWorkbook book;
  EXPECT_EQ(Load(book, GetParam().stream), GetParam().error);
  if (GetParam().error.empty()) {
    EXPECT_EQ(Sheets(book), GetParam().sheets);
  }
}

// Shared message for the structural refusals: a stream not starting with a BOF, a stray record or
// a second globals between sections, a BOF nested inside a section, and an EXTERNNAME before any
// SUPBOOK.
const char* kInvalid = "Error reading Excel records. File invalid";

// Each case's name becomes the test name through the lambda at the end, so names must be unique
// identifiers. The kPoison cases prove that loading stops at the declared sheet count or at a zero
// record id. If the loader read that section, the poison record would throw, and the empty
// expected message would no longer match.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorkbookLoad,
    ::testing::Values(
        LoadCase{"OneSheet", Cat({Globals(BoundSheet("Contacts")), Sheet()}), {"ws:Contacts"}, ""},
        LoadCase{"KindsByBofType",
                 Cat({Globals(Cat({BoundSheet("W"), BoundSheet("C"), BoundSheet("M")})), Sheet(0x10), Sheet(0x20),
                      Sheet(0x40)}),
                 {"ws:W", "chart:C", "other:M"},
                 ""},
        // Two BOUNDSHEETs, three sections: the third is never read.
        LoadCase{"StopsAtTheSheetCount",
                 Cat({Globals(Cat({BoundSheet("A"), BoundSheet("B")})), Sheet(), Sheet(), Sheet(0x10, kPoison)}),
                 {"ws:A", "ws:B"},
                 ""},
        LoadCase{"FewerSectionsThanSheets",
                 Cat({Globals(Cat({BoundSheet("A"), BoundSheet("B"), BoundSheet("C")})), Sheet()}),
                 {"ws:A"},
                 ""},
        LoadCase{"NoBoundSheetsReadsToTheEnd", Cat({Globals({}), Sheet(), Sheet(0x20), Sheet()}), {"ws:", "chart:", "ws:"},
                 ""},
        // A zero id between sections ends loading as if the stream had ended.
        LoadCase{"ZeroIdEndsTheStream", Cat({Globals({}), Sheet(), Rec(0x0000, {}), Sheet(0x10, kPoison)}), {"ws:"}, ""},
        LoadCase{"CaseCountsInNames", Cat({Globals(Cat({BoundSheet("Data"), BoundSheet("DATA")})), Sheet(), Sheet()}),
                 {"ws:Data", "ws:DATA"},
                 ""},
        LoadCase{"DuplicateName", Cat({Globals(Cat({BoundSheet("Data"), BoundSheet("Data")})), Sheet(), Sheet()}), {},
                 "Sheet name already exists: Data"},
        LoadCase{"StartsWithoutBof", Cat({BoundSheet("A"), Globals({})}), {}, kInvalid},
        LoadCase{"RecordBetweenSections", Cat({Globals({}), Rec(0x0200, Bytes(14, 0)), Sheet()}), {}, kInvalid},
        LoadCase{"SecondGlobals", Cat({Globals({}), Sheet(), Globals({}), Sheet()}), {}, kInvalid},
        LoadCase{"BofInsideGlobals", Cat({Bof(0x0005), Bof(0x0010), Eof(), Eof()}), {}, kInvalid},
        LoadCase{"BofInsideSheet", Cat({Globals({}), Bof(0x0010), Bof(0x0010), Eof(), Eof()}), {}, kInvalid},
        LoadCase{"Biff5Bof", Cat({Bof(0x0005, 0x0500), Eof()}), {},
                 "Template file is saved with an invalid Excel version"},
        LoadCase{"Biff5SheetBof", Cat({Globals({}), Bof(0x0010, 0x0500), Eof()}), {},
                 "Template file is saved with an invalid Excel version"},
        LoadCase{"FilePassInGlobals", Cat({Globals(Cat({Rec(0x002F, Bytes(54, 0)), BoundSheet("A")})), Sheet()}), {},
                 "File is password protected"},
        LoadCase{"FilePassInSheet", Cat({Globals({}), Sheet(0x10, Rec(0x002F, Bytes(6, 0)))}), {},
                 "File is password protected"},
        LoadCase{"ExternNameBeforeSupBook", Globals(Rec(0x0023, Cat({U16(0), U32(0), {1, 0}, Latin1("x")}))), {},
                 kInvalid},
        // A sheet section cut short still ends with an (empty) EOF.
        LoadCase{"TruncatedSheet", Cat({Globals(BoundSheet("A")), Bof(0x0010), Rec(0x0225, {0, 0, 0xFF, 0})}),
                 {"ws:A"},
                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

// With none of the settings records in the globals, the active sheet is 0 and Is1904 is false.
TEST(WorkbookGlobals, SettingsComeFromTheirRecordsOrDefaults) {
  TWorkbook plain;
  ASSERT_EQ(Load(plain, Cat({Globals(BoundSheet("A")), Sheet()})), "");
  EXPECT_EQ(plain.GetActiveSheet(), 0);
  EXPECT_FALSE(plain.FGlobals->GetIs1904());

  // Nine 16-bit fields. The sixth one, 1, is the value GetActiveSheet reports below.
  const Bytes window1 = Rec(0x003D, Cat({U16(0), U16(0), U16(100), U16(100), U16(0), U16(1), U16(0), U16(1), U16(600)}));
  TWorkbook set;
  // The second sheet has BOF type 0x40, which loads as a sheet that is not a worksheet. So
  // IsWorksheet(1) merely answers false, while GetWorkSheets(1) throws instead of returning null.
  ASSERT_EQ(Load(set, Cat({Globals(Cat({window1, Rec(0x0022, U16(1)), Rec(0x0060, {}), Rec(0x00D3, {}),
                                        Rec(0x01BA, Str16("ThisWorkbook")), BoundSheet("A"), BoundSheet("B")})),
                           Sheet(), Sheet(0x40)})),
            "");
  EXPECT_EQ(set.GetActiveSheet(), 1);
  EXPECT_TRUE(set.FGlobals->GetIs1904());
  EXPECT_TRUE(set.GetIsXltTemplate());
  EXPECT_TRUE(set.FGlobals->FHasMacro);
  EXPECT_EQ(set.FGlobals->FCodeName, u"ThisWorkbook");
  EXPECT_TRUE(set.IsWorksheet(0));
  EXPECT_FALSE(set.IsWorksheet(1));
  EXPECT_THROW(set.GetWorkSheets(1), EExcelException);
  set.SetActiveSheet(0);
  EXPECT_EQ(set.GetActiveSheet(), 0);
}

// FONT and XF records go into their own lists. The misc list keeps one TSubListRecord at the place
// where each run started, and saving writes the whole run back there, so the original order
// survives a round trip.
TEST(WorkbookGlobals, FormatListsAreWrittenWhereTheirFirstRecordWas) {
  const Bytes font = Rec(0x0031, Bytes(16, 0)), xf = Rec(0x00E0, Bytes(20, 0)), style = Rec(0x0293, Bytes(4, 0));
  TWorkbook book;
  ASSERT_EQ(Load(book, Cat({Globals(Cat({Rec(0x0042, U16(1252)), font, font, xf, xf, style, BoundSheet("A")})),
                            Sheet()})),
            "");
  const TWorkbookGlobals& g = *book.FGlobals;
  EXPECT_EQ(g.FFonts.Count(), 2u);
  EXPECT_EQ(g.FXF.Count(), 2u);
  // CODEPAGE, the FONT stand-in, the XF stand-in, STYLE.
  ASSERT_EQ(g.FMiscRecords.Count(), 4u);
  EXPECT_EQ(dynamic_cast<TSubListRecord*>(g.FMiscRecords[1])->FSubList, &g.FFonts);
  EXPECT_EQ(dynamic_cast<TSubListRecord*>(g.FMiscRecords[2])->FSubList, &g.FXF);
  // The value 4 equals the misc-list count checked above.
  EXPECT_EQ(g.FPaletteIndex, 4u);
  // Writing the globals back reproduces the section byte for byte.
  TMemoryStream out;
  g.SaveToStream(out);
  const Bytes expected = Globals(Cat({Rec(0x0042, U16(1252)), font, font, xf, xf, style, BoundSheet("A")}));
  EXPECT_EQ(out.Bytes(), expected);
  // TotalSize has to match the number of bytes SaveToStream wrote, with the BOF and EOF included.
  EXPECT_EQ(g.TotalSize(), static_cast<std::int64_t>(expected.size()));
}

// SUPBOOK of this workbook with its sheet count.
Bytes LocalSupBook(unsigned sheets) { return Rec(0x01AE, Cat({U16(sheets), U16(0x0401)})); }

// Builds an EXTERNSHEET body: a 16-bit entry count, then three 16-bit values per entry in the
// order given. As the References tests show, these are the SUPBOOK index, the first sheet and the
// last sheet.
Bytes ExternSheet(std::initializer_list<std::array<unsigned, 3>> refs) {
  Bytes body = U16(static_cast<unsigned>(refs.size()));
  for (const auto& r : refs) body = Cat({body, U16(r[0]), U16(r[1]), U16(r[2])});
  return Rec(0x0017, body);
}

class References : public ::testing::Test {
 protected:
  // Puts three local sheets, a local SUPBOOK counting them, an external SUPBOOK with one
  // EXTERNNAME, three EXTERNSHEET entries and one NAME into a single globals section. Every lookup
  // in the tests below therefore resolves against the same book_.
  void SetUp() override {
    // An external book c:\dir\book.xls in the encoded form: 1 = encoded path,
    // 1 'c' = drive c, 3 = directory separator.
    const std::string book = std::string("\x01\x01") + "c" + "dir" + "\x03" + "book.xls";
    // Sheet count 1, then the encoded book path, then the one sheet name, Sheet1.
    const Bytes external = Rec(0x01AE, Cat({U16(1), Str16(book), Str16("Sheet1")}));
    const Bytes externName = Rec(0x0023, Cat({U16(0), U32(0), {4, 0}, Latin1("Rate")}));
    // The trailing values are the 3-D area that NameRecordsDecodeTheirArea reads back: EXTERNSHEET
    // entry 2, rows 2 to 9, columns 1 to 3.
    const Bytes name = Rec(0x0018, Cat({U16(0), {0, 5}, U16(11), U16(0), U16(0), U32(0), {0}, Latin1("Total"),
                                        {0x3B}, U16(2), U16(2), U16(9), U16(1), U16(3)}));
    ASSERT_EQ(Load(book_, Cat({Globals(Cat({BoundSheet("A"), BoundSheet("B"), BoundSheet("C"), LocalSupBook(3),
                                            external, externName,
                                            ExternSheet({{0, 1, 2}, {1, 0, 0}, {0, 2, 2}}), name})),
                               Sheet(), Sheet(), Sheet()})),
              "");
  }
  TWorkbook book_;
};

// Entry 0 spans local sheets 1 to 2, so it shows as the quoted 'B:C'! and GetSheet gives -1. Entry
// 1 points at SUPBOOK 1, the external book, shown as its path with the file name in brackets, also
// -1. Only entry 2, a single local sheet, maps to an index.
TEST_F(References, SheetNamesAsFormulasShowThem) {
  const TReferences& r = book_.FGlobals->FReferences;
  EXPECT_EQ(r.GetSheetName(0, *book_.FGlobals), u"'B:C'!");
  EXPECT_EQ(r.GetSheetName(1, *book_.FGlobals), u"'c:\\dir\\[book.xls]Sheet1'!");
  EXPECT_EQ(r.GetSheet(0), -1);  // two sheets
  EXPECT_EQ(r.GetSheet(1), -1);  // another book
  EXPECT_EQ(r.GetSheet(2), 2);
  // An index of -1 reads the workbook's own NAME list. EXTERNSHEET index 1 reads the external
  // names of that entry's book, where index 0 is Rate.
  EXPECT_EQ(r.GetName(-1, 0, *book_.FGlobals), u"Total");
  EXPECT_EQ(r.GetName(1, 0, *book_.FGlobals), u"Rate");
  try {
    r.GetSheetName(3, *book_.FGlobals);
    FAIL();
  } catch (const EExcelException& e) {
    // The range in the message runs from 0 to the entry count minus one, so 0-2 for three entries.
    EXPECT_STREQ(e.what(), "The index \"3\" of the property \"Sheet Reference\" is not in the range 0-2");
  }
  EXPECT_THROW(r.GetName(-1, 1, *book_.FGlobals), EExcelException);
}

TEST_F(References, NameRecordsDecodeTheirArea) {
  const TNameRecord& n = *book_.FGlobals->FNames[0];
  EXPECT_EQ(n.Name(), u"Total");
  EXPECT_EQ(n.RangeSheet(), -1);
  EXPECT_EQ(n.RefersToSheet(book_.FGlobals->FReferences), 2);  // 3-D area through EXTERNSHEET entry 2
  EXPECT_EQ(n.GetR1(), 2);
  EXPECT_EQ(n.GetR2(), 9);
  EXPECT_EQ(n.GetC1(), 1);
  EXPECT_EQ(n.GetC2(), 3);
}

TEST(SheetNameList, UniqueAndValidNames) {
  TSheetNameList names;
  names.Add(u"Sheet");
  names.Add(u"Sheet1");
  EXPECT_EQ(names.AddUniqueName(u"New"), u"New");
  EXPECT_EQ(names.AddUniqueName(u"Sheet"), u"Sheet2");
  EXPECT_EQ(TSheetNameList::MakeValidSheetName(u"a/b\\c?d[e]f*g:h"), u"a_b_c_d_e_f_g.h");
  EXPECT_EQ(TSheetNameList::MakeValidSheetName(std::u16string(40, u'x')).size(), 31u);
}

}  // namespace
}  // namespace xls
