/*
 * Checks how TWorkSheet loads a sheet substream built with Stream and how it writes the sheet
 * back. The areas covered are cell records into FCells, ROW and COLINFO settings, formulas with
 * their cached results and shared tokens, merged ranges and sheet-level records. Loaded follows
 * the workbook loader's order: it reads the first header, loads that record as the BOF and hands
 * both to LoadFromStream with an SST that can be filled beforehand. TChunkedRecordStream hands out
 * bytes in place only within one chunk, so loading the same stream with different chunk sizes
 * exercises both the in-place and the copied reading paths. Chart sheets and unsupported sheets
 * load through their own classes with the same call order.
 */
#include "xls/sheet/worksheet.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/downcast.h"
#include "sheet_test_util.h"
#include "xls/book/record_factory.h"
#include "xls/sheet/cell_records.h"
#include "xls/sheet/sst.h"

namespace xls {
namespace {

using testing_util::Body;
using testing_util::Bytes;

using testing_util::Stream;

// The eight cached-result bytes of a FORMULA record, with the type in byte 0 and the value in byte
// 2; FormulaCachedResults pairs each type with what it reads as.
Bytes Cached(unsigned type, unsigned value) { return Body().u8(type).u8(0).u8(value).u8(0).u16(0).u16(0xFFFF); }

// Loads a worksheet as the workbook loader does: the BOF first, then the rest.
struct Loaded {
  TSST sst;
  TWorkSheet sheet{nullptr};
  explicit Loaded(const Stream& s, std::function<void(TSST&)> fill = {}) {
    // The SST is filled before loading so that LABELSST records find their strings; an index past
    // the table fails the load, as DamagedSubstreamsFail shows.
    if (fill) fill(sst);
    TMemoryRecordStream in(s.b, MakeRecord);
    TRecordHeader h;
    ReadRecordHeader(in, h);
    // The first record is loaded as the BOF and passed in with its header; LoadFromStream reads
    // the rest of the substream.
    sheet.LoadFromStream(in, h, TakeAs<TBOFRecord>(LoadRecord(in, h)), sst);
  }
  // A cell without a record comes back empty with XF -1, as the tables below expect.
  TXlsCellValue At(int r, int c) const {
    TXlsCellValue v;
    sheet.FCells.FCellList.GetValue(r, c, v);
    return v;
  }
};

// Returns the EExcelException text, or "no failure" when the stream loads.
std::string LoadFailure(const Stream& s) {
  try {
    Loaded l(s);
  } catch (const EExcelException& e) {
    return e.what();
  }
  return "no failure";
}

TEST(Worksheet, CellRecordsYieldTheirValues) {
  Stream s;
  // In RK values, bit 0 means divide by 100 and bit 1 means an integer in the upper 30 bits. 0x643
  // gives 400 / 100 = 4.0, 0x6 gives 6 >> 2 = 1, 0xFFFFFFFE gives -1, and 0x3FF00001 gives the
  // double whose high half is 0x3FF00000, 1.0, divided by 100 to make 0.01.
  s.bof()
      .number(0, 0, 2.5, 21)
      .rec(0x027E, Body().u16(0).u16(1).u16(22).u32(0x00000643))        // RK 4.0
      .rec(0x0205, Body().u16(0).u16(2).u16(23).u8(1).u8(0))             // TRUE
      .rec(0x0205, Body().u16(0).u16(3).u16(23).u8(0x2A).u8(1))          // #N/A
      .rec(0x0205, Body().u16(0).u16(4).u16(23).u8(0x99).u8(1))          // unknown error
      .blank(0, 5, 24)
      .rec(0x0204, Body().u16(0).u16(6).u16(25).u16(3).u8(0).text8("abc"))
      .rec(0x00FD, Body().u16(0).u16(7).u16(26).u32(0))
      // MULRK row 3, columns 1-3, each with its own XF; last column at the end
      .rec(0x00BD, Body().u16(3).u16(1).u16(30).u32(0x00000006).u16(31).u32(0xFFFFFFFE).u16(32)
                       .u32(0x3FF00001).u16(3))
      // MULBLANK row 4, columns 2-3
      .rec(0x00BE, Body().u16(4).u16(2).u16(40).u16(41).u16(3))
      .eof();
  Loaded l(s, [](TSST& sst) { sst.AddString(u"shared"); });

  struct Expect {
    int r, c;
    TCellVariant v;
    int xf;
  };
  // An unknown error byte, 0x99, is expected to read as #NULL!, and the LABELSST reads string 0
  // from the SST. Cells next to the MULRK and on a row past the last one read as empty with XF -1.
  const Expect table[] = {
      {0, 0, 2.5, 21},           {0, 1, 4.0, 22},
      {0, 2, true, 23},          {0, 3, std::string("#N/A"), 23},
      {0, 4, std::string("#NULL!"), 23},
      {0, 5, std::monostate{}, 24},
      {0, 6, std::string("abc"), 25}, {0, 7, std::string("shared"), 26},
      {3, 1, 1.0, 30},           {3, 2, -1.0, 31},          {3, 3, 0.01, 32},
      {4, 2, std::monostate{}, 40}, {4, 3, std::monostate{}, 41},
      {3, 0, std::monostate{}, -1}, {3, 4, std::monostate{}, -1},  // around the MULRK
      {99, 0, std::monostate{}, -1},                                // past every row
  };
  for (const auto& e : table) {
    const TXlsCellValue v = l.At(e.r, e.c);
    EXPECT_EQ(v.Value, e.v) << e.r << "," << e.c;
    EXPECT_EQ(v.XF, e.xf) << e.r << "," << e.c;
    EXPECT_FALSE(v.IsFormula);
  }
  // Row 3 holds exactly the three MULRK cells, with nothing for the columns around them.
  EXPECT_EQ(l.sheet.FCells.FCellList[3].Count(), 3u);
}

// A stream that holds its bytes in pieces of Chunk bytes, as the workbook stream reads
// ahead: a record crossing from one piece into the next is read, not looked at in place.
class TChunkedRecordStream final : public TRecordStream {
 public:
  TChunkedRecordStream(Bytes bytes, std::size_t chunk) : TRecordStream(MakeRecord), data_(std::move(bytes)), chunk_(chunk) {}
  void ReadMem(void* Dest, std::size_t Count) override {
    // Reading past the end fails with the number of missing bytes.
    if (Count > data_.size() - pos_) Fail(kErrEndOfStream, {Count - (data_.size() - pos_)});
    if (Count > 0) std::memcpy(Dest, data_.data() + pos_, Count);
    pos_ += Count;
  }
  // True once no more than Count bytes remain.
  bool NextEof(int Count) const override { return static_cast<std::int64_t>(data_.size() - pos_) <= Count; }
  std::int64_t Position() const override { return static_cast<std::int64_t>(pos_); }
  const std::uint8_t* Take(std::size_t Count) override {
    // Bytes are handed out in place only when the first and last byte fall in the same chunk. With
    // a chunk of 7, position 5 and Count 4, the chunks are 5 / 7 = 0 and 8 / 7 = 1, so nullptr
    // tells the caller to copy instead.
    if (Count > data_.size() - pos_ || pos_ / chunk_ != (pos_ + Count - 1) / chunk_) return nullptr;
    pos_ += Count;
    return data_.data() + pos_ - Count;
  }

