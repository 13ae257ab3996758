// The shared string table: loading from an SST record and its continuations, cells
// attached to entries, and the sorted lookups used when a cell's text is set.
#include <gtest/gtest.h>

#include "record_builder.h"
#include "xls/book/record_factory.h"
#include "xls/book/workbook.h"
#include "xls/sheet/cell_store.h"
#include "xls/sheet/sst.h"
#include "xls/sheet/worksheet.h"
#include "support/compound_builder.h"
#include "xls/storage/ole2_file.h"

namespace xls {
namespace {

using namespace xls::test;

Bytes Globals(const Bytes& body) { return Cat({Bof(0x0005), body, Eof()}); }

Bytes LabelSst(unsigned row, unsigned col, unsigned index) {
  return Rec(0x00FD, Cat({U16(row), U16(col), U16(15), U32(index)}));
}

// SST with three strings; the third is split: 3 compressed characters here, the rest
// 16-bit in the CONTINUE record.
const Bytes kSst = Cat({Rec(0x00FC, Cat({U32(5), U32(3), Str16("Nom"), Str16(""), U16(5), {0x00}, Latin1("Ren")})),
                        Rec(0x003C, Cat({{0x01}, U16(0x00E9), U16(0x4E2D)}))});

std::string Load(TWorkbook& book, const Bytes& stream) {
  TMemoryRecordStream s(stream, MakeRecord);
  try {
    book.LoadFromRecordStream(s);
  } catch (const EExcelException& e) {
    return e.what();
  }
  return "";
}

// The shared-string cells of column 0 of the first sheet, by row.
std::vector<const TCellEntry*> Labels(const TWorkbook& book, int rows) {
  std::vector<const TCellEntry*> out;
  auto* ws = book.GetWorkSheets(0);
  for (int r = 0; r < rows; ++r) {
    const TCellEntry* e = ws->FCells.FCellList.Find(r, 0);
    out.push_back(e && e->Kind == TCellKind::ckLabelSST ? e : nullptr);
  }
  return out;
}

std::string Utf8At(const TWorkbook& book, int row) {
  TXlsCellValue v;
  book.GetWorkSheets(0)->FCells.FCellList.GetValue(row, 0, v);
  return std::get<std::string>(v.Value);
}

TEST(SharedStrings, CellsReadTheirEntriesAndCountReferences) {
  TWorkbook book;
  ASSERT_EQ(Load(book, Cat({Globals(Cat({kSst, BoundSheet("A")})),
                            Sheet(0x10, Cat({LabelSst(0, 0, 2), LabelSst(1, 0, 0), LabelSst(2, 0, 0), LabelSst(3, 0, 1)}))})),
            "");
  const TSST& sst = book.FGlobals->FSST;
  ASSERT_EQ(sst.Count(), 3u);
  auto labels = Labels(book, 4);
  for (auto* l : labels) ASSERT_NE(l, nullptr);
  EXPECT_EQ(sst.AsString(labels[0]->SSTEntry()), u"Ren\u00e9\u4e2d");
  EXPECT_EQ(Utf8At(book, 0), "Ren\xc3\xa9\xe4\xb8\xad");
  EXPECT_EQ(sst.AsString(labels[1]->SSTEntry()), u"Nom");
  EXPECT_EQ(sst.AsString(labels[3]->SSTEntry()), u"");
  // The table was sorted after loading; cells hold entry offsets and are unaffected.
  EXPECT_EQ(labels[1]->SSTEntry(), labels[2]->SSTEntry());
  EXPECT_EQ(sst.RefCount(labels[1]->SSTEntry()), 2);
  EXPECT_EQ(sst.RefCount(labels[0]->SSTEntry()), 1);
  // The empty string occupies its 3 stored bytes and sorts first.
  EXPECT_EQ(sst.AsString(sst[0]), u"");
}

TEST(SharedStrings, IndexOutsideTheTableIsRefused) {
  const Bytes empty = Rec(0x00FC, Cat({U32(0), U32(0)}));
  for (const Bytes& table : {kSst, empty}) {
    TWorkbook book;
    EXPECT_EQ(Load(book, Cat({Globals(Cat({table, BoundSheet("A")})), Sheet(0x10, LabelSst(0, 0, 3))})),
              "Error reading Excel records. File invalid");
  }
  // More strings announced than present: the read fails on the data.
  TWorkbook book;
  EXPECT_EQ(Load(book, Cat({Globals(Cat({Rec(0x00FC, Cat({U32(9), U32(9), Str16("a")})), BoundSheet("A")})), Sheet()})),
            "Error reading record");
}

TEST(SharedStrings, ExtendedDataIsKeptInTheEntryButNotInTheText) {
  // "ab" with 2 runs and 3 bytes of phonetic data.
  const Bytes stored = Cat({U16(2), {0x0C}, U16(2), U32(3), Latin1("ab"), U16(0), U16(5), U16(1), U16(6), {7, 8, 9}});
  TSST sst;
  sst.Load(TSSTRecord(0x00FC, Cat({U32(1), U32(1), stored})));
  ASSERT_EQ(sst.Count(), 1u);
  const std::uint8_t* e = sst.GetEntry(sst[0]);
  EXPECT_EQ(Bytes(e + 12, e + 12 + stored.size()), stored);
  const TRichString rich = sst.AsRichString(sst[0]);
  EXPECT_EQ(rich.Value, u"ab");
  EXPECT_EQ(rich.RTFRuns, (TRTFRunList{{0, 5}, {1, 6}}));
}

TEST(SharedStrings, AddStringFindsOrInsertsInSortedOrder) {
  TSST sst;
  sst.Load(TSSTRecord(0x00FC, Cat({U32(3), U32(3), Str16("bb"), Str16("a"), Str16("ccc")})));
  sst.Sort();
  const std::size_t again = sst.AddString(u"bb");
  EXPECT_EQ(sst.AsString(sst[again]), u"bb");
  EXPECT_EQ(sst.Count(), 3u);
  EXPECT_EQ(sst.RefCount(sst[again]), 1);
  const std::size_t added = sst.AddString(u"zz");
  EXPECT_EQ(sst.Count(), 4u);
  // Ordered by stored size first: "a" (4 bytes), "bb", "zz", "ccc".
  std::vector<std::u16string> order;
  for (std::size_t i = 0; i < sst.Count(); ++i) order.push_back(sst.AsString(sst[i]));
  EXPECT_EQ(order, (std::vector<std::u16string>{u"a", u"bb", u"zz", u"ccc"}));
  EXPECT_EQ(added, 2u);
  std::size_t index;
  EXPECT_TRUE(sst.Find(sst[3], index));
  EXPECT_EQ(index, 3u);
  // Entries nobody refers to leave the list only when asked.
  sst.FixRefs();
  EXPECT_EQ(sst.Count(), 2u);
}

TEST(ExcelString, FromTextAndBack) {
  EXPECT_EQ(TExcelString(2, u"abc").Bytes(), Str16("abc"));
  EXPECT_EQ(TExcelString(1, u"\u00e9").Bytes(), (Bytes{1, 0, 0xE9}));
  EXPECT_EQ(TExcelString(1, u"\u0416").Bytes(), (Bytes{1, 1, 0x16, 0x04}));
  EXPECT_EQ(TExcelString(2, u"a", true).Bytes(false), (Bytes{1, 'a', 0}));
  EXPECT_EQ(TExcelString(2, u"\u4e2d").TotalSize(), 5);
  try {
    TExcelString(1, std::u16string(256, u'x'));
    FAIL();
  } catch (const EExcelException& e) {
    EXPECT_STREQ(e.what(), "Invalid String record");
  }
  // Order: count width, then option byte, then the text (shorter 8-bit text first).
  EXPECT_LT(TExcelString(2, u"zz").Compare(TExcelString(2, u"aaa")), 0);
  EXPECT_LT(TExcelString(2, u"zzz").Compare(TExcelString(2, u"a", true)), 0);
  EXPECT_LT(TExcelString(2, u"ab", true).Compare(TExcelString(2, u"abc", true)), 0);
  EXPECT_EQ(TExcelString(2, u"same").Compare(TExcelString(2, u"same")), 0);
  EXPECT_GT(TExcelString(2, u"a").Compare(TExcelString(1, u"a")), 0);
}

// LABEL and RSTRING keep their text in the record.
TEST(InRecordText, LabelAndRString) {
  TLabelRecord label(0x0204, Cat({U16(0), U16(1), U16(15), Str16("Paris")}));
  EXPECT_EQ(std::get<std::string>(label.GetValue()), "Paris");
  TRStringRecord rstring(0x00D6, Cat({U16(0), U16(1), U16(15), Str16("Bold"), U16(1), U16(2), U16(7)}));
  const TRichString rich = rstring.AsRichString();
  EXPECT_EQ(rich.Value, u"Bold");
  EXPECT_EQ(rich.RTFRuns, (TRTFRunList{{2, 7}}));
  TLabelRecord cut(0x0204, Cat({U16(0), U16(1), U16(15), U16(9), {0}, Latin1("Par")}));
  EXPECT_THROW(cut.GetValue(), EExcelException);
}

// Inside a real container: a BIFF5 record stream in a stream named "Workbook" is
// refused by its BOF version before anything else is read.
TEST(Container, Biff5RecordsInAWorkbookStream) {
  const Bytes biff5 = Cat({Bof(0x0005, 0x0500), Rec(0x0085, Bytes(10, 0)), Eof()});
  const auto file = BuildCompoundFile({{"Workbook", biff5}});
  TMemoryStream in(file);
  TOle2File ole(in);
  ole.SelectStream("Workbook");
  TWorkbook book;
  try {
    book.LoadFromStream(ole);
    FAIL();
  } catch (const EExcelException& e) {
    EXPECT_STREQ(e.what(), "Template file is saved with an invalid Excel version");
  }
  // The same container with BIFF8 records loads.
  const auto good = BuildCompoundFile({{"Workbook", Cat({Globals(BoundSheet("Feuil1")), Sheet()})}});
  TMemoryStream in2(good);
  TOle2File ole2(in2);
  ole2.SelectStream("Workbook");
  book.LoadFromStream(ole2);
  EXPECT_EQ(book.FGlobals->GetSheetName(0), u"Feuil1");
}

}  // namespace
}  // namespace xls
