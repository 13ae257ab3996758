// The record reader: continuation chains, companion records, truncated streams and the
// reads that cross CONTINUE boundaries.
#include <gtest/gtest.h>

#include "record_builder.h"
#include "xls/book/record_factory.h"
#include "xls/sheet/cell_records.h"
#include "xls/sheet/hyperlink.h"
#include "xls/sheet/strings.h"

namespace xls {
namespace {

using namespace xls::test;

struct Loaded {
  std::vector<std::unique_ptr<TBaseRecord>> records;
};

// Loads records from a bare stream until the reader reports the end.
Loaded LoadAll(const Bytes& stream, std::size_t maxRecords = 16) {
  TMemoryRecordStream s(stream, MakeRecord);
  TRecordHeader h;
  ReadRecordHeader(s, h);
  Loaded out;
  while (out.records.size() < maxRecords) {
    out.records.push_back(LoadRecord(s, h));
    if (out.records.back()->Id == 0x000A) break;
  }
  return out;
}

std::string ErrorOf(const Bytes& stream) {
  try {
    LoadAll(stream);
  } catch (const EExcelException& e) {
    return e.what();
  }
  return "";
}

TEST(LoadRecord, JoinsEveryContinuationIntoOneChain) {
  TMemoryRecordStream s(Cat({Rec(0x00FC, {1, 2}), Rec(0x3C, {3}), Rec(0x3C, {4, 5}), Rec(0x3C, {}), Eof()}),
                        MakeRecord);
  TRecordHeader h;
  ReadRecordHeader(s, h);
  auto r = LoadRecord(s, h);
  EXPECT_EQ(h.Id, 0x000A);  // the header after the chain is left for the caller
  int chain = 0;
  for (auto* c = r->Continue.get(); c; c = c->Continue.get()) ++chain;
  EXPECT_EQ(chain, 3);
  EXPECT_EQ(r->TotalSize(), 4 * 4 + 2 + 1 + 2);
  EXPECT_EQ(r->TotalSizeNoHeaders(), 5);
}

TEST(LoadRecord, StreamEndingInsideAHeaderEndsWithAnEmptyEof) {
  for (int tail = 1; tail <= 3; ++tail) {
    Bytes stream = Rec(0x0203, Cat({U16(1), U16(2), U16(15), Bytes(8, 0)}));
    stream.insert(stream.end(), static_cast<std::size_t>(tail), 0x55);
    TMemoryRecordStream s(stream, MakeRecord);
    TRecordHeader h;
    ReadRecordHeader(s, h);
    LoadRecord(s, h);
    EXPECT_EQ(h.Id, 0x000A) << tail;
    EXPECT_EQ(h.Size, 0) << tail;
  }
}

TEST(LoadRecord, ZeroSizeRecordHasNoBody) {
  auto all = LoadAll(Cat({Rec(0x1234, {}), Eof()}));
  EXPECT_TRUE(all.records[0]->Data.empty());
  EXPECT_EQ(all.records[0]->TotalSize(), 4);
}

struct Refusal {
  const char* name;
  Bytes stream;
  std::string message;
};

class LoadRecordRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(LoadRecordRefuses, WithTheEngineMessage) { EXPECT_EQ(ErrorOf(GetParam().stream), GetParam().message); }

const Bytes kFormula = Rec(0x0006, Cat({U16(0), U16(0), U16(15), Bytes(8, 0), U16(0), U32(0), U16(0)}));
const Bytes kNumber = Rec(0x0203, Cat({U16(0), U16(0), U16(15), Bytes(8, 0)}));
const Bytes kArray = Rec(0x0221, Bytes(12, 0));

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadRecordRefuses,
    ::testing::Values(
        Refusal{"RowColBodyTooShort", Rec(0x0203, {1, 0, 2}), "Record with ID 0x203 is invalid"},
        Refusal{"ArrayAfterNumber", Cat({kNumber, kArray}), "Error reading Excel records. File invalid"},
        Refusal{"TableAfterNumber", Cat({kNumber, Rec(0x0236, Bytes(16, 0))}),
                "Error reading Excel records. File invalid"},
        Refusal{"TipWithoutHyperlink", Cat({kNumber, Rec(0x0800, Bytes(10, 0))}),
                "Error reading Excel records. File invalid"},
        Refusal{"StringAfterNumber", Cat({kNumber, Rec(0x0207, Str16("x"))}),
                "Error reading Excel records. File invalid"},
        Refusal{"FilePass", Cat({Rec(0x002F, Bytes(6, 0)), Eof()}), "File is password protected"},
        // 20 bytes announced, 6 present.
        Refusal{"BodyPastTheStream", Cat({U16(0x00FC), U16(20), Bytes(6, 0)}),
                "End of stream reached with 14 bytes left to read"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoadRecord, AddContinueRefusesASecondChain) {
  TBaseRecord r(0x00FC, {1});
  r.AddContinue(std::make_unique<TContinueRecord>(0x3C, Bytes{2}));
  try {
    r.AddContinue(std::make_unique<TContinueRecord>(0x3C, Bytes{3}));
    FAIL();
  } catch (const EExcelException& e) {
    EXPECT_STREQ(e.what(), "Trying to add more than one CONTINUE record to the same record");
  }
}

TEST(LoadRecord, CompanionsJoinTheirFormulaOrHyperlink) {
  // FORMULA, ARRAY, STRING: the array is attached, the STRING stays for the section.
  auto all = LoadAll(Cat({kFormula, kArray, Rec(0x0207, Str16("abc")), Eof()}));
  ASSERT_EQ(all.records.size(), 3u);
  auto* f = dynamic_cast<TFormulaRecord*>(all.records[0].get());
  ASSERT_NE(f, nullptr);
  EXPECT_NE(f->ArrayRecord(), nullptr);
  auto* s = dynamic_cast<TStringRecord*>(all.records[1].get());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Value(), u"abc");

  all = LoadAll(Cat({kFormula, Rec(0x0236, Bytes(16, 0)), Eof()}));
  EXPECT_NE(dynamic_cast<TFormulaRecord*>(all.records[0].get())->TableRecord(), nullptr);

  all = LoadAll(Cat({Rec(0x01B8, Bytes(32, 0)), Rec(0x0800, Bytes(10, 0)), Eof()}));
  ASSERT_EQ(all.records.size(), 2u);
  EXPECT_NE(dynamic_cast<THLinkRecord*>(all.records[0].get())->FHint, nullptr);
}

TEST(LoadRecord, DroppedAndUnknownIdsGetTheirClasses) {
  auto all = LoadAll(Cat({Rec(0x00D7, {1, 2}), Rec(0x7777, {1}), Rec(0x3C, {9}), Eof()}));
  EXPECT_NE(dynamic_cast<TIgnoreRecord*>(all.records[0].get()), nullptr);
  EXPECT_EQ(typeid(*all.records[1]), typeid(TBaseRecord));
  EXPECT_NE(all.records[1]->Continue, nullptr);
  // A CONTINUE with nothing before it reaches the caller as a record of its own.
  all = LoadAll(Cat({Rec(0x3C, {9}), Eof()}));
  EXPECT_NE(dynamic_cast<TContinueRecord*>(all.records[0].get()), nullptr);
}

// A record whose body is split into pieces: the first piece is the body, the others
// continuations.
std::unique_ptr<TBaseRecord> Split(std::initializer_list<Bytes> pieces) {
  auto it = pieces.begin();
  auto r = std::make_unique<TBaseRecord>(0x00FC, *it++);
  TBaseRecord* tail = r.get();
  for (; it != pieces.end(); ++it) {
    tail->AddContinue(std::make_unique<TContinueRecord>(0x3C, *it));
    tail = tail->Continue.get();
  }
  return r;
}

TEST(ReadContinuedMem, TakesTheRestFromTheContinuation) {
  auto r = Split({{0, 0, 1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11}});
  const TBaseRecord* cur = r.get();
  std::int64_t pos = 2;
  std::uint8_t out[10];
  ReadContinuedMem(cur, pos, 10, out);
  EXPECT_EQ(Bytes(out, out + 10), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(cur, r->Continue.get());
  EXPECT_EQ(pos, 4);
  // Skipping works the same way, and running off the last piece fails.
  ReadContinuedMem(cur, pos, 1, nullptr);
  EXPECT_EQ(pos, 5);
  EXPECT_THROW(ReadContinuedMem(cur, pos, 1, nullptr), EExcelException);
}

struct SplitString {
  const char* name;
  std::vector<Bytes> pieces;
  std::u16string text;
  bool wide;
  std::vector<std::uint8_t> runs;
  std::vector<std::uint8_t> farEast;
};

class StringAcrossContinue : public ::testing::TestWithParam<SplitString> {};

TEST_P(StringAcrossContinue, ReadsEveryCharacterAndByte) {
  const auto& c = GetParam();
  auto r = std::make_unique<TBaseRecord>(0x00FC, c.pieces[0]);
  TBaseRecord* tail = r.get();
  for (std::size_t i = 1; i < c.pieces.size(); ++i) {
    tail->AddContinue(std::make_unique<TContinueRecord>(0x3C, c.pieces[i]));
    tail = tail->Continue.get();
  }
  const TBaseRecord* cur = r.get();
  std::int64_t pos = 0;
  TExcelString s(2, cur, pos);
  EXPECT_EQ(s.GetValue(), c.text);
  EXPECT_EQ(s.GetCharSize() == 2, c.wide);
  EXPECT_EQ(s.RichTextFormats, c.runs);
  EXPECT_EQ(s.FarEastData, c.farEast);
  // The whole chain is used up: the string ends where the data ends.
  EXPECT_EQ(cur, tail);
  EXPECT_EQ(pos, static_cast<std::int64_t>(tail->Data.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StringAcrossContinue,
    ::testing::Values(
        // 10 characters, 4 compressed here, the rest 16-bit after option byte 1.
        SplitString{"NarrowThenWide",
                    {Cat({U16(10), {0x00}, Latin1("abcd")}),
                     Cat({{0x01}, U16(0x0435), U16('f'), U16('g'), U16('h'), U16('i'), U16(0x4E2D)})},
                    u"abcd\u0435fghi\u4e2d", true, {}, {}},
        // Starts 16-bit, goes on compressed: the compressed bytes are code units 0-255.
        SplitString{"WideThenNarrow",
                    {Cat({U16(4), {0x01}, U16(0x0416), U16('x')}), Cat({{0x00}, {0xE9, 'z'}})},
                    u"\u0416x\u00e9z", true, {}, {}},
        // The header fills the record exactly: the continuation opens with an option byte.
        SplitString{"HeaderFillsTheRecord", {Cat({U16(3), {0x00}}), Cat({{0x00}, Latin1("xyz")})}, u"xyz", false,
                    {}, {}},
        // 0xE9 is e acute whatever the machine's code page.
        SplitString{"Latin1Byte", {Cat({U16(2), {0x00}, {0xE9, 0x41}})}, u"\u00e9A", false, {}, {}},
        // Runs and extended data split over the boundaries carry no option byte.
        SplitString{"RunsAndExtendedDataSplit",
                    {Cat({U16(2), {0x0C}, U16(2), U32(3), Latin1("ok"), {1, 0, 5}}),
                     Bytes{0, 2, 0, 6, 0, 0xAA}, Bytes{0xBB, 0xCC}},
                    u"ok", false, {1, 0, 5, 0, 2, 0, 6, 0}, {0xAA, 0xBB, 0xCC}},
        SplitString{"Empty", {Cat({U16(0), {0x00}})}, u"", false, {}, {}},
        // A continuation that holds nothing but its option byte: reading goes on in the
        // next one, which opens with an option byte of its own.
        SplitString{"ContinuationWithOnlyAnOptionByte",
                    {Cat({U16(3), {0x00}, Latin1("a")}), Bytes{0x01}, Cat({{0x01}, U16('b'), U16(0x4E2D)})},
                    u"ab\u4e2d", true, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StringAcrossContinueDamage, FailsInsteadOfReadingPastTheData) {
  const std::vector<std::vector<Bytes>> damaged = {
      {Cat({U16(5), {0x00}, Latin1("ab")})},                    // no continuation for the rest
      {Cat({U16(2), {0x01}, {0x41}})},                          // half a 16-bit character
      {Cat({U16(2), {0x00}, Latin1("a")}), Bytes{}},            // empty continuation
      {Cat({U16(1), {0x04}, U32(0xFFFFFFF0), Latin1("a")})},    // extended data larger than the chain
  };
  for (const auto& pieces : damaged) {
    auto r = std::make_unique<TBaseRecord>(0x00FC, pieces[0]);
    if (pieces.size() > 1) r->AddContinue(std::make_unique<TContinueRecord>(0x3C, pieces[1]));
    const TBaseRecord* cur = r.get();
    std::int64_t pos = 0;
    try {
      TExcelString s(2, cur, pos);
      ADD_FAILURE() << "accepted " << pieces[0].size();
    } catch (const EExcelException& e) {
      EXPECT_STREQ(e.what(), "Error reading record");
    }
  }
}

}  // namespace
}  // namespace xls