 private:
  Bytes data_;
  std::size_t chunk_, pos_ = 0;
};

// Plain cells read in place or through a copy, wherever the pieces end, and cells that
// are the stream's last bytes: the same cells.
TEST(Worksheet, CellsReadInPlaceOrCopiedAlike) {
  Stream body;
  body.number(0, 0, 2.5, 21)
      .rec(0x027E, Body().u16(0).u16(1).u16(22).u32(0x00000643))
      .rec(0x0205, Body().u16(0).u16(2).u16(23).u8(0x2A).u8(1))
      .rec(0x00FD, Body().u16(0).u16(3).u16(26).u32(0))
      .rec(0x00BD, Body().u16(3).u16(1).u16(30).u32(0x00000006).u16(31).u32(0xFFFFFFFE).u16(3))
      .number(5, 2, 7)
      .rec(0x003C, Body().u8(9))  // a CONTINUE: the NUMBER before it keeps its record
      .blank(6, 0, 40);
  // Lists each non-empty cell as row, column, XF and variant index, with the value for doubles and
  // strings, so two loads can be compared as strings.
  const auto cells = [](const TWorkSheet& ws) {
    std::string out;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 5; ++c) {
        TXlsCellValue v;
        ws.FCells.FCellList.GetValue(r, c, v);
        if (v.XF < 0) continue;
        out += std::to_string(r) + "," + std::to_string(c) + "=" + std::to_string(v.XF) + ":" +
               std::to_string(v.Value.index()) + " ";
        if (const auto* d = std::get_if<double>(&v.Value)) out += std::to_string(*d) + " ";
        if (const auto* t = std::get_if<std::string>(&v.Value)) out += *t + " ";
      }
    return out;
  };
  // Without the EOF, the last cell's bytes are the last bytes of the stream.
  for (const bool withEof : {true, false}) {
    Stream s;
    s.bof();
    s.b.insert(s.b.end(), body.b.begin(), body.b.end());
    if (withEof) s.eof();
    const Loaded whole(s, [](TSST& sst) { sst.AddString(u"shared"); });
    const std::string expected = cells(whole.sheet);
    // Variant index 1 is the double and 2 the string. So the NUMBER before the CONTINUE reads 7
    // with the default XF 15, and the LABELSST at column 3 reads the shared string.
    EXPECT_NE(expected.find("5,2=15:1 7."), std::string::npos) << expected;
    EXPECT_NE(expected.find("0,3=26:2 shared"), std::string::npos) << expected;
    // Every chunk size from 1 to 40 moves the piece boundaries to different places inside the
    // records.
    for (std::size_t chunk = 1; chunk <= 40; ++chunk) {
      TSST sst;
      sst.AddString(u"shared");
      TWorkSheet ws(nullptr);
      TChunkedRecordStream in(s.b, chunk);
      TRecordHeader h;
      ReadRecordHeader(in, h);
      ws.LoadFromStream(in, h, TakeAs<TBOFRecord>(LoadRecord(in, h)), sst);
      EXPECT_EQ(cells(ws), expected) << "pieces of " << chunk << (withEof ? "" : ", no EOF");
    }
  }
}

// ROW records kept as their bytes (16 bytes, standing alone) or as objects (continued, or
// longer): the same fields, the first of two records for one row, and the same bytes
// written back, bytes 8 and 9 cleared either way.
TEST(Worksheet, RowsKeptAsBytesOrRecordsAlike) {
  // Row 2, height 500, 0xBEEF in bytes 8-9, hidden options and format 0x21, sixteen bytes that
  // stand alone.
  const Bytes reserved = Body().u16(2).u16(0).u16(1).u16(500).u16(0xBEEF).u16(0).u8(0x80 | 0x22).u8(1).u16(0x21);
  Stream s;
  s.bof()
      .row(0, 600, 0x80 | 0x03, 0x1016)
      .rec(0x0208, reserved)                                                   // row 2, bytes 8-9 set
      .row(2, 900)                                                             // row 2 again: dropped
      .row(3, 700, 0x20).rec(0x003C, Body().u8(1))                             // continued
      .rec(0x0208, Body().u16(4).u16(0).u16(1).u16(800).zeros(8).u8(7))  // 17 bytes
      .number(0, 0, 1)
      .eof();
  // A chunk of 4096 keeps the whole stream in one piece, while 7 splits the ROW records, so both
  // ways of keeping rows must give the same results.
  for (const std::size_t chunk : {std::size_t{4096}, std::size_t{7}}) {
    TSST sst;
    TWorkSheet ws(nullptr);
    TChunkedRecordStream in(s.b, chunk);
    TRecordHeader h;
    ReadRecordHeader(in, h);
    ws.LoadFromStream(in, h, TakeAs<TBOFRecord>(LoadRecord(in, h)), sst);
    EXPECT_EQ(ws.GetRowHeight(0), 600);
    // Row 0's XF word 0x1016 yields format 0x016; only the low twelve bits count.
    EXPECT_EQ(ws.GetRowFormat(0), 0x016);
    EXPECT_EQ(ws.GetRowOutlineLevel(0), 3);
    EXPECT_EQ(ws.GetRowHeight(2), 500);
    EXPECT_EQ(ws.GetRowFormat(2), 0x21);
    EXPECT_TRUE(ws.GetRowHidden(2));
    EXPECT_EQ(ws.GetRowHeight(3), 700);
    EXPECT_TRUE(ws.GetRowHidden(3));
    EXPECT_EQ(ws.GetRowHeight(4), 800);
    EXPECT_FALSE(ws.FCells.FRowList.HasRow(1));
    const TRowRecord& row2 = *ws.FCells.FRowList[2];
    // The 0xBEEF written at bytes 8-9 reads back as 0, while the height at byte 6 is untouched.
    EXPECT_EQ(row2.GetU16(8), 0);
    EXPECT_EQ(row2.GetU16(6), 500);
    // The continued row keeps both records: 4 header bytes and 16 body bytes for the ROW, then 4
    // and 1 for the CONTINUE.
    EXPECT_EQ(ws.FCells.FRowList[3]->TotalSize(), 4 + 16 + 4 + 1);
    // The 17-byte ROW record keeps all its body bytes.
    EXPECT_EQ(ws.FCells.FRowList[4]->Data.size(), 17u);
    // Asked for once, the record is what the row's fields are read from.
    EXPECT_EQ(ws.GetRowHeight(2), 500);
  }
}

TEST(Worksheet, SavingWritesEveryCellRecordAsRead) {
  // Cells kept in place are written as the records they came from; a MULRK comes back
  // as single RK records; cells that keep their record (a LABEL, a NUMBER with a byte
  // too many, a NUMBER continued) come back byte for byte. Row 1 gets a standard ROW.
  const Bytes cells = Stream()
                          .number(0, 0, 2.5, 21)
                          .rec(0x027E, Body().u16(0).u16(1).u16(22).u32(0x643))
                          .rec(0x0205, Body().u16(0).u16(2).u16(23).u8(0x2A).u8(1))
                          .blank(0, 3, 24)
                          .rec(0x00FD, Body().u16(0).u16(4).u16(26).u32(0))
                          .rec(0x0204, Body().u16(0).u16(5).u16(25).u16(3).u8(0).text8("abc"))
                          .rec(0x0203, Body().u16(0).u16(6).u16(15).f64(1).u8(7))
                          .number(0, 7, 3)
                          .rec(0x003C, Body().u8(9))
                          .b;
  Stream in;
  // Only row 0 gets a ROW record, so the MULRK's row 1 has cells but no row.
  in.bof().row(0);
  in.b.insert(in.b.end(), cells.begin(), cells.end());
  in.rec(0x00BD, Body().u16(1).u16(0).u16(30).u32(0x6).u16(31).u32(0xA).u16(1)).eof();
  Loaded l(in, [](TSST& sst) { sst.AddString(u"shared"); });
  EXPECT_EQ(l.At(0, 7).Value, TCellVariant(3.0));
  // The continued NUMBER keeps a record object, while the plain NUMBER at column 0 is held without
  // one.
  ASSERT_NE(l.sheet.FCells.FCellList.FindRecord(0, 7), nullptr);
  EXPECT_EQ(l.sheet.FCells.FCellList.FindRecord(0, 0), nullptr);

  Stream expected;
  // The ROW added for row 1 has height 255, 1 at byte 13 and format 15, the same standard row that
  // FixRowsAddsStandardRowsOnlyWhenTheRowListIsShorter checks.
  expected.bof().row(0).rec(0x0208, Body().u16(1).u16(0).u16(0).u16(255).u16(0).u16(0).u8(0).u8(1).u16(15));
  expected.b.insert(expected.b.end(), cells.begin(), cells.end());
  // The MULRK comes back as one RK record per column, each with its own XF.
  expected.rec(0x027E, Body().u16(1).u16(0).u16(30).u32(0x6))
      .rec(0x027E, Body().u16(1).u16(1).u16(31).u32(0xA))
      .eof();
  TMemoryStream out;
  l.sheet.SaveToStream(out);
  EXPECT_EQ(out.Bytes(), expected.b);
  // TotalSize must predict exactly the byte count SaveToStream writes.
  EXPECT_EQ(l.sheet.TotalSize(), static_cast<std::int64_t>(expected.b.size()));
}

TEST(Worksheet, TextCellsHandOutTheirRuns) {
  Stream s;
  s.bof()
      .rec(0x00FD, Body().u16(0).u16(0).u16(15).u32(0))
      .rec(0x00D6, Body().u16(0).u16(1).u16(15).u16(2).u8(0).text8("ab").u16(1).u16(1).u16(5))
      .number(0, 2, 7)
      .eof();
  // Runs attached to the SST string, which the LABELSST at column 0 should hand out.
  const TRTFRunList runs{{0, 0}, {3, 6}};
  Loaded l(s, [&](TSST& sst) { sst.AddString(u"bold part", &runs); });
  TXlsCellValue v;
  // got starts with a run that no cell has, so each call must replace it.
  TRTFRunList got{{9, 9}};
  l.sheet.FCells.FCellList.GetValueX2(0, 0, &got, v);
  EXPECT_EQ(v.Value, TCellVariant(std::string("bold part")));
  EXPECT_EQ(got, runs);
  l.sheet.FCells.FCellList.GetValueX2(0, 1, &got, v);
  EXPECT_EQ(v.Value, TCellVariant(std::string("ab")));
  // The RSTRING takes its single run (1, 5) from the bytes after its own text.
  EXPECT_EQ(got, (TRTFRunList{{1, 5}}));
  l.sheet.FCells.FCellList.GetValueX2(0, 2, &got, v);  // a number clears the runs
  EXPECT_TRUE(got.empty());
}

TEST(Worksheet, FormulaCachedResults) {
  Stream s;
  s.bof()
      .formula(0, 0, Body().f64(42.5))
      .formula(1, 0, Cached(0, 0)).string("text result")
      .formula(2, 0, Cached(0, 0))                      // string result, STRING missing
      .formula(3, 0, Cached(3, 0))                      // empty string result
      .formula(4, 0, Cached(1, 1))
      .formula(5, 0, Cached(1, 0))
      .formula(6, 0, Cached(2, 0x07))
      .formula(7, 0, Cached(2, 0x55))                   // unknown error code
      .formula(8, 0, Cached(9, 0))                      // unknown result type
      .eof();
  Loaded l(s);
  // Type 0 reads the following STRING, or an empty string if none follows; type 3 reads as empty;
  // type 1 gives a boolean from byte 2; type 2 gives error 0x07 as #DIV/0!. An unknown error code
  // or an unknown type reads as empty.
  const TCellVariant expected[] = {42.5,
                                   std::string("text result"),
                                   std::string(),
                                   std::monostate{},
                                   true,
                                   false,
                                   std::string("#DIV/0!"),
                                   std::monostate{},
                                   std::monostate{}};
  for (int r = 0; r < 9; ++r) {
    const TXlsCellValue v = l.At(r, 0);
    EXPECT_EQ(v.Value, expected[r]) << "row " << r;
    EXPECT_TRUE(v.IsFormula);
  }
  // Loading asks for a recalculation on the next open.
  auto* f = dynamic_cast<TFormulaRecord*>(l.sheet.FCells.FCellList.FindRecord(0, 0));
  ASSERT_NE(f, nullptr);
  // Every FORMULA here was written with zero option flags, so the bit must have been set by the
  // load.
  EXPECT_EQ(f->OptionFlags() & 0x0002, 0x0002);
}

TEST(Worksheet, SharedFormulaTokensAreRebasedPerCell) {
  // B2 holds =A1*2 written as a shared formula over B2:B3 (row offset -1, column -1).
  const Bytes exp = Body().u8(0x01).u16(1).u16(1);         // ptgExp to the block's first cell
  // A RefN at row offset -1 and column offset -1, then the integer 2 and the operator byte.
  const Bytes shrTokens = Body().u8(0x2C).u16(0xFFFF).u16(0xC0FF).u8(0x1E).u16(2).u8(0x05);
  Body shr;
  // The SHRFMLA covers rows 1 to 2 of column 1, the block B2:B3, and its token size is counted
  // from shrTokens.
  shr.u16(1).u16(2).u8(1).u8(1).u8(0).u8(2).u16(unsigned(shrTokens.size()));
  shr.b.insert(shr.b.end(), shrTokens.begin(), shrTokens.end());
  Stream s;
  s.bof()
      .formula(1, 1, Body().f64(2), exp)
      .rec(0x04BC, shr)
      .formula(2, 1, Body().f64(4), exp)
      .formula(5, 5, Body().f64(0), Body().u8(0x01).u16(9).u16(9))  // array member: no SHRFMLA
      .eof();
  Loaded l(s);
  auto tokens = [&](int r, int c) {
    return dynamic_cast<TFormulaRecord*>(l.sheet.FCells.FCellList.FindRecord(r, c))->Tokens();
  };
  // For B2, row 1 - 1 = 0, and the column word 0xC0FF + 1 = 0xC100 has low byte 0, column A. For
  // B3, row 2 - 1 = 1 gives A2.
  EXPECT_EQ(tokens(1, 1), Bytes(Body().u8(0x24).u16(0).u16(0xC100).u8(0x1E).u16(2).u8(0x05)));  // A1
  EXPECT_EQ(tokens(2, 1), Bytes(Body().u8(0x24).u16(1).u16(0xC100).u8(0x1E).u16(2).u8(0x05)));  // A2
  // The array member points at 9, 9, where no SHRFMLA block starts, so its tokens stay as written.
  EXPECT_EQ(tokens(5, 5), Bytes(Body().u8(0x01).u16(9).u16(9)));
  EXPECT_EQ(l.At(2, 1).Value, TCellVariant(4.0));

  // Shared tokens the walk cannot rebase (an unknown token, a token cut short) leave
  // the formula unexpanded; the sheet loads and the cell keeps its cached value.
  for (const Bytes& bad : {Bytes(Body().u8(0x18).zeros(6)), Bytes(Body().u8(0x1E).u16(1).u8(0x24).u16(0))}) {
    Body shrBad;
    shrBad.u16(1).u16(2).u8(1).u8(1).u8(0).u8(2).u16(unsigned(bad.size()));
    shrBad.b.insert(shrBad.b.end(), bad.begin(), bad.end());
    Stream t;
    t.bof().formula(1, 1, Body().f64(2), exp).rec(0x04BC, shrBad).formula(2, 1, Body().f64(4), exp).eof();
    Loaded u(t);
    EXPECT_EQ(dynamic_cast<TFormulaRecord*>(u.sheet.FCells.FCellList.FindRecord(1, 1))->Tokens(), exp);
    EXPECT_EQ(dynamic_cast<TFormulaRecord*>(u.sheet.FCells.FCellList.FindRecord(2, 1))->Tokens(), exp);
    EXPECT_EQ(u.At(2, 1).Value, TCellVariant(4.0));
  }
}

TEST(Worksheet, DamagedSubstreamsFail) {
  // Every stream must fail with exactly this text. Records too short for their fixed fields name
  // their own id in lowercase hex; the rest fail with one of the generic load messages.
  const std::pair<Stream, const char*> table[] = {
      {Stream().bof().string("x").eof(), "Error reading Excel records. File invalid"},
      {Stream().bof().rec(0x04BC, Body().zeros(10)).eof(), "Error reading Excel records. File invalid"},
      {Stream().bof().rec(0x0221, Body().zeros(14)).eof(), "Error reading Excel records. File invalid"},
      {Stream().bof().bof().eof(), "Error reading Excel records. File invalid"},
      // A substream is a chart right after an OBJ record, a dropped record in between
      // counting as one before it.
      {Stream().bof().rec(0x005D, Body().zeros(4)).bof(0x10).eof().eof(), "Error reading Excel records. File invalid"},
      {Stream().bof().rec(0x005D, Body().zeros(4)).rec(0x00D7, Body().zeros(4)).bof(0x20).eof().eof(),
       "Error reading Excel records. File invalid"},
      {Stream().bof().rec(0x0203, Body().u16(0).u16(0).u16(0).zeros(7)).eof(), "Record with ID 0x203 is invalid"},
      {Stream().bof().rec(0x0203, Body().u16(0)).eof(), "Record with ID 0x203 is invalid"},
      {Stream().bof().rec(0x027E, Body().zeros(9)).eof(), "Record with ID 0x27e is invalid"},
      {Stream().bof().rec(0x0205, Body().zeros(7)).eof(), "Record with ID 0x205 is invalid"},
      {Stream().bof().rec(0x0201, Body().zeros(5)).eof(), "Record with ID 0x201 is invalid"},
      {Stream().bof().rec(0x0006, Body().zeros(21)).eof(), "Record with ID 0x6 is invalid"},
      {Stream().bof().rec(0x00BD, Body().zeros(3)).eof(), "Record with ID 0xbd is invalid"},
      {Stream().bof().rec(0x0208, Body().zeros(3)).eof(), "Record with ID 0x208 is invalid"},
      {Stream().bof().rec(0x0208, Body().zeros(15)).eof(), "Record with ID 0x208 is invalid"},
      {Stream().bof().rec(0x007D, Body().zeros(9)).eof(), "Record with ID 0x7d is invalid"},
      {Stream().bof().rec(0x00E5, Body().u16(2).zeros(8)).eof(), "Error reading record"},
      {Stream().bof().rec(0x00FD, Body().u16(0).u16(0).u16(0).u32(5)).eof(),
       "Error reading Excel records. File invalid"},  // string index past the table
      // A formula past the last column is dropped; what follows it has no formula.
      {Stream().bof().formula(0, 256, Cached(0, 0)).string("x").eof(), "Error reading Excel records. File invalid"},
      {Stream().bof().formula(0, 0, Cached(0, 0)).formula(1, 300, Cached(0, 0)).string("x").eof(),
       "Error reading Excel records. File invalid"},
  };
  // LoadFailure returns "no failure" for a stream that loads, which no entry here expects.
  for (const auto& [stream, message] : table) EXPECT_EQ(LoadFailure(stream), message);
}

TEST(Worksheet, RecordsWithEntriesCutShortKeepOnlyWholeEntries) {
  // A MULRK whose size is not 6 + 6n and a MULBLANK missing its last-column field:
  // only entries lying wholly inside the record become cells.
  Stream s;
  s.bof()
      .rec(0x00BD, Body().u16(0).u16(0).u16(1).u32(0x6).u16(2).u32(0xA).u8(0))
      .rec(0x00BE, Body().u16(1).u16(0).u16(7).u16(8))
      .eof();
  Loaded l(s);
  // The MULRK body is 4 + 12 + 1 = 17 bytes, two whole entries and a stray byte, so row 0 gets two
  // cells; the MULBLANK is expected to give row 1 a single cell.
  EXPECT_EQ(l.sheet.FCells.FCellList[0].Count(), 2u);
  EXPECT_EQ(l.sheet.FCells.FCellList[1].Count(), 1u);
  // 0xA has the integer bit set, so it reads as 10 >> 2 = 2.
  EXPECT_EQ(l.At(0, 1).Value, TCellVariant(2.0));
}

TEST(Worksheet, FixRowsAddsStandardRowsOnlyWhenTheRowListIsShorter) {
  struct Case {
    std::vector<int> rows, cells;
    std::size_t rowCount;
    std::vector<int> standardRows, rowsWithout;
  };
  // Count is one past the highest row seen. Rows 0-9 with a cell on row 12 give 13 and a standard
  // row 12, while rows 10 and 11 stay absent. A row list already reaching 20 or 15 adds nothing
  // for cells on lower rows, and an empty sheet gives 0.
  const Case table[] = {
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 12}, 13, {12}, {10, 11}},
      {{20}, {0, 5}, 21, {}, {0, 5}},
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 15}, {12}, 16, {}, {12}},
      {{}, {2, 4}, 5, {2, 4}, {3}},
      {{}, {}, 0, {}, {}},
  };
  for (const auto& c : table) {
    Stream s;
    s.bof();
    for (int r : c.rows) s.row(unsigned(r));
    for (int r : c.cells) s.number(unsigned(r), 0, 1);
    s.eof();
    Loaded l(s);
    const auto& rows = l.sheet.FCells.FRowList;
    EXPECT_EQ(rows.Count(), c.rowCount);
    for (int r : c.standardRows) {
      ASSERT_TRUE(rows.HasRow(r)) << r;
      EXPECT_EQ(l.sheet.GetRowHeight(r), 255);
      EXPECT_EQ(TRowRecordList::Options(*rows[r]), 0);
      EXPECT_EQ(rows[r]->GetU8(13), 1);
      EXPECT_EQ(TRowRecordList::Format(*rows[r]), 15);
    }
    for (int r : c.rowsWithout) EXPECT_FALSE(rows.HasRow(r)) << r;
  }
}

