/*
 * Runs csv::ReadCsv over table-driven gtest cases. Each good case gives raw bytes plus the rows,
 * delimiter and encoding the reader must report, and each bad case gives bytes plus the exact
 * exception text. A separate test checks csv::IsValidUtf8 directly. A corpus test reads two files
 * from disk through csv::ReadCsvFile, so the build must define X2V_CORPUS_DIR and the files must
 * exist when the test runs. The fixture classes hold no state, and every case builds its input
 * inline.
 */
#include <gtest/gtest.h>

#include "base/excel_exception.h"
#include "csv/csv_reader.h"

namespace {

using csv::ReadCsv;
using csv::TCsvEncoding;
using Rows = std::vector<std::vector<std::string>>;

// One accepted input. Name becomes the gtest case name and Bytes go to ReadCsv unchanged. Expected
// holds the fields already converted to UTF-8, whatever the input encoding was, so a Windows-1252
// or UTF-16 case still lists UTF-8 text.
struct GoodCase {
  const char* Name;
  std::string Bytes;
  Rows Expected;
  char Delimiter;
  TCsvEncoding Encoding;
};

class CsvReadTest : public ::testing::TestWithParam<GoodCase> {};

// All three parts of the result are compared. A case that splits the fields correctly but reports
// the wrong delimiter or encoding still fails.
TEST_P(CsvReadTest, GivesTheFieldsAsWritten) {
  const auto& c = GetParam();
  const auto t = ReadCsv(c.Bytes);
  EXPECT_EQ(t.Rows, c.Expected);
  EXPECT_EQ(t.Delimiter, c.Delimiter);
  EXPECT_EQ(t.Encoding, c.Encoding);
}

using std::string_literals::operator""s;

// The ""s suffix matters for the cases that hold NUL bytes, because a plain literal would end the
// std::string at its first NUL. The lambda at the end turns each case's Name into its test name,
// so names must be unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvReadTest,
    ::testing::Values(
        GoodCase{"CommaCrLf", "Nom,Portable\r\nDupont,0612345678\r\n", {{"Nom", "Portable"}, {"Dupont", "0612345678"}},
                 ',', TCsvEncoding::ceUtf8},
        // A French spreadsheet's export: semicolons, commas inside the numbers, Windows-1252.
        GoodCase{"SemicolonWindows1252",
                 "Nom;Pr\xE9nom;Montant\nL\xE9vy;Z\xF6\x65;12,50\n",
                 {{"Nom", "Pr\xC3\xA9nom", "Montant"}, {"L\xC3\xA9vy", "Z\xC3\xB6\x65", "12,50"}}, ';',
                 TCsvEncoding::ceWindows1252},
        GoodCase{"Tab", "a\tb,c\n1\t2,3\n", {{"a", "b,c"}, {"1", "2,3"}}, '\t', TCsvEncoding::ceUtf8},
        GoodCase{"QuotesDoubledQuotesAndLineBreaks",
                 "Nom,Adresse\n\"Dupont, Jean\",\"1 rue \"\"Haute\"\"\r\n75001 Paris\"\n",
                 {{"Nom", "Adresse"}, {"Dupont, Jean", "1 rue \"Haute\"\r\n75001 Paris"}}, ',', TCsvEncoding::ceUtf8},
        // The delimiter inside quotes does not count when choosing it.
        GoodCase{"DelimiterChosenOutsideQuotes", "\"a;b;c\",x\n\"d;e;f\",y\n", {{"a;b;c", "x"}, {"d;e;f", "y"}}, ',',
                 TCsvEncoding::ceUtf8},
        GoodCase{"Utf8Bom", "\xEF\xBB\xBFNom;Ville\nB\xC3\xA9\x62\xC3\xA9;S\xC3\xA8te\n",
                 {{"Nom", "Ville"}, {"B\xC3\xA9\x62\xC3\xA9", "S\xC3\xA8te"}}, ';', TCsvEncoding::ceUtf8Bom},
        GoodCase{"Utf16LE", "\xFF\xFEN\0o\0m\0,\0\xE9\0\n\0a\0,\0b\0"s, {{"Nom", "\xC3\xA9"}, {"a", "b"}}, ',',
                 TCsvEncoding::ceUtf16LE},
        GoodCase{"Utf16BEWithSurrogatePair", "\xFE\xFF\0x\0,\xD8\x3D\xDE\x00"s, {{"x", "\xF0\x9F\x98\x80"}}, ',',
                 TCsvEncoding::ceUtf16BE},
        // Valid UTF-8 throughout except one byte: the whole file is Windows-1252, never
        // replacement characters in the middle.
        GoodCase{"InvalidUtf8FallsBackWhole", "caf\xC3\xA9,na\xEFve\n",
                 {{"caf\xC3\x83\xC2\xA9", "na\xC3\xAFve"}}, ',', TCsvEncoding::ceWindows1252},
        GoodCase{"UnassignedWindows1252BytesKeepTheirCodePoints", "a\x81,\x80\n",
                 {{"a\xC2\x81", "\xE2\x82\xAC"}}, ',', TCsvEncoding::ceWindows1252},
        // No number guessing and no trimming.
        GoodCase{"TextStaysAsWritten", "tel,cp\n0612345678, 01000 \n", {{"tel", "cp"}, {"0612345678", " 01000 "}}, ',',
                 TCsvEncoding::ceUtf8},
        // Extra fields are kept, short lines stay short, blank lines are no records.
        GoodCase{"RaggedLinesAndBlankLines", "a,b\n\n1,2,3\n4\n\n", {{"a", "b"}, {"1", "2", "3"}, {"4"}}, ',',
                 TCsvEncoding::ceUtf8},
        GoodCase{"LastLineWithoutBreakAndEmptyFields", "a,,\r\n,\"\",x", {{"a", "", ""}, {"", "", "x"}}, ',',
                 TCsvEncoding::ceUtf8},
        GoodCase{"CrOnlyLineEnds", "a;b\r1;2\r", {{"a", "b"}, {"1", "2"}}, ';', TCsvEncoding::ceUtf8},
        GoodCase{"OneColumn", "Email\nx@y.fr\n", {{"Email"}, {"x@y.fr"}}, ',', TCsvEncoding::ceUtf8},
        GoodCase{"Empty", "", {}, ',', TCsvEncoding::ceUtf8}),
    [](const auto& info) { return std::string(info.param.Name); });

