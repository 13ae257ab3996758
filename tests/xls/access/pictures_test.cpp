// Pictures placed by the grid import, through a workbook whose drawings are given by
// the test, and the metafile and bitmap data turned into files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "../sheet/sheet_test_util.h"
#include "base/byte_stream.h"
#include "base/excel_exception.h"
#include "xls/access/grid_import.h"
#include "xls/access/picture_data.h"
#include "xls/access/xls_file.h"
#include "support/compound_builder.h"

namespace {

using xls::testing_util::Body;
using xls::testing_util::Bytes;
using xls::testing_util::Stream;

struct TPic {
  xls::TXlsImgTypes type;
  xls::TClientAnchor anchor;  // 1-based, as the access layer hands it out
  Bytes data;
  bool unreadable = false;
};

// A worksheet of 4 rows by 3 columns (default sizes: 17 x 64 pixels... per the sheet
// defaults) with the test's drawings.
class TPictureBook : public xls::TXLSFile {
 public:
  explicit TPictureBook(std::vector<TPic> pics) : xls::TXLSFile(&xls::TFormatSettings::English()), pics_(std::move(pics)) {
    Stream sheet;
    sheet.bof(0x10).number(3, 2, 1).eof();
    Stream globals;
    globals.bof(0x05).eof();
    Bytes all = globals.b;
    all.insert(all.end(), sheet.b.begin(), sheet.b.end());
    xls::TMemoryStream in(xls::BuildCompoundFile({{"Workbook", all}}));
    Connect();
    LoadFromStream(in);
    SetActiveSheet(1);
  }
  int GetPicturesCount(int Row) override { return Row <= 0 ? int(pics_.size()) : 0; }
  void GetPicture(int, int aPos, xls::TStream* Pic, xls::TXlsImgTypes& PicType, xls::TClientAnchor& Anchor) override {
    const TPic& p = pics_.at(std::size_t(aPos));
    if (p.unreadable) xls::Fail("Error reading record");
    if (Pic) Pic->Write(p.data.data(), p.data.size());
    PicType = p.type;
    Anchor = p.anchor;
  }

 private:
  std::vector<TPic> pics_;
};

xls::TClientAnchor Anchor(int col1, int row1, int col2, int row2, int dx1 = 0, int dy1 = 0, int dx2 = 0, int dy2 = 0) {
  xls::TClientAnchor a;
  a.Col1 = std::uint16_t(col1), a.Row1 = std::uint16_t(row1), a.Col2 = std::uint16_t(col2), a.Row2 = std::uint16_t(row2);
  a.Dx1 = std::uint16_t(dx1), a.Dy1 = std::uint16_t(dy1), a.Dx2 = std::uint16_t(dx2), a.Dy2 = std::uint16_t(dy2);
  return a;
}

const Bytes kPng = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 1, 2, 3};

Bytes MetafileRecord(const Bytes& meta, bool compress, std::uint32_t declaredExtra = 0, std::int64_t sizeDelta = 0) {
  Bytes body = meta;
  if (compress) {
    uLongf n = compressBound(uLong(meta.size()));
    body.resize(n);
    compress2(body.data(), &n, meta.data(), uLong(meta.size()), 9);
    body.resize(n);
  }
  Body r;
  r.u32(std::uint32_t(meta.size()) + declaredExtra).u32(0).u32(0).u32(200).u32(100).u32(0).u32(0);
  r.u32(std::uint32_t(std::int64_t(body.size()) + sizeDelta)).u8(compress ? 0 : 0xFE).u8(0xFE);
  r.b.insert(r.b.end(), body.begin(), body.end());
  return r.b;
}

grid::TSheetGrid ImportPictures(std::vector<TPic> pics, bool autoResize = true) {
  TPictureBook book(std::move(pics));
  grid::TSheetGrid g;
  g.SetColCount(1);
  g.SetRowCount(1);
  xls::TXlsGridImport import;
  import.AutoResizeGrid = autoResize;
  if (!autoResize) {
    g.SetColCount(4);
    g.SetRowCount(5);
  }
  import.ImportSheet(book, g);
  return g;
}