TEST(Worksheet, DefaultColumnWidthSequences) {
  struct Step {
    std::uint16_t id;
    unsigned value;
  };
  // Each 0x55 value n gives n × 293, so 9 gives 2637 and 12 gives 3516. In these rows a 0x99 value
  // takes over only next to a 0x55 value of 8, in either order, and with no record the width is
  // 2930.
  const std::pair<std::vector<Step>, int> table[] = {
      {{}, 2930},
      {{{0x55, 10}}, 2930},
      {{{0x55, 8}, {0x99, 2500}}, 2500},
      {{{0x99, 2500}, {0x55, 8}}, 2500},
      {{{0x99, 2500}, {0x55, 9}}, 2637},
      {{{0x55, 10}, {0x99, 2500}}, 2930},
      {{{0x55, 12}}, 3516},
  };
  for (const auto& [steps, width] : table) {
    Stream s;
    s.bof();
    for (const auto& st : steps) s.rec(st.id, Body().u16(st.value));
    // The 0x0225 record sets the default row height, 315 in every row of the table.
    s.rec(0x0225, Body().u16(0).u16(315)).eof();
    Loaded l(s);
    EXPECT_EQ(l.sheet.FDefColWidth, width);
    EXPECT_EQ(l.sheet.FDefRowHeight, 315);
    EXPECT_EQ(l.sheet.GetColWidth(7), width);
  }
}