// One refused input. Message must equal what() character for character, so rewording an error in
// the reader breaks these cases.
struct BadCase {
  const char* Name;
  std::string Bytes;
  const char* Message;
};

class CsvBadInputTest : public ::testing::TestWithParam<BadCase> {};

// FAIL() ends the test if ReadCsv returns normally. An exception of any type other than
// EExcelException escapes the catch, and gtest reports it as an error instead of a mismatch.
TEST_P(CsvBadInputTest, IsRefusedWithAClearMessage) {
  const auto& c = GetParam();
  try {
    ReadCsv(c.Bytes);
    FAIL() << "no failure";
  } catch (const xls::EExcelException& e) {
    EXPECT_STREQ(e.what(), c.Message);
  }
}

// NUL offsets are zero-based byte positions in the raw input. In "a,b\n1,2\0\n" the NUL is the
// eighth byte, so its offset is 7. A UTF-16 text with no BOM is not decoded; it is refused at its
// first NUL, offset 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsvBadInputTest,
    ::testing::Values(
        BadCase{"UnterminatedQuote", "a,b\n1,\"open\n2,3\n", "Unterminated quoted field starting on line 2"},
        BadCase{"NulByte", "a,b\n1,2\0\n"s, "The text file holds a NUL byte at offset 7"},
        BadCase{"Utf16WithoutBom", "a\0,\0b\0"s, "The text file holds a NUL byte at offset 1"},
        BadCase{"BinaryFile", "\x89PNG\r\n\x1A\n\x01\x02", "The file is not a text file"},
        BadCase{"Utf16NulCharacter", "\xFF\xFE" "a\0\0\0"s, "The file is not a text file"},
        BadCase{"Utf16OddLength", "\xFF\xFE" "a\0b"s, "The text file is not valid UTF-16"},
        BadCase{"Utf16LoneSurrogate", "\xFF\xFE\x00\xDC"s, "The text file is not valid UTF-16"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The first string is well formed. Each rejected string shows a different fault: an overlong form,
// an encoded surrogate, a code point above the Unicode range, a sequence cut short, a lone
// continuation byte and a five-byte lead.
TEST(CsvUtf8, RefusesOverlongSurrogateAndTruncatedSequences) {
  EXPECT_TRUE(csv::IsValidUtf8("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"));
  for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE2\x82", "\x80", "\xF8\x88\x80\x80\x80"})
    EXPECT_FALSE(csv::IsValidUtf8(bad)) << bad;
}

// ASSERT_EQ on the row count stops the test before Rows[0] is indexed, so a short result cannot
// read out of bounds.
TEST(CsvCorpus, ReadsTheContactExportsLikeTheirRecord) {
  // Field counts and the header of real exports (see the corpus comparison script for
  // the full check): a quoted field holding delimiters and line breaks, UTF-16.
  const std::string dir = std::string(X2V_CORPUS_DIR) + "-xlsx/csv/";
  const auto quote = csv::ReadCsvFile(dir + "mozilla__releases-comm-central__quote.csv");
  ASSERT_EQ(quote.Rows.size(), 2u);
  EXPECT_EQ(quote.Rows[0].size(), 37u);
  EXPECT_EQ(quote.Rows[0][0], "First Name");
  // Only encoding detection is checked for this file, not its rows.
  const auto utf16 = csv::ReadCsvFile(dir + "mozilla__releases-comm-central__utf16_addressbook.csv");
  EXPECT_EQ(utf16.Encoding, TCsvEncoding::ceUtf16LE);
}

}  // namespace
