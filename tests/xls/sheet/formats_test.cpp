/*
 * Tests the record classes that unpack workbook formatting. FONT, FORMAT, XF and PALETTE bodies
 * are built byte by byte with Body, wrapped in records and unfolded into TVnt structures. The
 * fixture fills a font list and starts with an empty format list, and Unfold resolves an XF record
 * against both with day-first locale settings. Other tests cover 16-bit text, CONTINUE records,
 * bodies that are too short and palette index checks.
 */
#include "xls/sheet/formats.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sheet_test_util.h"

namespace xls {
namespace {

using testing_util::Body;
using testing_util::Bytes;

constexpr std::uint16_t kIdXF = 0x00E0, kIdFont = 0x0031, kIdFormat = 0x041E, kIdPalette = 0x0092;

TFormatSettings DayFirst() {
  TFormatSettings s;
  s.ShortDateFormat = "dd/MM/yyyy";
  s.DateSeparator = "/";
  s.TimeSeparator = ":";
  return s;
}

// Lays out 14 bytes of fixed fields, then the name length, an option byte of 0 for 8-bit
// characters, and the name. The defaults give weight 400, no style bits and the automatic colour
// 0x7FFF.
Bytes Font(std::string_view name, unsigned weight = 400, unsigned options = 0, unsigned colour = 0x7FFF,
           unsigned escapement = 0, unsigned underline = 0) {
  return Body()
      .u16(220)          // height, twips
      .u16(options)      // bit 1 italic, bit 3 strikeout
      .u16(colour)
      .u16(weight)
      .u16(escapement)
      .u8(underline)
      .u8(2)             // family
      .u8(0xEE)          // character set
      .u8(0)
      .u8(unsigned(name.size()))
      .u8(0)             // 8-bit characters
      .text8(name);
}

// Writes the format id, the character count, an option byte of 0 for 8-bit text, and then the
// text.
Bytes Format(unsigned id, std::string_view text) {
  return Body().u16(id).u16(unsigned(text.size())).u8(0).text8(text);
}

// Every field defaults to zero, so a designated initializer sets only the fields a test checks. XF
// writes these fields into a 20-byte body.
struct XFFields {
  unsigned font = 0, format = 0, protection = 0, align = 0, rotation = 0, indent = 0;
  unsigned borderLR = 0, borderTB = 0;    // bytes 10 and 11
  unsigned colourLR = 0;                  // word at 12
  std::uint32_t colourTBD = 0;            // dword at 14
  unsigned fill = 0;                      // word at 18
};

Bytes XF(const XFFields& f) {
  return Body()
      .u16(f.font).u16(f.format).u16(f.protection)
      .u8(f.align).u8(f.rotation).u8(f.indent).u8(0)
      .u8(f.borderLR).u8(f.borderTB).u16(f.colourLR).u32(f.colourTBD).u16(f.fill);
}

class FormatsFixture : public ::testing::Test {
 protected:
  // The fonts are named after the index that should reach them, which is why position 4 holds
  // "F5".
  void SetUp() override {
    for (const char* n : {"F0", "F1", "F2", "F3", "F5", "F6"})
      fonts.Add(std::make_unique<TFontRecord>(kIdFont, Font(n)));
  }
  // Builds an XF record from the fields and resolves its font and format ids against the fixture
  // lists.
  TVntFormat Unfold(const XFFields& f) {
    return TXFRecord(kIdXF, XF(f)).VntFormat(fonts, formats, DayFirst());
  }
  TFontRecordList fonts;
  TFormatRecordList formats;
};

TEST_F(FormatsFixture, FontIndexSkipsTheMissingFontFour) {
  // BIFF8 never stores font 4: indexes 0-3 are positions 0-3, index n >= 5 is n - 1.
  const std::pair<unsigned, const char*> table[] = {
      {0, "F0"}, {3, "F3"}, {4, "F3"}, {5, "F5"}, {6, "F6"}, {7, "F0"}, {0xFFFF, "F0"}};
  // Index 4 resolves to F3, and indexes past the list, such as 7 and 0xFFFF, fall back to font 0
  // instead of failing.
  for (const auto& [index, name] : table)
    EXPECT_EQ(Unfold({.font = index}).Font.Name, name) << "font index " << index;
}

TEST(FontRecord, UnfoldsStyleColourAndUnderline) {
  struct Case {
    Bytes body;
    std::uint8_t styleBits;
    TVntUnderline underline;
    std::int32_t colour;
  };
  // Bold needs a weight of exactly 700. Option bit 1 is italic and bit 3 is strikeout. Escapement
  // 1 is superscript and 2 is subscript. Underline codes 1, 2, 0x21 and 0x22 map to the four
  // underline kinds, while 3 gives none. Colours follow the font rule, so 8, 10 and 63 become 1, 3
  // and 56.
  const Case table[] = {
      {Font("a", 700), 1 << flsBold, fu_None, 32760},              // bold is exactly 700
      {Font("a", 800), 0, fu_None, 32760},
      {Font("a", 400, 0x02), 1 << flsItalic, fu_None, 32760},
      {Font("a", 400, 0x08, 10), 1 << flsStrikeOut, fu_None, 3},    // red, position 3
      {Font("a", 400, 0, 8, 1), 1 << flsSuperscript, fu_None, 1},
      {Font("a", 700, 0x0A, 63, 2, 0x22),
       (1 << flsBold) | (1 << flsItalic) | (1 << flsStrikeOut) | (1 << flsSubscript), fu_DoubleAccounting, 56},
      {Font("a", 400, 0, 8, 0, 1), 0, fu_Single, 1},
      {Font("a", 400, 0, 8, 0, 2), 0, fu_Double, 1},
      {Font("a", 400, 0, 8, 0, 0x21), 0, fu_SingleAccounting, 1},
      {Font("a", 400, 0, 8, 0, 0x03), 0, fu_None, 1},
  };
  for (std::size_t i = 0; i < std::size(table); ++i) {
    const TVntFont f = TFontRecord(kIdFont, table[i].body).VntFont();
    EXPECT_EQ(f.Style.Bits, table[i].styleBits) << "case " << i;
    EXPECT_EQ(f.Underline, table[i].underline) << "case " << i;
    EXPECT_EQ(f.ColorIndex, table[i].colour) << "case " << i;
    EXPECT_EQ(f.Size20, 220);
    EXPECT_EQ(f.Family, 2);
    EXPECT_EQ(f.CharSet, 0xEE);
  }
}

TEST(FontRecord, NameWithSixteenBitCharactersAndAcrossContinue) {
  // "Été" as 16-bit characters.
  Bytes wide = Body().zeros(14).u8(3).u8(1).u16(0xC9).u16('t').u16(0xE9);
  // An option byte of 1 marks 16-bit characters, and the name comes back as UTF-8.
  EXPECT_EQ(TFontRecord(kIdFont, wide).Name(), "\xC3\x89t\xC3\xA9");

  // "Arial" cut after "Ar"; the continuation starts with its own option byte.
  TFontRecord split(kIdFont, Body().zeros(14).u8(5).u8(0).text8("Ar"));
  // The continuation body starts with its own option byte, and then the remaining three characters
  // follow.
  split.AddContinue(std::make_unique<TContinueRecord>(0x3C, Body().u8(0).text8("ial")));
  EXPECT_EQ(split.Name(), "Arial");

  // A name longer than the record and its continuations.
  TFontRecord cut(kIdFont, Body().zeros(14).u8(9).u8(0).text8("Ar"));
  // The name claims 9 characters but only 2 exist. The inner try checks the message and rethrows,
  // so EXPECT_THROW still sees the exception.
  EXPECT_THROW(
      {
        try { (void)cut.Name(); } catch (const EExcelException& e) {
          EXPECT_STREQ(e.what(), "Error reading record");
          throw;
        }
      },
      EExcelException);
}

TEST_F(FormatsFixture, BordersFillAndAlignment) {
  XFFields f;
  f.borderLR = 0x21;                   // left thin, right medium
  f.borderTB = 0xD3;                   // top dashed, bottom slanted dash-dot
  // Bits 0-6 hold the left colour, bits 7-13 the right colour, and bits 14-15 the diagonal flags,
  // where 3 means both diagonals.
  f.colourLR = 0 | (10u << 7) | (3u << 14);            // left colour 0, right 10, both diagonals
  // Bits 0-6 hold the top colour, bits 7-13 the bottom colour, bits 14-20 the diagonal colour, and
  // bits 21-24 the diagonal style (7 gives hair). Bits 26 and up hold the fill code, and code 1
  // comes out as pattern 2.
  f.colourTBD = 8u | (63u << 7) | (12u << 14) | (7u << 21) | (1u << 26);  // solid fill code 1
  f.fill = 64u | (65u << 7);           // system foreground and background
  f.align = 0x02 | 0x08 | (1u << 4);   // centre, wrap, vertically centred
  f.rotation = 255;
  f.indent = 0x13;                     // indent 3, shrink to fit
  f.protection = 0x0003 | (5u << 4);   // locked, hidden, parent XF 5
  const TVntFormat v = Unfold(f);

  // The low nibble of each border byte gives the first side's style and the high nibble the second
  // side's. Colours follow the border rule, so 12 becomes 5 and 63 becomes 56.
  EXPECT_EQ(v.Borders.Left, (TVntOneBorder{fbs_Thin, 1}));       // colour 0 lifted to 1
  EXPECT_EQ(v.Borders.Right, (TVntOneBorder{fbs_Medium, 3}));
  EXPECT_EQ(v.Borders.Top, (TVntOneBorder{fbs_Dashed, 1}));
  EXPECT_EQ(v.Borders.Bottom, (TVntOneBorder{fbs_Slanted_dash_dot, 56}));
  EXPECT_EQ(v.Borders.Diagonal, (TVntOneBorder{fbs_Hair, 5}));
  EXPECT_EQ(v.Borders.DiagonalStyle, fdb_Both);
  EXPECT_EQ(v.FillPattern, (TVntFillPattern{2, 57, 58}));
  EXPECT_EQ(v.HAlignment, fha_center);
  EXPECT_EQ(v.VAlignment, fva_center);
  EXPECT_TRUE(v.WrapText);
  EXPECT_TRUE(v.ShrinkToFit);
  EXPECT_EQ(v.Indent, 3);
  EXPECT_EQ(v.Rotation, 255);
  EXPECT_TRUE(v.Locked);
  EXPECT_TRUE(v.Hidden);
  // Parent is compared with 0x50, which is the value 5 still in its shifted position.
  EXPECT_EQ(v.Parent, 0x50);

  // All zero: no fill gives pattern 1, fill colours below 8 go negative.
  const TVntFormat z = Unfold({});
  // Fill code 0 gives pattern 1, and fill colours pass through unclamped, so 0 becomes -7.
  EXPECT_EQ(z.FillPattern, (TVntFillPattern{1, -7, -7}));
  EXPECT_EQ(z.Borders.Left, (TVntOneBorder{fbs_None, 1}));
  EXPECT_FALSE(z.Locked);
  EXPECT_EQ(z.HAlignment, fha_general);
}

TEST_F(FormatsFixture, NumberFormatLookup) {
  // Out of id order on purpose: the first lookup sorts.
  formats.Add(std::make_unique<TFormatRecord>(kIdFormat, Format(165, "0.000")));
  formats.Add(std::make_unique<TFormatRecord>(kIdFormat, Format(14, "d-mmm-yy")));
  formats.Add(std::make_unique<TFormatRecord>(kIdFormat, Format(164, "\"Tel\" 00 00")));
  const std::pair<unsigned, const char*> table[] = {
      {14, "d-mmm-yy"},                 // a FORMAT record beats the locale-built text
      {22, "dd/mm/YYYY hh:mm"},         // locale-built
      {164, "\"Tel\" 00 00"},
      {165, "0.000"},
      {2, "0.00"},
      {0, ""},
      {200, ""}};                       // no record, not built in
  // A FORMAT record wins over built-in and locale-built texts. An id with neither a record nor a
  // built-in text gives an empty string.
  for (const auto& [id, text] : table)
    EXPECT_EQ(Unfold({.format = id}).Format, text) << "format id " << id;
  std::size_t at = 99;
  // A miss returns false and sets at to the insertion point in the sorted list 14, 164, 165, so
  // 100 lands at 1.
  EXPECT_FALSE(formats.Find(100, at));
  EXPECT_EQ(at, 1u);                    // between 14 and 164
}

TEST(FormatRecord, WideTextAndTextPastTheRecordFails) {
  TFormatRecord wide(kIdFormat, Body().u16(170).u16(2).u8(1).u16(0x20AC).u16('0'));
  // 16-bit text is converted to UTF-8, so 0x20AC becomes the three bytes E2 82 AC.
  EXPECT_EQ(wide.Value(), "\xE2\x82\xAC" "0");
  TFormatRecord shortText(kIdFormat, Body().u16(170).u16(8).u8(0).text8("0.0"));
  // The count claims 8 characters but only 3 follow.
  EXPECT_THROW((void)shortText.Value(), EExcelException);
}

TEST(ShortRecords, AreRefusedWhenBuilt) {
  // Returns the exception text, or "no failure" if construction succeeds.
  auto message = [](auto make) {
    try {
      make();
    } catch (const EExcelException& e) {
      return std::string(e.what());
    }
    return std::string("no failure");
  };
  // Bodies of 19, 15 and 3 bytes are refused by the constructors themselves, and the message gives
  // the record id in lowercase hex.
  EXPECT_EQ(message([] { TXFRecord(kIdXF, Bytes(19)); }), "Record with ID 0xe0 is invalid");
  EXPECT_EQ(message([] { TFontRecord(kIdFont, Bytes(15)); }), "Record with ID 0x31 is invalid");
  EXPECT_EQ(message([] { TFormatRecord(kIdFormat, Bytes(3)); }), "Record with ID 0x41e is invalid");
}

TEST(Palette, RecordReplacesDefaultsAndChecksItsCount) {
  Body b;
  b.u16(56);
  // Each entry sets a top byte of 0xAA, which GetColorPalette drops, and repeats i in the lower
  // three bytes.
  for (std::uint32_t i = 0; i < 56; ++i) b.u32(0xAA000000u | i * 0x010101u);
  TPaletteRecord palette(kIdPalette, b);
  EXPECT_EQ(GetColorPalette(&palette, 0), 0x000000u);
  EXPECT_EQ(GetColorPalette(&palette, 2), 0x020202u);   // reserved byte dropped
  EXPECT_EQ(GetColorPalette(&palette, 55), 0x373737u);
  EXPECT_EQ(GetColorPalette(nullptr, 2), 0x0000FFu);    // default red
  // Both paths accept only indexes 0-55. The property named in the message depends on whether a
  // record was passed.
  const std::tuple<const TPaletteRecord*, int, const char*> failures[] = {
      {&palette, 56, "The index \"56\" of the property \"Palette Color Index\" is not in the range 0-55"},
      {&palette, -1, "The index \"-1\" of the property \"Palette Color Index\" is not in the range 0-55"},
      {nullptr, 56, "The index \"56\" of the property \"Palette index\" is not in the range 0-55"},
      {nullptr, -1, "The index \"-1\" of the property \"Palette index\" is not in the range 0-55"}};
  for (const auto& [p, index, text] : failures) {
    try {
      (void)GetColorPalette(p, index);
      ADD_FAILURE() << "index " << index << " accepted";
    } catch (const EExcelException& e) {
      EXPECT_STREQ(e.what(), text);
    }
  }
  // A count larger than the entries present fails cleanly instead of reading on.
  TPaletteRecord truncated(kIdPalette, Body().u16(56).u32(0x123456));
  EXPECT_EQ(truncated.GetColor(0), 0x123456u);
  EXPECT_THROW((void)truncated.GetColor(1), EExcelException);
}

TEST(Palette, StandardRecordHoldsTheDefaultsAndTakesNewColours) {
  auto p = TPaletteRecord::CreateStandard();
  // A standard record starts with exactly the default palette, and SetColor then replaces single
  // entries.
  for (int i = 0; i < 56; ++i) ASSERT_EQ(p->GetColor(i), GetColorPalette(nullptr, i));
  p->SetColor(3, 0x00ABCDEF);
  EXPECT_EQ(p->GetColor(3), 0x00ABCDEFu);
}

}  // namespace
}  // namespace xls