TEST(Worksheet, ColumnsRowsAndTheirSettings) {
  Stream s;
  s.bof()
      // columns 2-5: width 5000, XF 17, hidden, outline level 2
      .rec(0x007D, Body().u16(2).u16(5).u16(5000).u16(17).u16(0x0201).u16(0))
      // columns 250-256: the part past column 255 is not stored; one reserved byte only
      .rec(0x007D, Body().u16(250).u16(256).u16(100).u16(15).u16(0).u8(0))
      .row(0, 600, 0x80 | 0x03, 0x1016)   // own format 0x016, outline 3
      .row(1, 400, 0x20)                   // hidden, no own format
      .number(0, 0, 1)
      .eof();
  Loaded l(s);
  auto& ws = l.sheet;
  // Columns 2-5 store four entries, and the range 250-256 stores only columns 250-255, six more.
  EXPECT_EQ(ws.FColumns.Count(), 4u + 6u);
  for (int c = 2; c <= 5; ++c) {
    EXPECT_EQ(ws.GetColWidth(c), 5000);
    // Asked with true, a hidden column reports width 0, while the plain call still gives 5000.
    EXPECT_EQ(ws.GetColWidth(c, true), 0);
    EXPECT_TRUE(ws.GetColHidden(c));
    EXPECT_EQ(ws.GetColFormat(c), 17);
    EXPECT_EQ(ws.GetColOutlineLevel(c), 2);
  }
  // Column 1 has no COLINFO, so it gets the default width 2930 and format -1.
  EXPECT_EQ(ws.GetColWidth(1), 2930);
  EXPECT_EQ(ws.GetColFormat(1), -1);
  EXPECT_FALSE(ws.GetColHidden(6));
  EXPECT_EQ(ws.GetColWidth(255), 100);

  EXPECT_EQ(ws.GetRowHeight(0), 600);
  EXPECT_EQ(ws.GetRowFormat(0), 0x016);
  EXPECT_EQ(ws.GetRowOutlineLevel(0), 3);
  EXPECT_FALSE(ws.GetRowHidden(0));
  // Asked with true, the hidden row reports height 0.
  EXPECT_EQ(ws.GetRowHeight(1, true), 0);
  EXPECT_EQ(ws.GetRowHeight(1), 400);
  EXPECT_EQ(ws.GetRowFormat(1), -1);
  // Row 2 has neither a ROW record nor cells: the getters report height 255 and format -1, but
  // indexing FRowList throws.
  EXPECT_EQ(ws.GetRowHeight(2), 255);
  EXPECT_EQ(ws.GetRowFormat(2), -1);
  EXPECT_EQ(ws.GetRowOutlineLevel(2), 0);
  try {
    (void)ws.FCells.FRowList[2];
    ADD_FAILURE();
  } catch (const EExcelException& e) {
    EXPECT_STREQ(e.what(), "Missing ROW Record for row 2");
  }
}

