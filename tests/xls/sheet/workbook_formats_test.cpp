// The format records as the workbook globals collect them, unfolded for the cells of a
// worksheet loaded from the same stream.
#include <gtest/gtest.h>

#include "sheet_test_util.h"
#include "xls/book/record_factory.h"
#include "xls/book/workbook.h"
#include "xls/records/record_stream.h"
#include "xls/sheet/worksheet.h"

namespace xls {
namespace {

using testing_util::Body;
using testing_util::Bytes;

using testing_util::Stream;

// A FONT body with height 200, the given colour and weight, and an 8-bit name whose length must
// fit in one byte.
Bytes Font(std::string_view name, unsigned weight, unsigned colour) {
  return Body().u16(200).u16(0).u16(colour).u16(weight).u16(0).u8(0).u8(0).u8(0).u8(0)
      .u8(unsigned(name.size())).u8(0).text8(name);
}

// An XF body with the font and format indexes first and the fill word last; the 32-bit word
// between them is the same in every XF built here.
Bytes XF(unsigned font, unsigned format, unsigned fill) {
  return Body().u16(font).u16(format).u16(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u16(0).u32(1u << 26).u16(fill);
}

// Globals with five fonts, one custom format, three XF records, an optional two-colour PALETTE and
// one sheet, followed by a worksheet whose two NUMBER cells use XF 1 and XF 2.
Bytes Workbook(bool withPalette) {
  Stream s;
  s.rec(0x0809, Body().u16(0x0600).u16(0x0005).zeros(12));
  // Only the font named Bold gets weight 700 and colour 10, so a bold result shows that XF 1
  // reached that record.
  for (const char* n : {"Arial", "A1", "A2", "A3", "Bold"})
    s.rec(0x0031, Font(n, std::string_view(n) == "Bold" ? 700 : 400, std::string_view(n) == "Bold" ? 10 : 0x7FFF));
  // Custom format 164 with its 10 characters, which XF 1 points to.
  s.rec(0x041E, Body().u16(164).u16(10).u8(0).text8("0#########"));
  s.rec(0x00E0, XF(0, 0, 0));
  s.rec(0x00E0, XF(5, 164, 12 | (9u << 7)));   // font 5 is the fifth FONT record
  // Format 14 has no FORMAT record here. The test expects it to unfold through the settings' short
  // date dd/MM/yyyy into dd/mm/YYYY.
  s.rec(0x00E0, XF(0, 14, 0));
  if (withPalette) {
    Body p;
    p.u16(2).u32(0x00112233).u32(0x00445566);
    s.rec(0x0092, p);
  }
  s.rec(0x0085, Body().u32(0).u16(0).u8(6).u8(0).text8("Sheet1"));
  s.rec(0x000A, {});
  s.rec(0x0809, Body().u16(0x0600).u16(0x0010).zeros(12));
  s.rec(0x0203, Body().u16(0).u16(0).u16(1).f64(612345678));
  s.rec(0x0203, Body().u16(0).u16(1).u16(2).f64(45000));
  s.rec(0x000A, {});
  return s.b;
}

TEST(WorkbookFormats, CellsUnfoldThroughTheGlobalsLists) {
  TWorkbook book;
  TMemoryRecordStream in(Workbook(false), MakeRecord);
  book.LoadFromRecordStream(in);
  auto& g = *book.FGlobals;
  ASSERT_EQ(g.FXF.Count(), 3u);
  TWorkSheet* ws = book.GetWorkSheets(0);
  TFormatSettings dayFirst;
  dayFirst.ShortDateFormat = "dd/MM/yyyy";

  TXlsCellValue v;
  ws->FCells.FCellList.GetValue(0, 0, v);
  // The cell's XF index picks the XF, which resolves its font, format string and fill against the
  // globals' lists and the given settings.
  const TVntFormat phone = g.FXF[std::size_t(v.XF)]->VntFormat(g.FFonts, g.FFormats, dayFirst);
  EXPECT_EQ(phone.Format, "0#########");
  EXPECT_EQ(phone.Font.Name, "Bold");
  EXPECT_TRUE(phone.Font.Style.Has(flsBold));
  EXPECT_EQ(phone.Font.ColorIndex, 3);
  EXPECT_EQ(phone.FillPattern, (TVntFillPattern{2, 5, 2}));

  ws->FCells.FCellList.GetValue(0, 1, v);
  EXPECT_EQ(g.FXF[std::size_t(v.XF)]->VntFormat(g.FFonts, g.FFormats, dayFirst).Format, "dd/mm/YYYY");

  // No PALETTE record: the default colours, and a new colour creates the record.
  EXPECT_EQ(g.GetColorPalette(2), 0x0000FFu);
  EXPECT_EQ(g.FPaletteCache, nullptr);
  // The record count is kept so that the palette record created by the first SetColorPalette shows
  // up as exactly one more.
  const std::size_t kept = g.FMiscRecords.Count();
  g.SetColorPalette(2, 0x00ABCDEF);
  ASSERT_NE(g.FPaletteCache, nullptr);
  EXPECT_EQ(g.FMiscRecords.Count(), kept + 1);
  EXPECT_EQ(g.GetColorPalette(2), 0x00ABCDEFu);
  // After the record is created, entries that were never set keep their default colours.
  EXPECT_EQ(g.GetColorPalette(3), 0x00FF00u);
}

TEST(WorkbookFormats, PaletteRecordReplacesTheDefaults) {
  TWorkbook book;
  TMemoryRecordStream in(Workbook(true), MakeRecord);
  book.LoadFromRecordStream(in);
  auto& g = *book.FGlobals;
  EXPECT_EQ(g.GetColorPalette(0), 0x00112233u);
  EXPECT_EQ(g.GetColorPalette(1), 0x00445566u);
  // The loaded PALETTE holds two colours, so index 2 is expected to throw instead of falling back
  // to a default.
  EXPECT_THROW((void)g.GetColorPalette(2), EExcelException);
}

}  // namespace
}  // namespace xls
