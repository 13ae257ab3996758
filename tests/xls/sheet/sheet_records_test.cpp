// Hyperlinks, page breaks, conditional formats and chart references.
#include <gtest/gtest.h>

#include <string>

#include "sheet_test_util.h"
#include "base/text.h"
#include "xls/book/record_factory.h"
#include "xls/records/record_reader.h"
#include "xls/sheet/chart_records.h"
#include "xls/sheet/cond_fmt.h"
#include "xls/sheet/hyperlink.h"
#include "xls/sheet/page_breaks.h"
#include "xls/sheet/sst.h"
#include "xls/sheet/worksheet.h"

namespace xls {
namespace {

using testing_util::Body;
using testing_util::Bytes;
using testing_util::Cat;
using testing_util::Stream;

// A 32-bit character count including the zero, then UTF-16 characters and the zero.
Bytes Counted(const std::u16string& s) {
  Body b;
  // The count includes the terminating zero. For u"Foo" the count is 4, followed by six bytes of
  // characters and two bytes of zero, twelve bytes in all.
  b.u32(std::uint32_t(s.size() + 1));
  for (char16_t c : s) b.u16(c);
  return b.u16(0);
}
// Sixteen bytes that open every moniker Url builds; UrlCountTooLarge also places them by hand
// before a bad count.
const Bytes kUrlId = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11, 0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
// Sixteen bytes that open every body FileLink builds and that FilePathTooLong writes by hand.
const Bytes kFileId = {0x03, 0x03, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
// A URL moniker: class id, byte count including the 2-byte zero, characters, then
// whatever else the count covers.
Bytes Url(const std::u16string& s, const Bytes& after = {}) {
  Body chars;
  for (char16_t c : s) chars.u16(c);
  chars.u16(0);
  const Bytes tail = Cat({chars, after});
  return Cat({kUrlId, Body().u32(std::uint32_t(tail.size())), tail});
}
Bytes FileLink(unsigned up, const std::string& path8, const std::u16string& wide = {}) {
  Body b;
  b.b = kFileId;
  // After the up-level count comes the 8-bit path counted with its zero (data.xls gives 9), then
  // fixed filler words and 20 zero bytes. Without a wide path, a zero size word ends the body, as
  // in FileWithUpLevels.
  b.u16(up).u32(std::uint32_t(path8.size() + 1)).text8(path8).u8(0).u16(0xDEAD).u16(0).zeros(20);
  if (wide.empty()) return b.u32(0);
  b.u32(std::uint32_t(wide.size() * 2 + 6)).u32(std::uint32_t(wide.size() * 2)).u16(3);
  for (char16_t c : wide) b.u16(c);
  return b;
}
Bytes HLink(unsigned flags, const Bytes& rest) {
  // The four leading words 3, 4, 1, 2 are the cell range that DecodeTheirBody expects back as {1,
  // 3, 2, 4}. With 16 zero bytes and the two 32-bit words, the header is 8 + 16 + 8 = 32 bytes, so
  // rest always starts at offset 32.
  return Cat({Body().u16(3).u16(4).u16(1).u16(2).zeros(16).u32(2).u32(flags), rest});
}

// One hyperlink body, together with the type and the four strings its decoding must give; name
// also becomes the parameter's name in the test output.
struct LinkCase {
  const char* name;
  Bytes body;
  THyperLinkType type;
  std::u16string text, description, frame, mark;
};

class Hyperlinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(Hyperlinks, DecodeTheirBody) {
  const LinkCase& c = GetParam();
  // Each body is decoded alone under the HLINK id 0x01B8, so no tooltip record can join it.
  THLinkRecord r(0x01B8, c.body);
  const THyperLink h = r.GetProperties();
  EXPECT_EQ(h.LinkType, c.type);
  EXPECT_EQ(h.Text, c.text);
  EXPECT_EQ(h.Description, c.description);
  EXPECT_EQ(h.TargetFrame, c.frame);
  EXPECT_EQ(h.TextMark, c.mark);
  EXPECT_EQ(h.Hint, u"");
  // Every case starts with HLink's header, or with the same four words written by hand in
  // ShortBody, so they all expect the same range.
  EXPECT_EQ(r.GetCellRange(), (TXlsCellRange{1, 3, 2, 4}));
}

const auto kT = THyperLinkType::hl_URL;

// The flag word decides which counted strings and which moniker follow the header;
// TargetFrameAndMark shows the full order: description, target frame, URL, then mark. The
// too-large cases keep whatever was decoded before the bad count. ShortBody has 8 + 10 = 18 bytes,
// less than the 32-byte header, and decodes as an empty current-workbook link.
INSTANTIATE_TEST_SUITE_P(
    Sheet, Hyperlinks,
    ::testing::Values(
        LinkCase{"UrlWithDescription", HLink(0x17, Cat({Counted(u"Foo"), Url(u"http://a.b/")})), kT, u"http://a.b/", u"Foo", u"", u""},
        LinkCase{"PlaceInTheWorkbook", HLink(0x08, Counted(u"Sheet2!A1")), THyperLinkType::hl_CurrentWorkbook, u"", u"", u"", u"Sheet2!A1"},
        LinkCase{"FileWithUpLevels", HLink(0x01, FileLink(2, "data.xls")), THyperLinkType::hl_LocalFile, u"..\\..\\data.xls", u"", u"", u""},
        LinkCase{"FileWithUnicodePath", HLink(0x15, Cat({Counted(u"d"), FileLink(0, "caf?.xls", u"caf\u00E9.xls")})),
                 THyperLinkType::hl_LocalFile, u"caf\u00E9.xls", u"d", u"", u""},
        LinkCase{"UncAsString", HLink(0x103, Counted(u"\\\\srv\\share\\x.xls")), THyperLinkType::hl_UNC, u"\\\\srv\\share\\x.xls", u"", u"", u""},
        // The description is there with 0x0010 alone; the URL after it stays in place.
        LinkCase{"Description0x10Alone", HLink(0x13, Cat({Counted(u"D"), Url(u"http://x/")})), kT, u"http://x/", u"D", u"", u""},
        // 0x0004 alone announces nothing: the URL starts at offset 32.
        LinkCase{"Bit0x04Alone", HLink(0x07, Url(u"http://y/")), kT, u"http://y/", u"", u"", u""},
        LinkCase{"TargetFrameAndMark", HLink(0x9B, Cat({Counted(u"D"), Counted(u"_blank"), Url(u"http://z/"), Counted(u"top")})),
                 kT, u"http://z/", u"D", u"_blank", u"top"},
        // Bytes after the URL's zero inside its count are skipped; the mark is found.
        LinkCase{"UrlCountCoversMore", HLink(0x0B, Cat({Url(u"http://q/", Body().zeros(24).u32(0xFFFFFFFF)), Counted(u"m")})),
                 kT, u"http://q/", u"", u"", u"m"},
        // A GUID and a creation time follow the text mark and do not stop the link.
        LinkCase{"GuidAndTime", HLink(0x6B, Cat({Url(u"http://g/"), Counted(u"m"), Body().zeros(24)})), kT, u"http://g/", u"", u"", u"m"},
        // Counts past the body: what was read stands, the rest is empty.
        LinkCase{"DescriptionCountTooLarge", HLink(0x17, Body().u32(0x7FFFFFFF).u16(0x61)), THyperLinkType::hl_CurrentWorkbook, u"", u"", u"", u""},
        LinkCase{"UrlCountTooLarge", HLink(0x1B, Cat({Counted(u"D"), kUrlId, Body().u32(0xFFFFFFF0u)})), kT, u"", u"D", u"", u""},
        LinkCase{"FilePathTooLong", HLink(0x01, Cat({kFileId, Body().u16(1).u32(400).text8("abc")})),
                 THyperLinkType::hl_LocalFile, u"", u"", u"", u""},
        LinkCase{"ShortBody", Body().u16(3).u16(4).u16(1).u16(2).zeros(10), THyperLinkType::hl_CurrentWorkbook, u"", u"", u"", u""}),
    [](const auto& i) { return std::string(i.param.name); });

// Tooltip records with id 0x0800 are expected to attach to the HLINK read just before them, and
// Sort to reorder the links only when it is called.
TEST(Sheet, HyperlinkTooltipsAndOrder) {
  Stream s;
  // A tooltip body has the word 0x0800, four zero words, then UTF-16 "hi" and its zero, 16 bytes
  // in all. The later 12-byte tooltip stops before any text.
  const Bytes tipBody = Cat({Body().u16(0x0800).u16(0).u16(0).u16(0).u16(0), Body().u16('h').u16('i').u16(0)});
  // The three HLINK records begin with 5, 1 and 2 in their first two words and carry the marks b,
  // a and c, so file order and sorted order differ.
  s.bof()
      .rec(0x01B8, Cat({Body().u16(5).u16(5).u16(0).u16(0).zeros(16).u32(2).u32(0x08), Counted(u"b")}))
      .rec(0x0800, tipBody)
      .rec(0x01B8, Cat({Body().u16(1).u16(1).u16(0).u16(0).zeros(16).u32(2).u32(0x08), Counted(u"a")}))
      .rec(0x0800, Body().u16(0x0800).zeros(10))
      .rec(0x01B8, Cat({Body().u16(2).u16(2).u16(0).u16(0).zeros(16).u32(2).u32(0x08), Counted(u"c")}))
      .eof();
  TSST sst;
  TWorkSheet ws(nullptr);
  TMemoryRecordStream in(s.b, MakeRecord);
  TRecordHeader h;
  ReadRecordHeader(in, h);
  auto first = LoadRecord(in, h);
  // LoadFromStream takes the BOF already read. The static_cast relies on the stream opening with
  // bof(), and ownership of the record passes to the sheet.
  ws.LoadFromStream(in, h, std::unique_ptr<TBOFRecord>(static_cast<TBOFRecord*>(first.release())), sst);
  ASSERT_EQ(ws.HyperLinkCount(), 3u);
  // File order, tooltips with their links; a 12-byte tooltip is empty.
  EXPECT_EQ(ws.GetHyperLink(0).TextMark, u"b");
  EXPECT_EQ(ws.GetHyperLink(0).Hint, u"hi");
  EXPECT_EQ(ws.GetHyperLink(1).Hint, u"");
  EXPECT_EQ(ws.GetHyperLink(2).Hint, u"");
  // Sorting by the leading range words 1, 2 and 5 puts a first, c second and b last.
  ws.FHLinks.Sort();
  EXPECT_EQ(ws.GetHyperLink(0).TextMark, u"a");
  EXPECT_EQ(ws.GetHyperLink(2).TextMark, u"b");
}

// Shared strings read as UTF-8 into one buffer that held a longer text before: one-byte
// strings with and without characters above 0x7F (at word boundaries and in between),
// and two-byte strings with surrogate pairs and stray surrogates.
TEST(Sheet, SharedStringsReadAsUtf8IntoOneBuffer) {
  const std::u16string texts[] = {
      u"",
      u"Dupont",
      u"rue de la Paix, Paris",
      u"\u00e9t\u00e9",
      u"1234567\u00e9",
      u"12345678\u00e9abcdefg\u00ff",
      u"\u00c0\u00c9\u00ce\u00d5\u00dc\u00e0\u00e9\u00ee\u00f5\u00fc",
      u"Stra\u00dfe 12, M\u00fcnchen \u00a7 3",
      u"\u6771\u4eac\u90fd",
      std::u16string{u'a', 0xD83D, 0xDE00, u'b'},  // a pair
      std::u16string{u'a', 0xD800, u'b', 0xDC00},  // a high surrogate alone, a low one at the end
      std::u16string{0xD83D},
  };
  TSST sst;
  for (const auto& t : texts) sst.AddString(t);
  // The buffer starts out as 100 'x' characters, so every read must replace its whole contents;
  // any leftover byte fails the comparison.
  std::string buffer(100, 'x');
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    // AddString hands back a key for the text, and indexing the SST with it gives the entry that
    // both ReadUtf8 and AsUtf8 take.
    const std::int32_t entry = sst[sst.AddString(texts[i])];
    sst.ReadUtf8(entry, buffer);
    // Streaming i names the text that failed.
    EXPECT_EQ(buffer, ToUtf8(texts[i])) << i;
    EXPECT_EQ(sst.AsUtf8(entry), ToUtf8(texts[i])) << i;
  }
}

TEST(Sheet, PageBreaksSortedUniqueAndClamped) {
  THPageBreakList h;
  // Row 10 twice (the first wins), rows out of order, and a count of 9 in a record
  // holding three entries.
  h.AddRecord(std::make_unique<THPageBreakRecord>(
      0x001B, Body().u16(9).u16(10).u16(0).u16(5).u16(3).u16(0).u16(255).u16(10).u16(1).u16(7)));
  // After its count word, the body holds three six-byte entries, (10, 0, 5), (3, 0, 255) and (10,
  // 1, 7): 2 + 18 = 20 bytes, so only three entries are read. Sorting and dropping the later row
  // 10 leaves rows 3 and 10, and row 10 keeps the 5 from its first entry.
  ASSERT_EQ(h.Count(), 2u);
  EXPECT_EQ(h[0].BreakData.Row, 3u);
  EXPECT_EQ(h[1].BreakData.Row, 10u);
  EXPECT_EQ(h[1].BreakData.Col2, 5u);
  EXPECT_TRUE(h.HasPageBreak(10));
  EXPECT_FALSE(h.HasPageBreak(4));
  std::size_t at = 0;
  EXPECT_FALSE(h.Find(4, at));
  // A failed Find reports where the row would be inserted: row 4 falls between rows 3 and 10, so
  // at is 1.
  EXPECT_EQ(at, 1u);
  TVPageBreakList v;
  // The count word says 2, but 2 + 6 = 8 bytes hold only one entry; its last word, 65535, survives
  // as Row2.
  v.AddRecord(std::make_unique<TVPageBreakRecord>(0x001A, Body().u16(2).u16(6).u16(0).u16(65535)));  // one entry
  ASSERT_EQ(v.Count(), 1u);
  EXPECT_EQ(v[0].BreakData.Row2, 65535u);
  for (int r = 0; r < 1025; ++r) v.AddBreak(100 + r);  // 1026 breaks now
  try {
    // This 1027th break is expected to throw; reaching ADD_FAILURE means it was accepted.
    v.AddBreak(5000);
    ADD_FAILURE();
  } catch (const EExcelException& e) {
    EXPECT_STREQ(e.what(), "Too many manual Page breaks for this sheet");
  }
}

// failure holds the expected exception text, and an empty string means the load must succeed.
struct CondFmtCase {
  const char* name;
  Stream stream;  // the sheet after its BOF
  const char* failure;
};

class ConditionalFormats : public ::testing::TestWithParam<CondFmtCase> {};

// Wraps the body between a BOF and an EOF, loads it into the caller's ws so that a passing case
// can be inspected afterwards, and returns the exception text, or an empty string when loading
// succeeds. Only EExcelException is caught here.
std::string LoadFailure(const Stream& body, TWorkSheet& ws) {
  Stream s;
  s.bof();
  s.b.insert(s.b.end(), body.b.begin(), body.b.end());
  s.eof();
  TSST sst;
  try {
    TMemoryRecordStream in(s.b, MakeRecord);
    TRecordHeader h;
    ReadRecordHeader(in, h);
    auto first = LoadRecord(in, h);
    ws.LoadFromStream(in, h, std::unique_ptr<TBOFRecord>(static_cast<TBOFRecord*>(first.release())), sst);
  } catch (const EExcelException& e) {
    return e.what();
  }
  return "";
}

TEST_P(ConditionalFormats, Load) {
  TWorkSheet ws(nullptr);
  EXPECT_EQ(LoadFailure(GetParam().stream, ws), GetParam().failure);
}

// A CF body whose second byte, 5, is the operator. The first length word, 3, covers the three
// trailing bytes returned as Formula1, and the zero second length leaves Formula2 empty, as
// ConditionalFormatRangesMayContinue checks.
const Bytes kCf = Body().u8(1).u8(5).u16(3).u16(0).u32(0).zeros(6).u8(0x1E).u16(7);

// A CONDFMT body holds the number of CF records, a flag word, an eight-byte overall range, and
// then a count of eight-byte ranges. TooFewRules announces 2 CF records but a NUMBER follows its
// single CF. RangesRunPastTheRecord announces 3 ranges but holds only one.
INSTANTIATE_TEST_SUITE_P(
    Sheet, ConditionalFormats,
    ::testing::Values(
        CondFmtCase{"TooFewRules", Stream().rec(0x01B0, Body().u16(2).u16(1).zeros(8).u16(0)).rec(0x01B1, kCf).number(0, 0, 1),
                    "Invalid conditional format record"},
        CondFmtCase{"RangesRunPastTheRecord", Stream().rec(0x01B0, Body().u16(0).u16(1).zeros(8).u16(3).zeros(8)),
                    "Error reading record"},
        CondFmtCase{"Whole", Stream().rec(0x01B0, Body().u16(1).u16(1).zeros(8).u16(1).u16(2).u16(9).u16(1).u16(1)).rec(0x01B1, kCf), ""}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(Sheet, ConditionalFormatRangesMayContinue) {
  TWorkSheet ws(nullptr);
  Stream s;
  // The CONDFMT record stops halfway through its first range. The CONTINUE supplies the rest of
  // that range and then the whole second range, rows 5 to 9 by columns 3 to 4.
  s.rec(0x01B0, Body().u16(1).u16(3).u16(0).u16(9).u16(0).u16(4).u16(2).u16(0).u16(4))
      .rec(0x003C, Body().u16(0).u16(0).u16(5).u16(9).u16(3).u16(4))
      .rec(0x01B1, kCf);
  ASSERT_EQ(LoadFailure(s, ws), "");
  ASSERT_EQ(ws.FRanges.Count(), 1u);
  const auto* cf = dynamic_cast<const TCondFmt*>(ws.FRanges[0]);
  ASSERT_NE(cf, nullptr);
  EXPECT_EQ(cf->Flag, 3u);
  EXPECT_EQ(cf->AllRange, (TExcelRange{0, 9, 0, 4}));
  ASSERT_EQ(cf->RangeValuesList.Count(), 2u);
  EXPECT_EQ(cf->RangeValuesList[1], (TExcelRange{5, 9, 3, 4}));
  ASSERT_EQ(cf->CFs.Count(), 1u);
  EXPECT_EQ(cf->CFs[0]->Op(), 5u);
  // Formula1 is the three bytes that kCf's first length word covers.
  EXPECT_EQ(cf->CFs[0]->Formula1(), (Bytes{0x1E, 7, 0}));
  EXPECT_TRUE(cf->CFs[0]->Formula2().empty());
}

TEST(Sheet, ChartReferenceCacheFollowsTheList) {
  TChartRecordList list;
  // A record with another id joins the list but not AICache.
  list.Add(std::make_unique<TBaseRecord>(0x1033, Bytes{}));
  list.Add(MakeRecord(0x1051, Body().u16(1).u32(0).u16(50).u8(0x3A)));  // FLen past the body
  list.Add(MakeRecord(0x1051, Body().u16(1).u32(0).u16(0)));
  ASSERT_EQ(list.AICache.size(), 2u);
  // FLen claims 50, but the record ends one byte after that field, so the cached record reports 1.
  EXPECT_EQ(list.AICache[0]->FLen(), 1u);
  // Index 1 is the first 0x1051 record; deleting it from the list also drops it from the cache,
  // which leaves the record whose FLen is 0.
  list.Delete(1);
  ASSERT_EQ(list.AICache.size(), 1u);
  EXPECT_EQ(list.AICache[0]->FLen(), 0u);
  // Clear empties the cache together with the list.
  list.Clear();
  EXPECT_TRUE(list.AICache.empty());
}

}  // namespace
}  // namespace xls