TEST(Worksheet, MergedRanges) {
  Stream s;
  s.bof()
      .rec(0x00E5, Body().u16(2).u16(1).u16(2).u16(1).u16(2)     // B2:C3
                         .u16(1).u16(1).u16(0).u16(3))            // A2:D2 overlaps
      .rec(0x00E5, Body().u16(1).u16(10).u16(12).u16(0).u16(0))   // A11:A13
      .eof();
  Loaded l(s);
  const auto& ws = l.sheet;
  const TXlsCellRange b2c3{1, 1, 2, 2};
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 2; ++c) EXPECT_EQ(ws.CellMergedBounds(r, c), b2c3);
  // Cell (1, 3) lies only in A2:D2, so that range is returned, written column, row, column, row.
  // Cells inside both ranges get B2:C3, the first range listed.
  EXPECT_EQ(ws.CellMergedBounds(1, 3), (TXlsCellRange{0, 1, 3, 1}));   // second range of the first record
  EXPECT_EQ(ws.CellMergedBounds(12, 0), (TXlsCellRange{0, 10, 0, 12}));
  // A cell outside every merge returns a range made of itself.
  EXPECT_EQ(ws.CellMergedBounds(5, 5), (TXlsCellRange{5, 5, 5, 5}));
  EXPECT_EQ(ws.CellMergedListCount(), 3);
  EXPECT_EQ(ws.CellMergedList(2), (TXlsCellRange{0, 10, 0, 12}));
  // Indexes outside 0 to Count - 1 give an empty range.
  EXPECT_EQ(ws.CellMergedList(-1), TXlsCellRange{});
  EXPECT_EQ(ws.CellMergedList(3), TXlsCellRange{});
}

