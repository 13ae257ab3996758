/*
 * Checks the fixed tables the sheet reader relies on: built-in number format texts by id, the
 * default palette, the rules that turn font, border and fill colour indexes into palette
 * positions, RK number decoding and error code texts. Format ids 14 and 22 are the only texts
 * built from a locale, using its short date pattern and separators. Each test builds its inputs
 * directly and compares them with literal expected values, so no state is shared between tests.
 */
#include "xls/sheet/format_tables.h"

#include <gtest/gtest.h>

#include "xls/records/cell_value.h"

namespace xls {
namespace {

// Fills only the three settings these cases vary and leaves every other field of TFormatSettings
// at its default.
TFormatSettings Locale(std::string shortDate, std::string dateSep, std::string timeSep) {
  TFormatSettings s;
  s.ShortDateFormat = std::move(shortDate);
  s.DateSeparator = std::move(dateSep);
  s.TimeSeparator = std::move(timeSep);
  return s;
}

struct LocaleCase {
  const char* shortDate;
  const char* dateSep;
  const char* timeSep;
  const char* id14;
  const char* id22;
  // Lets gtest label a failing parameter by its short date pattern instead of dumping raw bytes.
  friend void PrintTo(const LocaleCase& c, std::ostream* os) { *os << '"' << c.shortDate << '"'; }
};

class LocaleBuiltDates : public ::testing::TestWithParam<LocaleCase> {};

// The expected texts put day, month and year in the pattern's order, joined by the locale's date
// separator, and id 22 adds hour and minute joined by the time separator; "yyyy-MM-dd" with "-"
// and "." gives "YYYY-mm-dd hh.mm".
TEST_P(LocaleBuiltDates, FollowTheOrderOfTheFirstDateLetter) {
  const auto& c = GetParam();
  const auto locale = Locale(c.shortDate, c.dateSep, c.timeSep);
  EXPECT_EQ(BuiltInFormat(14, locale), c.id14);
  EXPECT_EQ(BuiltInFormat(22, locale), c.id22);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleBuiltDates,
    ::testing::Values(LocaleCase{"dd/MM/yyyy", "/", ":", "dd/mm/YYYY", "dd/mm/YYYY hh:mm"},
                      LocaleCase{"M/d/yyyy", "/", ":", "mm/dd/YYYY", "mm/dd/YYYY hh:mm"},
                      LocaleCase{"yyyy-MM-dd", "-", ".", "YYYY-mm-dd", "YYYY-mm-dd hh.mm"},
                      // Quoted text before the first letter is skipped over.
                      LocaleCase{"'Le' D.M.Y", ".", "h", "dd.mm.YYYY", "dd.mm.YYYY hhhmm"},
                      // No date letter at all, or no pattern: the fixed fallback.
                      LocaleCase{"", "-", ".", "mm/dd/YYYY", "mm/dd/YYYY hh:mm"},
                      LocaleCase{"--//", "-", ".", "mm/dd/YYYY", "mm/dd/YYYY hh:mm"}));

// Ids without a built-in text yield an empty string rather than failing, and that includes
// negative ids and ids past the table.
TEST(BuiltInFormats, FixedTextsAndGaps) {
  const auto locale = Locale("dd/MM/yyyy", "/", ":");
  const std::pair<int, const char*> table[] = {
      {0, ""},          {1, "0"},         {4, "#,##0.00"}, {5, ""},          {8, ""},
      {9, "0%"},        {13, "# ?\?/??"},  {15, "DD-MMM-YY"}, {19, "h:mm:ss AM/PM"},
      {21, "hh:mm:ss"}, {23, ""},         {36, ""},         {38, "#,##0 _$;[Red]-#,##0 _$"},
      {41, ""},         {44, ""},         {47, "mm:ss,0"},  {49, "@"},
      {50, ""},         {200, ""},        {-1, ""},         {0xFFFF, ""}};
  for (const auto& [id, text] : table) EXPECT_EQ(BuiltInFormat(id, locale), text) << "id " << id;
}

// Entries keep red in the low byte, so RGB red FF0000 is stored as 0x0000FF.
TEST(DefaultPalette, RedLowByteAndKnownPositions) {
  const auto& p = DefaultPalette();
  EXPECT_EQ(p[0], 0x000000u);
  EXPECT_EQ(p[2], 0x0000FFu);   // FF0000 red, red in the low byte
  EXPECT_EQ(p[4], 0xFF0000u);   // 0000FF blue
  EXPECT_EQ(p[16], 0xFF9999u);  // 9999FF
  EXPECT_EQ(p[55], 0x333333u);
}

// Font colour 0x7FFF means automatic and maps to 32760, and other font colours drop by 7, so 10
// becomes 3. Border indexes also drop by 7 but are clamped at 1. Fill indexes drop by 7 with no
// clamp, so 0 becomes -7, and the system codes 64 and 65 become 57 and 58.
TEST(ColourPositions, EachSourceHasItsOwnRule) {
  EXPECT_EQ(FontColorToPosition(0x7FFF), 32760);  // automatic
  EXPECT_EQ(FontColorToPosition(10), 3);           // red
  EXPECT_EQ(BorderColorToPosition(0), 1);          // never below 1
  EXPECT_EQ(BorderColorToPosition(8), 1);
  EXPECT_EQ(BorderColorToPosition(63), 56);
  EXPECT_EQ(FillColorToPosition(64), 57);          // system foreground
  EXPECT_EQ(FillColorToPosition(65), 58);          // system background
  EXPECT_EQ(FillColorToPosition(0), -7);
}

struct RKCase {
  std::uint32_t word;
  double value;
  friend void PrintTo(const RKCase& c, std::ostream* os) { *os << std::hex << "0x" << c.word; }
};

class RKNumbers : public ::testing::TestWithParam<RKCase> {};

// If bit 1 of the word is set, its upper 30 bits are a signed integer; otherwise the word is the
// upper half of a double. Bit 0 divides the result by 100. For example, 0x643 has both bits set,
// 0x643 >> 2 = 400, and 400 / 100 = 4.
TEST_P(RKNumbers, Decode) { EXPECT_DOUBLE_EQ(DecodeRK(GetParam().word), GetParam().value); }

INSTANTIATE_TEST_SUITE_P(
    Words, RKNumbers,
    ::testing::Values(RKCase{0x00000002, 0.0},          // integer 0
                      RKCase{0xFFFFFFFE, -1.0},         // integer -1, sign extended
                      RKCase{0x00000643, 4.0},          // integer 400 / 100
                      RKCase{0x7FFFFFFE, 536870911.0},  // largest 30-bit integer
                      RKCase{0x80000002, -536870912.0}, // smallest 30-bit integer
                      RKCase{0x3FF00000, 1.0},          // double 1.0 (upper word)
                      RKCase{0x3FF00001, 0.01},         // double 1.0 / 100
                      RKCase{0xC0240000, -10.0}));      // double -10.0

// Only these seven codes have texts, and any other code returns nullptr, so callers must check
// before printing.
TEST(ErrorCodes, SevenTextsAndNothingElse) {
  const std::pair<std::uint8_t, const char*> table[] = {
      {0x00, "#NULL!"}, {0x07, "#DIV/0!"}, {0x0F, "#VALUE!"}, {0x17, "#REF!"},
      {0x1D, "#NAME?"}, {0x24, "#NUM!"},   {0x2A, "#N/A"}};
  for (const auto& [code, text] : table) EXPECT_STREQ(ErrorCodeText(code), text);
  for (int code : {0x01, 0x2B, 0xFF}) EXPECT_EQ(ErrorCodeText(std::uint8_t(code)), nullptr);
}

}  // namespace
}  // namespace xls
