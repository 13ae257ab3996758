// Record lists (size bookkeeping, sorted lookup) and the fixed-field accessor records.
#include <gtest/gtest.h>

#include "record_builder.h"
#include "xls/book/record_factory.h"
#include "xls/records/record_list.h"
#include "xls/sheet/accessor_records.h"

namespace xls {
namespace {

using namespace xls::test;

std::unique_ptr<TBaseRecord> Cell(unsigned row, unsigned col, std::size_t extra = 0) {
  return MakeRecord(0x0201, Cat({U16(row), U16(col), U16(15), Bytes(extra, 0)}));
}

TEST(RecordLists, TotalSizeFollowsEveryChange) {
  TBaseRecordList list;
  list.Add(Cell(0, 0));                  // 4 + 6
  list.Add(Cell(0, 1, 4));               // 4 + 10
  auto big = Cell(0, 2);
  big->AddContinue(std::make_unique<TContinueRecord>(0x3C, Bytes(3, 0)));
  list.Insert(0, std::move(big));        // 4 + 6 + 4 + 3
  EXPECT_EQ(list.TotalSize(), 10 + 14 + 17);
  list.Delete(1);
  EXPECT_EQ(list.TotalSize(), 14 + 17);
  TMemoryStream out;
  list.SaveToStream(out);
  EXPECT_EQ(static_cast<std::int64_t>(out.Bytes().size()), list.TotalSize());
  TBaseRecordList copy;
  copy.CopyFrom(list, MakeRecord);
  EXPECT_EQ(copy.TotalSize(), list.TotalSize());
  EXPECT_EQ(copy[0]->Continue->Data.size(), 3u);
  // A stand-in for a whole list counts nothing itself and cannot be copied.
  copy.Add(TSubListRecord::CreateAndAssign(&list));
  EXPECT_EQ(copy.TotalSize(), list.TotalSize());
  try {
    TBaseRecordList again;
    again.CopyFrom(copy, MakeRecord);
    FAIL();
  } catch (const EExcelException& e) {
    EXPECT_STREQ(e.what(), "Sublist record can't be copied");
  }
}

TEST(RecordLists, FindSortsByColumnOnDemand) {
  TBaseRowColRecordList row;
  for (unsigned col : {7u, 2u, 9u, 4u}) row.Add(Cell(3, col));
  EXPECT_FALSE(row.Sorted);
  struct {
    int col;
    bool found;
    std::size_t index;
  } cases[] = {{2, true, 0}, {9, true, 3}, {5, false, 2}, {0, false, 0}, {200, false, 4}};
  for (const auto& c : cases) {
    std::size_t index = 99;
    EXPECT_EQ(row.Find(c.col, index), c.found) << c.col;
    EXPECT_EQ(index, c.index) << c.col;
  }
  EXPECT_TRUE(row.Sorted);
  row.Add(Cell(3, 1));
  EXPECT_FALSE(row.Sorted);
  const TXlsCellRange range{2, 3, 7, 3};  // columns 2..7 of row 3
  EXPECT_EQ(row.TotalRangeSize(range), 3 * 10);
}

TEST(AccessorRecords, DecodeTheirFields) {
  // SCL: 3/2 = 150 %, 1/8 = 12.5 % rounds to even 12, 5/8 = 62.5 % to 62, no denominator 100.
  EXPECT_EQ(TSCLRecord(0x00A0, Cat({U16(3), U16(2)})).GetZoom(), 150);
  EXPECT_EQ(TSCLRecord(0x00A0, Cat({U16(1), U16(8)})).GetZoom(), 12);
  EXPECT_EQ(TSCLRecord(0x00A0, Cat({U16(5), U16(8)})).GetZoom(), 62);
  EXPECT_EQ(TSCLRecord(0x00A0, Cat({U16(5), U16(0)})).GetZoom(), 100);
  TSCLRecord scl(0x00A0, Cat({U16(1), U16(1)}));
  scl.SetZoom(1000);
  EXPECT_EQ(scl.GetZoom(), 400);

  // SETUP with the "no printer data" bit: the printer fields read as defaults until set.
  Bytes setup = Cat({U16(9), U16(55), U16(1), U16(1), U16(1), U16(0x0004), U16(600), U16(600), Bytes(16, 0), U16(3)});
  TSetupRecord s(0x00A1, setup);
  EXPECT_EQ(s.GetPaperSize(), 0);
  EXPECT_EQ(s.GetScale(), 100);
  EXPECT_EQ(s.GetCopies(), 1);
  s.SetScale(80);
  EXPECT_EQ(s.GetOptions() & 0x0004, 0);
  EXPECT_EQ(s.GetPaperSize(), 9);
  EXPECT_EQ(s.GetScale(), 80);
  s.SetOptions(0x1234);
  EXPECT_EQ(s.GetOptions(), 0x34);

  TWindow2Record w2(0x023E, Cat({U16(0x06B6), U16(0), U16(0), U16(64), U16(0), U16(0), U16(0)}));
  EXPECT_TRUE(w2.GetSelected());
  EXPECT_TRUE(w2.GetShowGridLines());
  EXPECT_FALSE(dynamic_cast<TWindow2Record&>(*w2.DoCopyTo(MakeRecord)).GetSelected());
  w2.SetSelected(false);
  EXPECT_EQ(w2.Options(), 0x00B6);
  w2.SetSheetZoom(5);
  EXPECT_EQ(w2.GetSheetZoom(), 10);

  // WINDOW1 of width 0: written back with width 1, the record itself unchanged.
  TWindow1Record w1(0x003D, Cat({U16(0), U16(0), U16(0), U16(300), U16(0x38), U16(2), U16(0), U16(1), U16(600)}));
  TMemoryStream out;
  w1.SaveToStream(out);
  EXPECT_EQ(out.Bytes()[4 + 4], 1);
  EXPECT_EQ(w1.GetU16(4), 0);
  w1.SetActiveSheet(3);
  EXPECT_EQ(w1.GetActiveSheet(), 3);
  EXPECT_EQ(w1.GetFirstSheetVisible(), 0);
  EXPECT_EQ(w1.GetU16(14), 1);

  // DEFCOLWIDTH read as 300 characters: written back as 255, the record itself unchanged.
  TDefColWidthRecord dcw(0x0055, U16(300));
  TMemoryStream dcwOut;
  dcw.SaveToStream(dcwOut);
  EXPECT_EQ(dcwOut.Bytes(), Cat({U16(0x0055), U16(2), U16(255)}));
  EXPECT_EQ(dcw.GetWidth(), 300);

  EXPECT_EQ(TPageHeaderRecord(0x0014, {}).Text(), u"");
  EXPECT_EQ(TPageFooterRecord(0x0015, Str16("&P")).Text(), u"&P");
  EXPECT_EQ(TDimensionsRecord(0x0200, Cat({U32(1), U32(9), U16(0), U16(4), U16(0)})).Dim().LastRow, 9u);
  EXPECT_TRUE(TRefModeRecord(0x000F, U16(0)).GetIsR1C1());
  EXPECT_FALSE(TPrecisionRecord(0x000E, U16(1)).GetPrecisionAsDisplayed());
  // A field past the end of a short body fails instead of reading beyond it.
  EXPECT_THROW(TPaneRecord(0x0041, Bytes(7, 0)).FirstVisibleCol(), EExcelException);
}

TEST(CellRecords, RowColumnAndXFSetUp) {
  const Bytes body = TCellRecord::CreateFromData(10, 4, 2, 21);
  EXPECT_EQ(body, Cat({U16(4), U16(2), U16(21), Bytes(4, 0)}));
  // A ROW record has its reserved word at 8 cleared on creation.
  auto row = MakeRecord(0x0208, Cat({U16(4), U16(0), U16(3), U16(300), U16(0xBEEF), U16(0), U16(0x0100), U16(15)}));
  EXPECT_EQ(row->GetU16(8), 0);
}

}  // namespace
}  // namespace xls