TEST(Worksheet, CellReadsOutsideTheSheetFail) {
  Loaded l(Stream().bof().number(0, 0, 1).eof());
  const std::tuple<int, int, const char*> table[] = {
      {-1, 0, "Invalid Row (-1)"}, {65536, 0, "Invalid Row (65536)"},
      {0, -1, "Invalid Column (-1)"}, {0, 256, "Invalid Column (256)"}};
  for (const auto& [r, c, text] : table) {
    try {
      (void)l.At(r, c);
      ADD_FAILURE() << r << "," << c;
    } catch (const EExcelException& e) {
      EXPECT_STREQ(e.what(), text);
    }
  }
  // Row 65535, column 255 is the last cell inside the sheet, so it reads as empty instead of
  // throwing.
  EXPECT_TRUE(l.At(65535, 255).IsEmpty());
}

TEST(Worksheet, SheetSettingsAndRecordPlacement) {
  Stream s;
  s.bof()
      .rec(0x0200, Body().u32(0).u32(5).u16(0).u16(3).u16(0))     // DIMENSIONS
      .rec(0x00A1, Body().u16(9).u16(100).zeros(6).u16(0x0042).zeros(22))   // SETUP
      .rec(0x0014, Body())                                        // HEADER
      .rec(0x00EC, Body().zeros(8))                               // MSODRAWING
      .rec(0x005D, Body().zeros(4))                               // OBJ
      .bof(0x20).rec(0x1033, {}).rec(0x1034, {}).eof()            // embedded chart
      .rec(0x001C, Body().u16(0).u16(0).zeros(8))                 // NOTE
      .rec(0x01B8, Body().u16(0).u16(0).u16(0).u16(0).zeros(24))  // HLINK
      .rec(0x001B, Body().u16(1).u16(3).u16(0).u16(255))          // HORIZONTALPAGEBREAKS
      .rec(0x01B0, Body().u16(2).zeros(12)).rec(0x01B1, Body().zeros(12)).rec(0x01B1, Body().zeros(12))
      .rec(0x023E, Body().u16(0x0004).zeros(16))                  // WINDOW2: no grid lines
      .rec(0x00A0, Body().u16(3).u16(4))                          // SCL 75%
      .rec(0x00EF, Body().zeros(2))                               // unknown: kept after WINDOW2
      .rec(0x01BA, Body().u16(2).u8(0).text8("cn"))               // CODENAME
      .eof();
  Loaded l(s);
  const auto& ws = l.sheet;
  EXPECT_EQ(ws.OriginalDimensions.LastRow, 5u);
  EXPECT_EQ(ws.OriginalDimensions.LastCol, 3u);
  EXPECT_EQ(ws.GetPrintOptions(), 0x0042);
  // SCL 3 / 4 gives a zoom of 75.
  EXPECT_EQ(ws.GetSheetZoom(), 75);
  EXPECT_FALSE(ws.GetShowGridLines());
  EXPECT_TRUE(ws.GetShowGridHeaders());
  EXPECT_NE(ws.FPageHeader, nullptr);
  EXPECT_EQ(ws.FPageFooter, nullptr);
  EXPECT_TRUE(ws.FDrawing.Loaded());
  EXPECT_EQ(ws.FEmbeddedCharts.size(), 1u);
  EXPECT_EQ(ws.FEmbeddedCharts[0]->FChartRecords.Count(), 2u);
  EXPECT_EQ(ws.FNotes.Count(), 1u);
  EXPECT_EQ(ws.FHLinks.Count(), 1u);
  EXPECT_EQ(ws.FHPageBreaks.Count(), 1u);
  EXPECT_EQ(ws.FHPageBreaks[0].BreakData.Row, 3u);
  ASSERT_EQ(ws.FRanges.Count(), 1u);
  // The CONDFMT announces two CF records and two follow, so both attach to it.
  EXPECT_EQ(dynamic_cast<TCondFmt*>(ws.FRanges[0])->CFs.Count(), 2u);
  EXPECT_NE(ws.FCodeName, nullptr);
  // SETUP, HEADER and OBJ before WINDOW2; WINDOW2, SCL and the unknown record after.
  EXPECT_EQ(ws.FMiscRecords1.Count(), 3u);
  EXPECT_EQ(ws.FMiscRecords2.Count(), 3u);
  ASSERT_NE(ws.FEOF, nullptr);

  Loaded bare(Stream().bof().eof());
  // A sheet with only a BOF and an EOF reports zoom 100, print options 0, and both grid settings
  // on.
  EXPECT_EQ(bare.sheet.GetSheetZoom(), 100);
  EXPECT_EQ(bare.sheet.GetPrintOptions(), 0);
  EXPECT_TRUE(bare.sheet.GetShowGridLines());
  EXPECT_TRUE(bare.sheet.GetShowGridHeaders());
}

