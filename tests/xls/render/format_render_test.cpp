/*
 * Checks how FormatCellValue renders numbers, dates, times, texts and booleans through spreadsheet
 * number formats, with English and French settings compared case by case. The parameterised Shows
 * test renders each Case in both locales. It also renders through the overload that writes into an
 * existing string, which must give the same text and colour as the returning overload. Further
 * tests cover 1904 dates, colour tags, IsDateTimeFormat, malformed formats that must still return
 * text, and extreme values. PatternLength times patterns of growing length to show the cost stays
 * linear. The last test checks that default settings are read without touching the process C
 * locale.
 */
#include "xls/render/format_render.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <limits>
#include <string>

namespace xls {
namespace {

// The fixed English and French settings. As the cases show, French uses a comma as the decimal
// separator and a narrow no-break space to group thousands.
const TFormatSettings& En() { return TFormatSettings::English(); }
const TFormatSettings& Fr() { return TFormatSettings::French(); }

// One expectation: a value, a format, and the exact UTF-8 text expected for each locale. The
// string_view fields point at literals, so they stay valid for the whole run.
struct Case {
  TVarValue value;
  std::string_view format;
  std::string_view en;  // shown with the English settings
  std::string_view fr;  // shown with the French settings
};

// Lets gtest print a failing Case readably. Text kinds are printed in quotes, integers and
// booleans through Int, and every other kind through Float.
void PrintTo(const Case& c, std::ostream* os) {
  *os << "format \"" << c.format << "\" value ";
  if (c.value.IsStringKind()) {
    *os << '"' << c.value.Text << '"';
  } else if (c.value.IsIntegerKind() || c.value.Kind == TVarKind::vkBoolean) {
    *os << c.value.Int;
  } else {
    *os << c.value.Float;
  }
}

class Shows : public ::testing::TestWithParam<Case> {};

// The colour argument is passed by reference and can be changed by a colour tag. Here only the
// text is compared in both locales.
TEST_P(Shows, WhatASpreadsheetShowsInBothLocales) {
  const Case& c = GetParam();
  std::uint32_t color = 0;
  EXPECT_EQ(FormatCellValue(c.value, c.format, false, color, &En()), c.en);
  EXPECT_EQ(FormatCellValue(c.value, c.format, false, color, &Fr()), c.fr);
  // The same written over a buffer that holds another text, with the same colour.
  std::uint32_t returned = 1, written = 1;
  std::string out = "a longer text from an earlier cell";
  FormatCellValue(out, c.value, c.format, false, written, &En());
  EXPECT_EQ(out, FormatCellValue(c.value, c.format, false, returned, &En()));
  EXPECT_EQ(written, returned);
}

TVarValue N(double v) { return TVarValue::Number(v); }
TVarValue I(std::int64_t v) { return TVarValue::Integer(v); }
TVarValue S(const char* s) { return TVarValue::String(s); }

// What contact sheets hold: postcodes, phone numbers kept as numbers, dates.
INSTANTIATE_TEST_SUITE_P(
    ContactSheets, Shows,
    ::testing::Values(Case{N(75001), "00000", "75001", "75001"},
                      Case{N(1000), "00000", "01000", "01000"},
                      Case{N(612345678), "0#########", "0612345678", "0612345678"},
                      Case{N(612345678), "00 00 00 00 00", "06 12 34 56 78", "06 12 34 56 78"},
                      Case{N(612345678), "0# ## ## ## ##", "06 12 34 56 78", "06 12 34 56 78"},
                      // Escaped and quoted separators stay literal, even a dot between digits.
                      Case{N(612345678), "00\\.00\\.00\\.00\\.00", "06.12.34.56.78", "06.12.34.56.78"},
                      Case{N(612345678), "0#\".\"##\".\"##\".\"##\".\"##", "06.12.34.56.78", "06.12.34.56.78"},
                      Case{N(612345678), "0#\" \"##\" \"##\" \"##\" \"##", "06 12 34 56 78", "06 12 34 56 78"},
                      Case{N(612345678), "\"+33 \"0 00 00 00 00", "+33 6 12 34 56 78", "+33 6 12 34 56 78"},
                      // The digits of one number are spread over all placeholders of the section.
                      Case{N(1234567890), "[<=9999999]###-####;(###) ###-####", "(123) 456-7890", "(123) 456-7890"},
                      Case{N(5551234), "[<=9999999]###-####;(###) ###-####", "555-1234", "555-1234"},
                      Case{N(12345678901), "(###) ###-####", "(1234) 567-8901", "(1234) 567-8901"},
                      Case{N(123456789), "###\\-##\\-####", "123-45-6789", "123-45-6789"},
                      // An escaped separator right after a literal is still a separator,
                      // not something that cuts the number in two.
                      Case{N(1234567890), "(###)\\ ###-####", "(123) 456-7890", "(123) 456-7890"},
                      Case{N(5551234), "(###)\\ ###\\-####", "() 555-1234", "() 555-1234"},
                      Case{N(-1234567890), "(###)\\ ###-####", "(-123) 456-7890", "(-123) 456-7890"},
                      Case{N(612345678), "(0)\\ #\\ ##\\ ##\\ ##\\ ##", "(0) 6 12 34 56 78", "(0) 6 12 34 56 78"},
                      Case{N(33612345678), "\"+\"##)\\ #\\ ##\\ ##\\ ##\\ ##", "+33) 6 12 34 56 78", "+33) 6 12 34 56 78"},
                      Case{N(33612345678), "General", "33612345678", "33612345678"},
                      Case{N(33612345678), "", "33612345678", "33612345678"},
                      Case{N(45000), "dd/mm/yyyy", "15/03/2023", "15/03/2023"},
                      Case{N(45000), "d mmmm yyyy", "15 March 2023", "15 mars 2023"},
                      Case{N(45000), "DD-MMM-YY", "15-Mar-23", "15-mars-23"},
                      Case{N(45000), "dddd d mmm", "Wednesday 15 Mar", "mercredi 15 mars"},
                      Case{N(45000), "dd\" de \"mmmm", "15 de March", "15 de mars"},
                      Case{N(45000), "mmm d, yyyy", "Mar 15, 2023", "mars 15, 2023"},
                      Case{N(45000), "yyyy-mm-dd", "2023-03-15", "2023-03-15"}));

// With #,##0.00, 1234.5 gives 1,234.50: the comma puts the thousands mark every three integer
// digits, and the decimals are padded with 0. Each % multiplies by 100, so 0.25 with 0.0%% gives
// 2500.0%%. A negative section written without a sign, such as (0.00), drops the minus. Sections
// with a condition are tried in order, and a value that matches none of them fills the cell with
// #.
INSTANTIATE_TEST_SUITE_P(
    Numbers, Shows,
    ::testing::Values(Case{N(1234.5), "#,##0.00", "1,234.50", "1\u202F234,50"},
                      Case{N(1234567.891), "#,##0.00", "1,234,567.89", "1\u202F234\u202F567,89"},
                      Case{N(1234.6), "0", "1235", "1235"},
                      Case{I(1234), "00000", "01234", "01234"},
                      Case{N(2.675), "0.00", "2.68", "2,68"},  // rounds the 15-digit value, not the binary one
                      Case{N(-0.001), "0.00", "0.00", "0,00"},
                      Case{N(5), "#.##", "5", "5"},
                      Case{N(0.5), "#.##", ".5", ",5"},
                      Case{N(0.25), "0%", "25%", "25%"},
                      Case{N(0.25), "0.0%%", "2500.0%%", "2500,0%%"},
                      Case{N(-5), "0.00;(0.00)", "(5.00)", "(5,00)"},
                      Case{N(0), "0.00;(0.00);\"zero\"", "zero", "zero"},
                      Case{N(-5), "0.00", "-5.00", "-5,00"},
                      Case{N(-5), "0;;0", "", ""},
                      Case{N(5), "[>100]0;0", "5", "5"},
                      Case{N(5), "[>100]0", "###################", "###################"},
                      Case{N(-5), "[<0]\"neg \"0;0", "neg 5", "neg 5"},
                      Case{N(12345), "0.00E+00", "1.23E+04", "1,23E+04"},
                      Case{N(0.000123), "0.00E+00", "1.23E-04", "1,23E-04"},
                      Case{N(99999), "0.0E+0", "1.0E+5", "1,0E+5"},
                      Case{N(1234.5), "[$\u20AC-40C] #,##0.00", "\u20AC 1,234.50", "\u20AC 1\u202F234,50"},
                      Case{N(1234.5), "#,##0.00 [$\u20AC-40C]", "1,234.50 \u20AC", "1\u202F234,50 \u20AC"},
                      // Currency signs stand unquoted in real workbooks and show as written.
                      Case{N(1234.5), "#,##0.00 \u20AC", "1,234.50 \u20AC", "1\u202F234,50 \u20AC"},
                      Case{N(-3), "\u00A3#,##0;-\u00A3#,##0", "-\u00A33", "-\u00A33"},
                      Case{N(5), "0 \u00A5", "5 \u00A5", "5 \u00A5"},
                      Case{N(1234.5), "#,##0.00 \"\u20AC\"", "1,234.50 \u20AC", "1\u202F234,50 \u20AC"},
                      Case{N(-1234.5), "#,##0.00_);(#,##0.00)", "(1,234.50)", "(1\u202F234,50)"},
                      Case{N(3.5), "0.00 \"kg\"", "3.50 kg", "3,50 kg"},
                      Case{N(3.5), "\"kg\" 0.00", "kg 3.50", "kg 3,50"},
                      Case{N(0.1 + 0.2), "General", "0.3", "0,3"},
                      Case{N(1e20), "General", "1E20", "1E20"},
                      Case{N(1.5e-7), "General", "1.5E-7", "1,5E-7"},
                      Case{N(-123.456), "General", "-123.456", "-123,456"}));

// Times are fractions of a day, so 0.75 is 18:00. The bracketed [h] keeps counting hours past 24,
// so 1.75 gives 42:00:00. mm directly before ss means minutes: 0.0038 days is 328.32 seconds,
// which shows as 05:28. A negative Number counts back from day 0, but a negative Date-kind value
// fills the cell with # except under [$-F800].
INSTANTIATE_TEST_SUITE_P(
    Times, Shows,
    ::testing::Values(Case{N(0.75), "hh:mm", "18:00", "18:00"},
                      Case{N(0.75), "h:mm AM/PM", "6:00 PM", "6:00 PM"},
                      Case{N(0.25), "h:mm AM/PM", "6:00 AM", "6:00 AM"},
                      Case{N(0.5), "hh:mm am/pm", "12:00 PM", "12:00 PM"},  // the locale's markers
                      Case{N(0.75), "h:mm A/P", "6:00 P", "6:00 P"},
                      Case{N(0.75), "AM/PM", "PM", "PM"},  // French writes no marker: "PM" is put in
                      Case{N(1.75), "[h]:mm:ss", "42:00:00", "42:00:00"},
                      Case{N(1.5), "[h]:mm", "36:00", "36:00"},
                      Case{N(-1.5), "[hh]", "-36", "-36"},
                      Case{N(1.5), "[h]", "36", "36"},
                      Case{N(0.3333333333), "[h]:mm:ss", "8:00:00", "8:00:00"},
                      Case{N(0.0038), "mm:ss", "05:28", "05:28"},  // minutes before seconds, not a month
                      Case{N(45000.75), "dd/mm/yyyy hh:mm", "15/03/2023 18:00", "15/03/2023 18:00"},
                      Case{N(45000.75), "[$-F800]", "Wednesday, March 15, 2023", "mercredi 15 mars 2023"},
                      Case{N(45000.75), "[$-F400]", "6:00:00 PM", "18:00:00"},
                      // Negative serial numbers count back from 30 December 1899.
                      Case{N(-1), "dd/mm/yyyy", "29/12/1899", "29/12/1899"},
                      Case{N(-1.25), "dd/mm/yyyy hh:mm", "29/12/1899 06:00", "29/12/1899 06:00"},
                      Case{TVarValue::Date(-1), "dd/mm/yyyy", "###################", "###################"},
                      Case{TVarValue::Date(-1), "[$-F800]", "Friday, December 29, 1899", "vendredi 29 décembre 1899"},
                      Case{TVarValue::Date(45000.75), "", "3/15/2023 6:00:00 PM", "15/03/2023 18:00:00"},
                      Case{TVarValue::Date(45000), "", "3/15/2023", "15/03/2023"},
                      Case{N(1e7), "dd/mm/yyyy", "##", "##"},
                      Case{N(1e7), "[h]", "240000000", "240000000"}));

// A text ignores purely numeric sections. Only a fourth section, or a section containing @, shapes
// it, and an empty fourth section shows nothing. Booleans show TRUE or FALSE under a number format
// or General, True under an empty format, and an Empty value shows nothing.
INSTANTIATE_TEST_SUITE_P(
    TextsAndBooleans, Shows,
    ::testing::Values(Case{S("Bob"), "@", "Bob", "Bob"},
                      Case{S("Bob"), "0;-0;0;\"Name: \"@", "Name: Bob", "Name: Bob"},
                      Case{S("Bob"), "0;-0;0;", "", ""},
                      Case{S("Bob"), "\"Mr \"@", "Mr Bob", "Mr Bob"},
                      Case{S("Bob"), "0.00", "Bob", "Bob"},
                      Case{S("#DIV/0!"), "0.00", "#DIV/0!", "#DIV/0!"},
                      Case{S("06 12 34 56 78"), "00 00 00 00 00", "06 12 34 56 78", "06 12 34 56 78"},
                      Case{TVarValue::Boolean(true), "0.00", "TRUE", "TRUE"},
                      Case{TVarValue::Boolean(false), "General", "FALSE", "FALSE"},
                      Case{TVarValue::Boolean(true), "", "True", "True"},
                      Case{TVarValue::Empty(), "0.00", "", ""}));

// Escaped letters, quoted separators and leading dots, as workbooks from other writers
// carry them.
INSTANTIATE_TEST_SUITE_P(
    EscapesAndQuotes, Shows,
    ::testing::Values(Case{N(0.5), ".00", ".50", ",50"},
                      Case{N(0.5), "$.00", "$.50", "$,50"},
                      Case{N(3000), "\\#\\r\\e\\c", "#rec", "#rec"},
                      Case{N(612345678), "\\#\\r\\e\\c 0", "#rec 612345678", "#rec 612345678"},
                      Case{N(39066.78333333338), "\\u\\n\\t\\i\\l\\ h:mm;@", "until 18:48", "until 18:48"},
                      Case{N(0.2260763888888889), "hh\":\"mm AM/PM", "05:25 AM", "05:25 AM"},
                      Case{N(0.2260763888888889), "h\" h \"mm", "5 h 25", "5 h 25"},
                      Case{N(0.0038), "mm\":\"ss", "05:28", "05:28"},
                      Case{N(45000.2260763888888889), "hh:mm dd/mm", "05:25 15/03", "05:25 15/03"}));

// The format table builds the built-in formats 14 and 22 from the locale's short date;
// each is shown in the locale it was built for.
TEST(BuiltInDateFormats, ShowTheLocalesOwnOrder) {
  // Capital YYYY is read as the year just like yyyy. Each order, month first or day first, is
  // rendered in the locale whose built-in format it is. The .75 fraction adds 18:00 wherever hh:mm
  // follows.
  std::uint32_t color = 0;
  const TVarValue v = N(45000.75);
  EXPECT_EQ(FormatCellValue(v, "mm/dd/YYYY", false, color, &En()), "03/15/2023");
  EXPECT_EQ(FormatCellValue(v, "mm/dd/YYYY hh:mm", false, color, &En()), "03/15/2023 18:00");
  EXPECT_EQ(FormatCellValue(v, "dd/mm/YYYY", false, color, &Fr()), "15/03/2023");
  EXPECT_EQ(FormatCellValue(v, "dd/mm/YYYY hh:mm", false, color, &Fr()), "15/03/2023 18:00");
}

// With the 1904 flag, date formats shift the serial number by the 1462-day difference between the
// two systems, so 45000 moves from 15/03/2023 to 16/03/2027. Durations in [h] and plain number
// formats are left unshifted.
TEST(Dates1904, AddTheOffsetToDatesOnly) {
  std::uint32_t color = 0;
  EXPECT_EQ(FormatCellValue(N(45000), "dd/mm/yyyy", true, color, &En()), "16/03/2027");
  EXPECT_EQ(FormatCellValue(N(45000), "[$-F800]", true, color, &En()), "Tuesday, March 16, 2027");
  EXPECT_EQ(FormatCellValue(N(1.5), "[h]:mm", true, color, &En()), "36:00");
  EXPECT_EQ(FormatCellValue(N(45000), "0", true, color, &En()), "45000");
}

// Colours come out with red in the low byte: Red is 0x0000FF and Blue is 0xFF0000. A tag only acts
// in the section that is actually used. A positive value leaves [Blue] in the negative section
// unused, and a text is not rendered by [Green]0.00, so in both cases the caller's 0x123456 stays.
TEST(ColorTags, ReplaceTheColourOnlyWhenTheNameMatchesExactly) {
  struct {
    TVarValue value;
    std::string_view format, text;
    std::uint32_t color;
  } const cases[] = {
      {N(1.25), "[Red]0.0", "1.3", 0x0000FF},
      {N(1.25), "[red]0.0", "1.3", 0x123456},  // unknown tag: skipped, colour kept
      {N(-2), "0.0;[Blue]-0.0", "-2.0", 0xFF0000},
      {N(2), "0.0;[Blue]-0.0", "2.0", 0x123456},
      {S("Bob"), "[Blue]General", "Bob", 0xFF0000},
      {S("Bob"), "[Green]", "Bob", 0x008000},
      {S("Bob"), "[Green]0.00", "Bob", 0x123456},
      {S("Bob"), "[Magenta]@", "Bob", 0xFF00FF},
  };
  for (const auto& c : cases) {
    std::uint32_t color = 0x123456;
    EXPECT_EQ(FormatCellValue(c.value, c.format, false, color, &En()), c.text) << c.format;
    EXPECT_EQ(color, c.color) << c.format;
  }
}

// Only the first section decides, so 0;dd/mm/yyyy is not a date format. AM/PM alone counts as both
// date and time, and mm beside ss counts as time only. The outputs start as true so that each case
// proves a false value was actually written.
TEST(IsDateTimeFormat, ReportsDateAndTimeCodesOfThePositiveSection) {
  struct {
    std::string_view format;
    bool result, date, time;
  } const cases[] = {
      {"dd/mm/yyyy", true, true, false}, {"0.00", false, false, false},    {"[$-F400]", true, false, true},
      {"[$-F800]", true, true, false},   {"hh:mm", true, false, true},      {"[h]:mm:ss", true, false, true},
      {"AM/PM", true, true, true},       {"mm:ss", true, false, true},      {"General", false, false, false},
      {"0;dd/mm/yyyy", false, false, false}, {"\"date\" 0", false, false, false}, {"", false, false, false},
  };
  for (const auto& c : cases) {
    bool date = true, time = true;
    EXPECT_EQ(IsDateTimeFormat(c.format, date, time, &En()), c.result) << c.format;
    EXPECT_EQ(date, c.date) << c.format;
    EXPECT_EQ(time, c.time) << c.format;
  }
}

// Formats no spreadsheet would write: rendering ends, shows something sensible and stays
// within the section.
TEST(BadFormats, NeverFailAndStayInTheirSection) {
  struct {
    std::string_view format, text;
  } const cases[] = {
      {"\"unterminated", "unterminated"},
      {"0.00 \"kg", "12.50 kg"},
      {"[Red", "12.5"},           // a bracket without its end: nothing is known there
      {"[$", "12.5"},
      {"[$\u20AC", ""},          // a currency tag without its end takes the rest
      {"0;[", "13"},
      {"0\\", "13"},
      {"dd\\", ""},               // an escape at the end drops its date run
      {"xyz", "12.5"},
      {"0 xyz", "12.5"},
      {"[<abc]0", "13"},          // not a number: skipped like any bracket group
      {"[>=1e400]0;0", "13"},
      {"0;0;0;0;0;0", "13"},
      {"\xC3", "12.5"},            // a lone lead byte
      {"0\xE2\x82", "12.5"},      // a cut character
  };
  for (const auto& c : cases) {
    std::uint32_t color = 0;
    EXPECT_EQ(FormatCellValue(N(12.5), c.format, false, color, &En()), c.text) << c.format;
  }
}

TEST(BadFormats, HugeValuesAndLongPatternsStayLinear) {
  std::uint32_t color = 0;
  // The value 1e300 has 301 integer digits, and grouping adds 100 commas, for 401 characters.
  const std::string big = FormatCellValue(N(1e300), "#,##0", false, color, &En());
  EXPECT_EQ(big.size(), 301u + 100u);
  EXPECT_EQ(big.substr(0, 8), "1,000,00");
  const std::string zeros(5000, '0');
  // 5000 zero placeholders pad 7 to 5000 characters. With a leading "0." the result is 7, the
  // point and 5000 decimals, for 5002 characters.
  EXPECT_EQ(FormatCellValue(N(7), zeros, false, color, &En()).size(), 5000u);
  EXPECT_EQ(FormatCellValue(N(7), "0." + zeros, false, color, &En()).size(), 5002u);
  EXPECT_EQ(FormatCellValue(N(std::numeric_limits<double>::quiet_NaN()), "0.00", false, color, &En()), "NAN");
  EXPECT_EQ(FormatCellValue(I(INT64_MIN), "", false, color, &En()), "-9223372036854775808");
  // Through 0;0 the value is rendered as a float, and the negative section drops the sign. Only 15
  // significant digits are kept, 922337203685478, followed by zeros, instead of the exact digits
  // shown with the empty format.
  EXPECT_EQ(FormatCellValue(I(INT64_MIN), "0;0", false, color, &En()), "9223372036854780000");
}

// The work for a pattern n times as long grows n times, not n * n times. The time is
// the thread's CPU time per call, the least of several rounds so that other work on
// the machine only ever makes a round slower; 8 times the length must cost less than
// 24 times as much, where a quadratic step would cost 64 times as much.
struct GrowthCase {
  const char* name;
  double value;
  std::string (*pattern)(std::size_t n);
};

// Keeps the calls from being optimised away.
volatile std::size_t g_rendered = 0;

// Uses the thread's CPU clock, so time spent waiting on other processes does not count. Each of 5
// rounds repeats the call until at least 5 ms have passed and takes the mean per call. The minimum
// over rounds is kept, since interference can only make a round slower.
double CpuSecondsPerCall(const GrowthCase& c, std::size_t n) {
  const std::string pattern = c.pattern(n);
  auto now = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  };
  double best = std::numeric_limits<double>::infinity();
  for (int round = 0; round < 5; ++round) {
    int calls = 0;
    const double start = now();
    double elapsed = 0;
    do {
      std::uint32_t color = 0;
      // Adding the size to a volatile makes each result observable, so the calls cannot be
      // dropped.
      g_rendered = g_rendered + FormatCellValue(N(c.value), pattern, false, color, &En()).size();
      ++calls;
      elapsed = now() - start;
    } while (elapsed < 0.005);
    best = std::min(best, elapsed / calls);
  }
  return best;
}

class PatternLength : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(PatternLength, CostGrowsLinearly) {
  // Lengths 2000 and 16000 give the factor of 8 that the bound of 24 is set against.
  const double small = CpuSecondsPerCall(GetParam(), 2000), large = CpuSecondsPerCall(GetParam(), 16000);
  EXPECT_LT(large, 24 * small) << "n: " << small << " s, 8n: " << large << " s";
}

// Each builder stresses one kind of scanning: integer zeros, decimals, grouping, one long quoted
// literal, escaped characters, and repeated date and time codes. The date pattern grows in
// 20-character steps, so its length is n rounded up to the next multiple of 20.
INSTANTIATE_TEST_SUITE_P(
    Patterns, PatternLength,
    ::testing::Values(
        GrowthCase{"IntegerZeros", 7, [](std::size_t n) { return std::string(n, '0'); }},
        GrowthCase{"DecimalZeros", 7.25, [](std::size_t n) { return "0." + std::string(n, '0'); }},
        GrowthCase{"GroupedDigits", 1234567, [](std::size_t n) { return "#,##" + std::string(n, '0'); }},
        GrowthCase{"QuotedText", 7, [](std::size_t n) { return "\"" + std::string(n, 'x') + "\"0"; }},
        GrowthCase{"EscapedText", 7, [](std::size_t n) {
                     std::string p;
                     for (std::size_t i = 0; i < n / 2; ++i) p += "\\x";
                     return p + "0";
                   }},
        GrowthCase{"DateCodes", 45000.5, [](std::size_t n) {
                     std::string p;
                     while (p.size() < n) p += "yyyy-mm-dd hh:mm:ss ";
                     return p;
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace xls

namespace xls {
namespace {

// The user's settings are read without switching the process's own C locale, which
// number parsing elsewhere relies on.
TEST(DefaultSettings, AreCompleteAndLeaveTheProcessLocaleAlone) {
  // Passing null to setlocale only queries the locale. The result is copied into a std::string
  // because a later setlocale call may overwrite the returned buffer.
  const std::string before = setlocale(LC_ALL, nullptr);
  const TFormatSettings& s = TFormatSettings::Default();
  EXPECT_EQ(setlocale(LC_ALL, nullptr), before);
  EXPECT_FALSE(s.DecimalSeparator.empty());
  EXPECT_FALSE(s.ShortDateFormat.empty());
  EXPECT_FALSE(s.LongMonthNames[11].empty());
  EXPECT_FALSE(s.ShortDayNames[6].empty());
  EXPECT_EQ(&TFormatSettings::Default(), &s);  // read once, then kept
  std::uint32_t color = 0;
  // With the settings argument left out, the defaults above are used. 00000 on a five-digit number
  // adds no padding in any locale.
  EXPECT_EQ(FormatCellValue(TVarValue::Number(75001), "00000", false, color), "75001");
}

}  // namespace
}  // namespace xls