TEST(GridPictures, PlacedAtTheirCellWithSizeAndMerge) {
  // Columns of 2930 units (80.1 px), rows of 255 twips (17 px); B2 to C3 with offsets.
  grid::TSheetGrid g = ImportPictures({{xls::xli_Png, Anchor(2, 2, 3, 3, 256, 0, 512, 128), kPng}});
  const grid::TGridPicture* p = g.Picture(2, 2);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Type, "png");
  EXPECT_EQ(p->Data, kPng);
  // width = 80.1 - 80.1/4 + 80.1/2 -> 100; height = 17 + 17 * 128/255 -> 26
  EXPECT_EQ(p->Width, 100);
  EXPECT_EQ(p->Height, 26);
  EXPECT_EQ(g.MergedBounds(3, 3), (grid::TMergedCell{2, 2, 2, 2}));
}

struct PlacementCase {
  const char* name;
  xls::TClientAnchor anchor;
  bool autoResize;
  int col, row;       // expected cell of the picture, -1 when it is skipped
  int spanx, spany;
  int cols, rows;     // grid size afterwards
};

class PicturePlacement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PicturePlacement, ClampsClipsAndSkips) {
  const PlacementCase& c = GetParam();
  grid::TSheetGrid g = ImportPictures({{xls::xli_Png, c.anchor, kPng}}, c.autoResize);
  const auto pics = g.Pictures();
  if (c.col < 0) {
    EXPECT_TRUE(pics.empty());
  } else {
    ASSERT_EQ(pics.size(), 1u);
    EXPECT_EQ(pics[0].Col, c.col);
    EXPECT_EQ(pics[0].Row, c.row);
    EXPECT_EQ(g.MergedBounds(c.col, c.row), (grid::TMergedCell{c.col, c.row, c.spanx, c.spany}));
    EXPECT_LE(pics[0].Picture->Width, xls::kMaxPictureSide);
    EXPECT_LE(pics[0].Picture->Height, xls::kMaxPictureSide);
  }
  EXPECT_EQ(g.ColCount(), c.cols);
  EXPECT_EQ(g.RowCount(), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PicturePlacement,
    ::testing::Values(
        // Past the middle of its first cell: placed in the next one.
        PlacementCase{"NextCellWhenPastMiddle", Anchor(1, 1, 3, 3, 600, 200), true, 2, 2, 2, 2, 4, 5},
        // Within one cell past its middle: the span stays 1 and the cell is its own.
        PlacementCase{"SpanAtLeastOne", Anchor(2, 2, 2, 2, 700, 200), true, 2, 2, 1, 1, 4, 5},
        // Anchored at column 65535: kept within 256 columns and 65,536
        // rows; the grid grows only to hold the end cell.
        PlacementCase{"FarAwayClamped", Anchor(65535, 65535, 65535, 65535), true, 256, 65535, 1, 1, 257, 65536},
        PlacementCase{"EndBeyondSheetClamped", Anchor(2, 2, 9000, 3), true, 2, 2, 255, 2, 257, 5},
        // Without resizing, a picture ending one column past the grid is skipped...
        PlacementCase{"EndOnePastGridSkipped", Anchor(1, 1, 4, 2), false, -1, -1, 0, 0, 4, 5},
        // ...and one ending in the last column is placed.
        PlacementCase{"EndInLastColumnPlaced", Anchor(1, 1, 3, 2), false, 1, 1, 3, 2, 4, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GridPictures, BadPictureSkippedAndTheNextImported) {
  const Bytes wmf = {1, 0, 9, 0, 0, 3, 0x10, 0, 0, 0};
  grid::TSheetGrid g = ImportPictures({
      {xls::xli_Png, Anchor(1, 1, 2, 2), {}, true},                                   // unreadable
      {xls::xli_Unknown, Anchor(2, 1, 3, 2), kPng},                                     // "Not handled"
      {xls::xli_Wmf, Anchor(1, 3, 2, 4), MetafileRecord(wmf, true, 0, 1000)},          // size > bytes present
      {xls::xli_Emf, Anchor(2, 3, 3, 4), MetafileRecord(wmf, true, 0)},                 // fine
      {xls::xli_Wmf, Anchor(3, 3, 3, 3), MetafileRecord(wmf, false)},                   // stored, fine
  });
  EXPECT_EQ(g.Picture(1, 1), nullptr);
  EXPECT_EQ(g.Picture(2, 1), nullptr);
  EXPECT_EQ(g.Picture(1, 3), nullptr);
  // A skipped picture's merge is undone.
  EXPECT_EQ(g.MergedBounds(2, 2), (grid::TMergedCell{2, 2, 1, 1}));
  EXPECT_EQ(g.MergedBounds(2, 4), (grid::TMergedCell{2, 3, 2, 2}));
  ASSERT_NE(g.Picture(2, 3), nullptr);
  EXPECT_EQ(g.Picture(2, 3)->Type, "emf");
  EXPECT_EQ(g.Picture(2, 3)->Data, wmf);
  ASSERT_NE(g.Picture(3, 3), nullptr);
  EXPECT_EQ(g.Picture(3, 3)->Data.size(), 22 + wmf.size());
}

TEST(PictureData, WmfGetsAPlaceableHeader) {
  const Bytes wmf = {1, 0, 9, 0, 0, 3};
  const std::vector<std::uint8_t> out = xls::MetafileFromRecord(MetafileRecord(wmf, false), true);
  ASSERT_EQ(out.size(), 22 + wmf.size());
  const auto word = [&](std::size_t i) { return std::uint16_t(out[2 * i] | out[2 * i + 1] << 8); };
  EXPECT_EQ(word(0), 0xCDD7);
  EXPECT_EQ(word(1), 0x9AC6);
  EXPECT_EQ(word(5), 200);  // right
  EXPECT_EQ(word(6), 100);  // bottom
  EXPECT_EQ(word(7), 96);
  std::uint16_t sum = 0;
  for (std::size_t i = 0; i < 10; ++i) sum ^= word(i);
  EXPECT_EQ(word(10), sum);
  EXPECT_EQ(Bytes(out.begin() + 22, out.end()), wmf);
}

TEST(PictureData, InvalidMetafileRecords) {
  Bytes big(5000, 'x');
  const std::vector<Bytes> bad = {
      Bytes(20, 0),                                // cut short
      MetafileRecord(big, true, 0, 1),             // compressed size past the data
      MetafileRecord(big, true, std::uint32_t(-4999)),  // declares 1 byte: inflates past it
      [] {                                          // not a zlib stream
        Bytes r = MetafileRecord(Bytes(10, 'x'), false);
        r[32] = 0;
        return r;
      }(),
  };
  for (const Bytes& b : bad)
    EXPECT_THROW(
        {
          try {
            xls::MetafileFromRecord(b, false);
          } catch (const xls::EExcelException& e) {
            EXPECT_STREQ(e.what(), "Wmf file is invalid");
            throw;
          }
        },
        xls::EExcelException);
  EXPECT_EQ(xls::MetafileFromRecord(MetafileRecord(big, true), false), big);
}

TEST(PictureData, DibGetsAFileHeader) {
  // 1 x 1 pixel, 24 bits: header 40 bytes, no palette, then 4 bytes of pixel row.
  Bytes dib = Body().u32(40).u32(1).u32(1).u16(1).u16(24).u32(0).u32(4).u32(0).u32(0).u32(0).u32(0).u32(0x00FF0000).b;
  const std::vector<std::uint8_t> bmp = xls::BitmapFileFromDib(dib);
  ASSERT_EQ(bmp.size(), dib.size() + 14);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[10], 54);  // pixels start after the two headers
  EXPECT_THROW(xls::BitmapFileFromDib(Bytes(8, 0)), xls::EExcelException);
}

}  // namespace