TEST(ChartSheet, NestedBlocksEofContinuationAndDamage) {
  auto load = [](const Stream& s, TVntChart& chart, TSST& sst) {
    TMemoryRecordStream in(s.b, MakeRecord);
    TRecordHeader h;
    ReadRecordHeader(in, h);
    auto first = LoadRecord(in, h);
    chart.LoadFromStream(in, h, TakeAs<TBOFRecord>(first), sst);
    return h;
  };
  TSST sst;
  {
    Stream s;
    s.bof(0x20).rec(0x1033, {}).rec(0x1002, Body().zeros(4)).rec(0x1033, {}).rec(0x1034, {}).rec(0x1034, {})
        .rec(0x00A0, Body().u16(1).u16(2)).rec(0x0200, Body().zeros(14)).eof().rec(0x003C, Body().zeros(3))
        .bof();  // the next section
    TVntChart chart(nullptr);
    const TRecordHeader next = load(s, chart, sst);
    // Six records are kept; DIMENSIONS is not among them, and SCL 1 / 2 sets the zoom to 50.
    EXPECT_EQ(chart.FChartRecords.Count(), 6u);   // DIMENSIONS is not kept
    EXPECT_EQ(chart.GetSheetZoom(), 50);
    ASSERT_NE(chart.RemainingData, nullptr);
    // The CONTINUE right after the chart's EOF is held as RemainingData with its three bytes.
    EXPECT_EQ(chart.RemainingData->Data.size(), 3u);
    // The returned header is the BOF that follows, ready for the caller to load the next section.
    EXPECT_EQ(next.Id, 0x0809);
  }
  {
    // BEGIN without END running into the end of the stream ends instead of hanging.
    Stream s;
    s.bof(0x20).rec(0x1033, {}).rec(0x1033, {});
    TVntChart chart(nullptr);
    load(s, chart, sst);
    EXPECT_EQ(chart.FChartRecords.Count(), 2u);
  }
  {
    Stream s;
    // A BOF nested inside the chart's block is expected to fail the load.
    s.bof(0x20).rec(0x1033, {}).bof(0x20).eof();
    TVntChart chart(nullptr);
    EXPECT_THROW(load(s, chart, sst), EExcelException);
  }
}

TEST(UnsupportedSheet, KeepsEveryRecordButDimensionsCodeNameAndEof) {
  Stream s;
  s.bof(0x40)
      .rec(0x00FD, Body().u16(0).u16(0).u16(15).u32(0))     // attached and kept
      .rec(0x0200, Body().u32(1).u32(2).u16(3).u16(4).u16(0))
      .rec(0x00A0, Body().u16(1).u16(4))
      .rec(0x00D7, Body().zeros(4))                         // DBCELL: dropped
      .rec(0x01BA, Body().u16(1).u8(0).text8("m"))
      .rec(0x1234, Body().zeros(3))
      .eof();
  TSST sst;
  sst.AddString(u"kept");
  TMemoryRecordStream in(s.b, MakeRecord);
  TRecordHeader h;
  ReadRecordHeader(in, h);
  auto first = LoadRecord(in, h);
  TVntUnsupportedSheet sheet(nullptr);
  sheet.LoadFromStream(in, h, TakeAs<TBOFRecord>(first), sst);
  // The LABELSST, the SCL and the record with id 0x1234 are kept; DBCELL is dropped, and
  // DIMENSIONS, CODENAME, EOF and BOF are held in their own fields.
  ASSERT_EQ(sheet.FSheetRecords.Count(), 3u);
  EXPECT_EQ(dynamic_cast<TLabelSSTRecord*>(sheet.FSheetRecords[0])->AsString(), u"kept");
  // SCL 1 / 4 gives a zoom of 25.
  EXPECT_EQ(sheet.GetSheetZoom(), 25);
  // FirstCol comes from the 16-bit word after the two 32-bit rows, 3 here.
  EXPECT_EQ(sheet.OriginalDimensions.FirstCol, 3u);
  EXPECT_NE(sheet.FCodeName, nullptr);
  EXPECT_NE(sheet.FEOF, nullptr);
  EXPECT_NE(sheet.FBOF, nullptr);
}

}  // namespace
}  // namespace xls
