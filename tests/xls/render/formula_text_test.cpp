/*
 * Drives FormulaText over hand-built token arrays and checks the text a formula bar would show, or
 * the exception message the call ends with. The fragment helpers spell tokens as hex text. Hex
 * turns that text into bytes, and Body adds the little-endian token length word and appends the
 * extra data. Render hands the bytes over with 2 as the third TTokenArray value, so the tokens
 * begin just after that word. FakeContext answers name, sheet, add-in, array and table lookups
 * from fixed data. Outcome folds an EExcelException into "error: " plus its message, so each
 * parameterised Case compares a single string.
 */
#include "xls/render/formula_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/excel_exception.h"

namespace xls {
namespace {

// Bytes from hex pairs; spaces only separate fields for the reader.
std::vector<std::uint8_t> Hex(std::string_view s) {
  // Spaces are dropped first, so a pair may straddle a field separator; a trailing odd digit is
  // ignored because the loop needs i + 1 inside the string.
  std::vector<std::uint8_t> out;
  std::string digits;
  for (char c : s)
    if (c != ' ') digits += c;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

// Writes n bytes in memory order as uppercase hex pairs and ends with a space, so fragments can be
// concatenated and read back by Hex.
std::string HexOf(const void* p, std::size_t n) {
  std::string s;
  // Two hex digits plus the terminating zero that snprintf writes.
  char buf[4];
  for (std::size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", static_cast<const std::uint8_t*>(p)[i]);
    s += buf;
  }
  return s + " ";
}

// Token and extra-data fragments, so that a case reads as the formula it stores.
std::string Num(double d) { return "1F " + HexOf(&d, 8); }
// Little-endian word: low byte first, so U16(0x1234) gives "3412 " and U16(1) gives "0100 ".
std::string U16(unsigned v) {
  const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
  return HexOf(b, 2);
}
// ptgRef with a 0-based row and a column word (relative bits included).
std::string Ref(unsigned row, unsigned colWord) { return "24 " + U16(row) + U16(colWord); }
// Rows come before columns, each as a word; Area(0, 2, 0x0000, 0xC001) renders as $A$1:B3 in the
// References cases.
std::string Area(unsigned r1, unsigned r2, unsigned c1, unsigned c2) {
  return "25 " + U16(r1) + U16(r2) + U16(c1) + U16(c2);
}
// Only the first in-memory byte of count is written. FuncVar(3, 1) gives "22 03 0100 " on a
// little-endian host, and the Operators case renders it as IF with three arguments.
std::string FuncVar(unsigned count, unsigned number) { return "22 " + HexOf(&count, 1) + U16(number); }
// The count goes in the high byte and the kind in the low byte. Space(0, 2) gives "19 40 0002 ",
// which renders as two spaces in the Spaces suite.
std::string Space(unsigned kind, unsigned count) { return "19 40 " + U16(count << 8 | kind); }
// In the column word, 0x4000 makes the column relative and 0x8000 makes the row relative
// (References: 0x4001 gives B$2, 0x8001 gives $B2). With 0xC000 set, A1, B1 and C1 are fully
// relative.
const std::string A1 = Ref(0, 0xC000), B1 = Ref(0, 0xC001), C1 = Ref(0, 0xC002);

// The token array as a formula record holds it: the length word, then the tokens,
// then the extra data.
std::vector<std::uint8_t> Body(std::string_view tokens, std::string_view extra = "") {
  // The length word counts the tokens only; the extra data follows them uncounted, which is where
  // array constants and memory rectangles are read from.
  const auto t = Hex(tokens), x = Hex(extra);
  std::vector<std::uint8_t> b = {static_cast<std::uint8_t>(t.size()), static_cast<std::uint8_t>(t.size() >> 8)};
  b.insert(b.end(), t.begin(), t.end());
  b.insert(b.end(), x.begin(), x.end());
  return b;
}

// A small workbook: two names, three sheet prefixes, add-in names, one array formula
// at A1 and data tables at B2 (one row input), C3 (one column input), D4 (two inputs),
// E5 (deleted first input).
class FakeContext : public TFormulaContext {
 public:
  // Both ARRAY records hold 12 bytes before the length word. ArrayFormula's offset of 14 therefore
  // lands on the first token.
  FakeContext() {
    // ARRAY record: range, options, reserved, then the token length at 12.
    array_ = Hex("0000 0100 00 01 0000 00000000");
    // The array formula's tokens are an area, the number 2 and the multiply operator "05". The
    // array formula case expects {=A1:B2*2}.
    const auto tokens = Body(Area(0, 1, 0xC000, 0xC001) + Num(2) + "05");
    array_.insert(array_.end(), tokens.begin(), tokens.end());
    // ARRAY whose own tokens point at an array formula again.
    loop_ = Hex("0000 0000 00 00 0000 00000000");
    // The looping record's only token is another "01" pointing at row 0, column 0. The renderer
    // must refuse to follow it; the case "array formula pointing at an array formula" expects the
    // token-not-supported error.
    const auto exp = Body("01 0000 0000");
    loop_.insert(loop_.end(), exp.begin(), exp.end());
    // TABLE: range, options word, then the two input cells (row, column).
    tables_[{1, 1}] = Hex("0100 0200 01 02 0400 0000 0100 0000 0000");
    tables_[{2, 2}] = Hex("0200 0300 02 03 0000 0000 0100 0000 0000");
    // Both inputs are set: (0, 1) and (1, 2), rendered as TABLE(B1,C2).
    tables_[{3, 3}] = Hex("0300 0400 03 04 0800 0000 0100 0100 0200");
    tables_[{4, 4}] = Hex("0400 0500 04 05 1400 0000 0100 0000 0000");
  }
  // Indexes are 0-based, but the name token stores them 1-based: "23 0100" renders Total, and "23
  // 0000" fails with index -1.
  std::string NameText(int i) const override {
    static const char* names[] = {"Total", "MyFunc"};
    if (i < 0 || i > 1) Fail("The index \"%d\" of the property \"%s\" is not in the range %d-%d", {i, "Name Index", 0, 1});
    return names[i];
  }
  // Reference 0 gives 'Data'!. Indexes 3 and up fail with the range message, as "3A 0700" shows
  // with index 7.
  std::string SheetPrefix(int ref) const override {
    static const char* prefixes[] = {"'Data'!", "'Jan:Mar'!", "'C:\\files\\[Book.xls]Sheet1'!"};
    if (ref < 0 || ref > 2) Fail("The index \"%d\" of the property \"%s\" is not in the range %d-%d", {ref, "Sheet Reference", 0, 2});
    return prefixes[ref];
  }
  // Answers only reference 3, name 0. The add-in case stores "39 0300 0100", so the renderer
  // passes the stored name index minus one.
  std::string ExternNameText(int ref, int i) const override {
    if (ref != 3 || i != 0) Fail("The index \"%d\" of the property \"%s\" is not in the range %d-%d", {i, "Name Index", 0, 0});
    return "EOMONTH";
  }
  // Only (0, 0) and (9, 9) have ARRAY records; any other target yields nullopt, which the renderer
  // reports as an unsupported token 0x01.
  std::optional<TTokenArray> ArrayFormula(int row, int col) const override {
    if (row == 0 && col == 0) return TTokenArray{array_.data(), array_.size(), 14};
    if (row == 9 && col == 9) return TTokenArray{loop_.data(), loop_.size(), 14};
    return std::nullopt;
  }
  // TABLE records hold no tokens, so offset 0 just hands over the raw record bytes.
  std::optional<TTokenArray> TableRecord(int row, int col) const override {
    const auto it = tables_.find({row, col});
    if (it == tables_.end()) return std::nullopt;
    return TTokenArray{it->second.data(), it->second.size(), 0};
  }

 private:
  std::vector<std::uint8_t> array_, loop_;
  std::map<std::pair<int, int>, std::vector<std::uint8_t>> tables_;
};

// A fresh FakeContext is built for each call, so no lookup state carries over between cases.
std::string Render(const std::vector<std::uint8_t>& body, bool cellFormula = true) {
  FakeContext ctx;
  return FormulaText(TTokenArray{body.data(), body.size(), 2}, ctx, cellFormula);
}

// Only EExcelException is caught; any other exception still fails the test.
std::string Outcome(const std::vector<std::uint8_t>& body, bool cellFormula = true) {
  try {
    return Render(body, cellFormula);
  } catch (const EExcelException& e) {
    return std::string("error: ") + e.what();
  }
}

struct Case {
  const char* what;
  std::string tokens;
  std::string extra;
  // "error: " plus the text that e.what() returns; exact spacing matters, such as "0x 1".
  std::string text;  // the formula text, or "error: " and the message
};

// Lets gtest name a failing parameter by its description instead of dumping the Case bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class Tokens : public ::testing::TestWithParam<Case> {};

TEST_P(Tokens, RenderAsTheFormulaBarShowsThem) {
  const Case& c = GetParam();
  EXPECT_EQ(Outcome(Body(c.tokens, c.extra)), c.text);
}

// Tokens are postfix. The text follows stored order and the explicit "15" parenthesis tokens, and
// no precedence is added, so A1 B1 + C1 * renders as A1+B1*C1.
INSTANTIATE_TEST_SUITE_P(Operators, Tokens, ::testing::Values(
    Case{"stored order, no precedence", A1 + B1 + "03" + C1 + "05", "", "=A1+B1*C1"},
    Case{"parentheses as stored", A1 + B1 + "03 15" + C1 + "05", "", "=(A1+B1)*C1"},
    Case{"right operand grouped", A1 + B1 + C1 + "04 15 06", "", "=A1/(B1-C1)"},
    Case{"power and concatenation", A1 + B1 + "07" + C1 + "08", "", "=A1^B1&C1"},
    Case{"comparisons", A1 + B1 + "09" + C1 + "0A" + A1 + "0B" + B1 + "0C" + C1 + "0D" + A1 + "0E", "",
         "=A1<B1<=C1=A1>=B1>C1<>A1"},
    Case{"intersection, union, range", A1 + B1 + "0F" + C1 + "10" + A1 + "11", "", "=A1 B1,C1:A1"},
    Case{"unary plus, minus, percent", A1 + "12" + B1 + "13 03" + C1 + "14 05", "", "=+A1+-B1*C1%"},
    Case{"missing argument", A1 + "16" + Num(1) + FuncVar(3, 1), "", "=IF(A1,,1)"}));

// A space token applies to the next push only. Kinds 0 and 1 go before an operand or operator,
// kinds 2 to 5 go around parentheses, and kind 6 is dropped.
INSTANTIATE_TEST_SUITE_P(Spaces, Tokens, ::testing::Values(
    Case{"two spaces before an operator", A1 + B1 + Space(0, 2) + "03", "", "=A1  +B1"},
    Case{"space before an operand", A1 + Space(0, 1) + B1 + "03", "", "=A1+ B1"},
    Case{"line breaks before an operand", A1 + Space(1, 2) + B1 + "03", "", "=A1+\r\rB1"},
    Case{"spaces around parentheses", A1 + Space(2, 1) + Space(4, 2) + "15", "", "= (A1  )"},
    Case{"line breaks around parentheses", A1 + Space(3, 1) + Space(5, 1) + "15", "", "=\r(A1\r)"},
    Case{"space before a function", A1 + Space(0, 1) + FuncVar(1, 4), "", "= SUM(A1)"},
    Case{"spaces apply to the next push only", Space(0, 1) + A1 + B1 + "03", "", "= A1+B1"},
    Case{"unknown space kind ignored", A1 + Space(6, 3) + B1 + "03", "", "=A1+B1"}));

// Numbers use at most 15 significant digits and switch to E notation from 1E15 and below 1E-5. For
// example, 1234567890123456 rounds its 16th digit up, giving 1.23456789012346E15, and
// 0.30000000000000004 prints 0.3.
INSTANTIATE_TEST_SUITE_P(Operands, Tokens, ::testing::Values(
    Case{"string with a doubled quote", "17 04 00 61227B62", "", "=\"a\"\"{b\""},
    Case{"16-bit string", "17 02 01 E900 4230", "", "=\"\xC3\xA9\xE3\x81\x82\""},
    Case{"empty string", "17 00 00", "", "=\"\""},
    Case{"errors", "1C 00 1C 07 0F 1C 0F 0F 1C 17 0F 1C 1D 0F 1C 24 0F 1C 2A 0F 1C 05 0F", "",
         "=#NULL! #DIV/0! #VALUE! #REF! #NAME? #NUM! #N/A #VANTREL_UNKNOWN"},
    Case{"Booleans", "1D 01 1D 00 03 1D 02 03", "", "=TRUE+FALSE+FALSE"},
    Case{"integer is unsigned", "1E FFFF", "", "=65535"},
    Case{"half", Num(0.5), "", "=0.5"},
    Case{"1E15 is scientific", Num(1e15), "", "=1E15"},
    Case{"largest fixed number", Num(999999999999999.0), "", "=999999999999999"},
    Case{"rounded to 15 digits", Num(1234567890123456.0), "", "=1.23456789012346E15"},
    Case{"1E-6 is scientific", Num(1e-6), "", "=1E-6"},
    Case{"1E-5 is not", Num(1e-5), "", "=0.00001"},
    Case{"small mantissa", Num(1.5e-7), "", "=1.5E-7"},
    Case{"binary noise dropped", Num(0.30000000000000004), "", "=0.3"},
    Case{"whole number", Num(100), "", "=100"},
    Case{"negative", Num(-2.25), "", "=-2.25"},
    Case{"error references", "2A 00000000 2B 0000000000000000 0F 3C 0000 00000000 0F 3D 0000 0000000000000000 0F", "",
         "=#REF! #REF! #REF! #REF!"},
    Case{"defined name", "23 0100 0000", "", "=Total"},
    Case{"value-class reference", "44 0100 0100", "", "=$B$2"}));

// Column letters are bijective base 26, so column word 0x19 is Z, 0x1A is AA and 0xFF is IV. Row
// 0xFFFF turns an area into whole columns, and columns 0 to 0xFF turn it into whole rows.
INSTANTIATE_TEST_SUITE_P(References, Tokens, ::testing::Values(
    Case{"absolute", Ref(1, 0x0001), "", "=$B$2"},
    Case{"relative column", Ref(1, 0x4001), "", "=B$2"},
    Case{"relative row", Ref(1, 0x8001), "", "=$B2"},
    Case{"relative", Ref(1, 0xC001), "", "=B2"},
    Case{"ptgRefN like ptgRef", "2C 0100 01C0", "", "=B2"},
    Case{"bijective letters", Ref(0, 0xC019) + Ref(0, 0xC01A) + "0F" + Ref(0, 0xC0FF) + "0F", "", "=Z1 AA1 IV1"},
    Case{"area", Area(0, 2, 0x0000, 0xC001), "", "=$A$1:B3"},
    Case{"whole columns", Area(0, 0xFFFF, 0x0000, 0x0002), "", "=$A:$C"},
    Case{"whole columns relative", Area(0, 0xFFFF, 0xC000, 0xC002), "", "=A:C"},
    Case{"whole columns mixed", Area(0, 0xFFFF, 0x4000, 0x8002), "", "=A:$C"},
    Case{"rows 1 to 65535 are cells", Area(0, 0xFFFE, 0xC000, 0xC002), "", "=A1:C65535"},
    Case{"whole rows", Area(0, 2, 0x0000, 0x00FF), "", "=$1:$3"},
    Case{"whole rows relative", Area(0, 2, 0xC000, 0xC0FF), "", "=1:3"},
    Case{"whole rows mixed", Area(4, 4, 0x8000, 0x40FF), "", "=5:$5"},
    Case{"3-D cell", "3A 0000 0000 01C0", "", "='Data'!B1"},
    Case{"3-D sheet range", "3B 0100 0000 0900 0000 0100", "", "='Jan:Mar'!$A$1:$B$10"},
    Case{"3-D other book", "5A 0200 0400 0300", "", "='C:\\files\\[Book.xls]Sheet1'!$D$5"},
    Case{"3-D whole column", "3B 0000 0000 FFFF 00C0 00C0", "", "='Data'!A:A"}));

// Attribute tokens ("19 …") add no text. For CHOOSE, the word after "19 04" (2) is followed by
// three more words, which are skipped. In the memory case, the word after "26" and four zero bytes
// (9) sizes the wrapped Area, and its rectangle list comes from the extra data.
INSTANTIATE_TEST_SUITE_P(Functions, Tokens, ::testing::Values(
    Case{"sum attribute", Area(0, 2, 0xC000, 0xC000) + "19 10 0000", "", "=SUM(A1:A3)"},
    Case{"SUM with one argument", Area(0, 2, 0xC000, 0xC000) + FuncVar(1, 4), "", "=SUM(A1:A3)"},
    Case{"IF with strings", A1 + Num(0) + "0D 19 02 0800 17 03 00 796573 19 08 0400 17 02 00 6E6F 19 08 0300" +
                               FuncVar(3, 1), "", "=IF(A1>0,\"yes\",\"no\")"},
    Case{"fixed count", A1 + "21 1800", "", "=ABS(A1)"},
    Case{"no arguments", "41 2200 41 4A00 03", "", "=TRUE()+NOW()"},
    Case{"top bit of the count ignored", A1 + B1 + FuncVar(0x82, 5), "", "=AVERAGE(A1,B1)"},
    Case{"volatile attribute", "19 01 0000 21 4A00", "", "=NOW()"},
    Case{"choose skips its jump table", A1 + "19 04 0200 0800 0C00 1000 17 01 00 61 19 08 0300 17 01 00 62 19 08 0000" +
                                           FuncVar(3, 100), "", "=CHOOSE(A1,\"a\",\"b\")"},
    Case{"unassigned number", A1 + FuncVar(1, 53), "", "=NotAFunction53(A1)"},
    Case{"entry 215", A1 + FuncVar(1, 215), "", "=DBCS(A1)"},
    Case{"last entry", A1 + FuncVar(1, 367), "", "=VARA(A1)"},
    Case{"add-in function", "39 0300 0100 0000" + A1 + Num(1) + FuncVar(3, 255), "", "=EOMONTH(A1,1)"},
    Case{"user-defined function", "23 0200 0000" + FuncVar(1, 255), "", "=MyFunc()"},
    Case{"memory tokens hold their subexpression",
         "26 00000000 0900" + Area(0, 1, 0, 1) + "29 0500" + A1 + "28 00000000 0000 2E 0000 2F 0000 27 00000000 0000 03",
         "0100 0000 0100 0000 0100", "=$A$1:$B$2+A1"}));

// Each "20" token takes its values from the extra data in order. Columns are stored as a byte
// minus one and rows as a word minus one, so "01 0100" is two by two. The element kind byte is 01
// for a number, 02 for a string, 04 for a Boolean and 10 for an error.
INSTANTIATE_TEST_SUITE_P(ArrayConstants, Tokens, ::testing::Values(
    Case{"two by two", "20 00000000000000", "01 0100 01 " + Num(1).substr(3) + "01 " + Num(2).substr(3) + "01 " +
                                                 Num(3).substr(3) + "01 " + Num(4).substr(3), "={1,2;3,4}"},
    Case{"strings carry an option byte", "20 00000000000000", "01 0000 02 0200 00 3141 02 0300 00 61 22 62",
         "={\"1A\",\"a\"\"b\"}"},
    Case{"16-bit string", "20 00000000000000", "00 0000 02 0100 01 E900", "={\"\xC3\xA9\"}"},
    Case{"Booleans and errors", "20 00000000000000",
         "01 0100 04 01 00000000000000 04 00 00000000000000 10 2A 00000000000000 10 07 00000000000000",
         "={TRUE,FALSE;#N/A,#DIV/0!}"},
    Case{"consumed in order", "20 00000000000000 20 00000000000000 10", "00 0000 01 " + Num(1).substr(3) +
                                                                             "00 0000 01 " + Num(2).substr(3),
         "={1},{2}"}));

// "01" and "02" are accepted only as the sole token of a cell formula and only when the context
// has the named record. Every refusal is reported as an unsupported token, with the id printed in
// a space-padded two-character field.
INSTANTIATE_TEST_SUITE_P(ArraysAndTables, Tokens, ::testing::Values(
    Case{"array formula", "01 0000 0000", "", "{=A1:B2*2}"},
    Case{"one row input", "02 0100 0100", "", "{=TABLE(B1,)}"},
    Case{"one column input", "02 0200 0200", "", "{=TABLE(,B1)}"},
    Case{"two inputs", "02 0300 0300", "", "{=TABLE(B1,C2)}"},
    Case{"deleted input", "02 0400 0400", "", "{=TABLE(#REF!,)}"},
    Case{"array target without ARRAY record", "01 0500 0500", "", "error: Error reading formula, Token Id: 0x 1 is not supported"},
    Case{"table target without TABLE record", "02 0000 0000", "", "error: Error reading formula, Token Id: 0x 2 is not supported"},
    Case{"ptgExp not alone", "01 0000 0000" + A1 + "03", "", "error: Error reading formula, Token Id: 0x 1 is not supported"},
    Case{"ptgExp after a token", A1 + "01 0000 0000 03", "", "error: Error reading formula, Token Id: 0x 1 is not supported"},
    Case{"array formula pointing at an array formula", "01 0900 0900", "",
         "error: Error reading formula, Token Id: 0x 1 is not supported"}));

// Reads past the token or extra bytes raise "Error reading record". A stack left empty raises
// "String Stack is empty", and more than one value left over raises the invalid-file message.
INSTANTIATE_TEST_SUITE_P(Failures, Tokens, ::testing::Values(
    Case{"unknown token", A1 + "18 00", "", "error: Error reading formula, Token Id: 0x18 is not supported"},
    Case{"token id 0", "00", "", "error: Error reading formula, Token Id: 0x 0 is not supported"},
    Case{"unknown id shown as stored", "FF", "", "error: Error reading formula, Token Id: 0xff is not supported"},
    Case{"function number too large", A1 + FuncVar(1, 368), "",
         "error: The index \"368\" of the property \"Function name\" is not in the range 0-367"},
    Case{"fixed count without a function", A1 + "41 3500", "", "error: Error reading formula, Token Id: 0x41 is not supported"},
    Case{"function 255 without arguments", FuncVar(0, 255), "", "error: Error reading formula, Token Id: 0x22 is not supported"},
    Case{"too few arguments", A1 + FuncVar(2, 4), "", "error: String Stack is empty"},
    Case{"operator without operands", A1 + "03", "", "error: String Stack is empty"},
    Case{"no tokens", "", "", "error: String Stack is empty"},
    Case{"only attributes", "19 40 0200", "", "error: String Stack is empty"},
    Case{"two operands left", A1 + B1, "", "error: Error reading Excel records. File invalid"},
    Case{"name index 0", "23 0000 0000", "", "error: The index \"-1\" of the property \"Name Index\" is not in the range 0-1"},
    Case{"external sheet out of range", "3A 0700 0000 0000", "",
         "error: The index \"7\" of the property \"Sheet Reference\" is not in the range 0-2"},
    Case{"string past the tokens", "17 05 00 6162", "", "error: Error reading record"},
    Case{"16-bit string past the tokens", "17 02 01 6100 62", "", "error: Error reading record"},
    Case{"number cut short", "1F 00000000", "", "error: Error reading record"},
    Case{"reference cut short", "24 0000 00", "", "error: Error reading record"},
    Case{"jump table past the tokens", A1 + "19 04 FFFF 0000", "", "error: Error reading record"},
    Case{"array constant without extra data", "20 00000000000000", "", "error: Error reading record"},
    Case{"array constant cut short", "20 00000000000000", "FF FFFF 04 01 00000000000000", "error: Error reading record"},
    Case{"array string past the record", "20 00000000000000", "00 0000 02 FFFF 00 41", "error: Error reading record"},
    Case{"unknown array element", "20 00000000000000", "00 0000 03 00000000000000",
         "error: Error reading formula, Token Id: 0x 3 is not supported"},
    Case{"memory area rectangles past the record", "26 00000000 0000" + A1, "0500 0000", "error: Error reading record"}));

// Offset 2 with a length of 5 claims tokens beyond the 3 bytes that remain. Offset 1 misaligns the
// length word, and offset 40 lies past the record. Each must throw rather than read outside the
// buffer.
TEST(FormulaText, LengthAndOffsetStayInsideTheRecord) {
  const auto body = Hex("0500 24 0000 00");  // the length claims more than the record holds
  FakeContext ctx;
  EXPECT_THROW(FormulaText({body.data(), body.size(), 2}, ctx), EExcelException);
  EXPECT_THROW(FormulaText({body.data(), body.size(), 1}, ctx), EExcelException);
  EXPECT_THROW(FormulaText({body.data(), body.size(), 40}, ctx), EExcelException);
}

// With cellFormula false, even tokens whose ARRAY or TABLE record exists are refused.
TEST(FormulaText, ArrayAndTableTokensAreRefusedOutsideACellFormula) {
  EXPECT_EQ(Outcome(Body("01 0000 0000"), false), "error: Error reading formula, Token Id: 0x 1 is not supported");
  EXPECT_EQ(Outcome(Body("02 0100 0100"), false), "error: Error reading formula, Token Id: 0x 2 is not supported");
}

// Checks that rendering leaves the caller's bytes untouched: the relative "2C" and "2D" tokens are
// read as they are, and the copy must still match afterwards.
TEST(FormulaText, TokensAreNotChanged) {
  const auto body = Body("2C 0100 01C0 2D 0000 0100 00C0 01C0 10");
  const auto copy = body;
  EXPECT_EQ(Render(body), "=B2,A1:B2");
  EXPECT_EQ(body, copy);
}

TEST(FunctionTable, NamesAndCountsByNumber) {
  struct Row { int index; std::string_view name; int min, max; };
  // The table runs from 0 to 367. Unassigned numbers get a NotAFunction name with -1 as both
  // counts, and an upper bound of 30 stands for a variable count.
  for (const Row& r : {Row{0, "COUNT", 0, 30}, Row{4, "SUM", 0, 30}, Row{53, "NotAFunction53", -1, -1},
                       Row{100, "CHOOSE", 2, 30}, Row{215, "DBCS", 1, 1}, Row{222, "VDB", 5, 7},
                       Row{255, "NotAFunction255", -1, -1}, Row{261, "ERROR.TYPE", 1, 1},
                       Row{336, "CONCATENATE", 0, 30}, Row{359, "HYPERLINK", 1, 2}, Row{367, "VARA", 1, 30}}) {
    const TFunctionEntry& e = FunctionEntry(r.index);
    EXPECT_EQ(e.Name, r.name) << r.index;
    EXPECT_EQ(e.MinArgCount, r.min) << r.index;
    EXPECT_EQ(e.MaxArgCount, r.max) << r.index;
  }
  // One past the last entry and -1 both fail, matching the range message in "function number too
  // large".
  EXPECT_THROW(FunctionEntry(368), EExcelException);
  EXPECT_THROW(FunctionEntry(-1), EExcelException);
}

// Bijective base 26 has no zero digit: 26 is Z, 27 is AA, 52 is AZ and 703 is AAA.
TEST(ColumnLetters, BijectiveBase26) {
  EXPECT_EQ(ColumnLetters(1), "A");
  EXPECT_EQ(ColumnLetters(26), "Z");
  EXPECT_EQ(ColumnLetters(27), "AA");
  EXPECT_EQ(ColumnLetters(52), "AZ");
  EXPECT_EQ(ColumnLetters(53), "BA");
  EXPECT_EQ(ColumnLetters(256), "IV");
  EXPECT_EQ(ColumnLetters(702), "ZZ");
  EXPECT_EQ(ColumnLetters(703), "AAA");
}

TEST(Stacks, EmptyStacksFailWithTheirMessages) {
  TFormulaStack s;
  EXPECT_EQ(s.Count(), 0);
  // Twenty-five pushes; Peek then sees the last one and AtLeast(25) holds while AtLeast(26) does
  // not.
  for (int i = 0; i < 25; ++i) s.Push(std::to_string(i));  // grows past its first blocks
  EXPECT_TRUE(s.AtLeast(25));
  EXPECT_FALSE(s.AtLeast(26));
  EXPECT_EQ(s.Peek(), "24");
  s.FmSpaces = " ";
  s.FmPreSpaces = "\r";
  s.FmPostSpaces = "  ";
  s.Push("x");
  // A push clears all three pending space strings, so spaces attach to one push only.
  EXPECT_EQ(s.FmSpaces + s.FmPreSpaces + s.FmPostSpaces, "");
  while (s.Count()) s.Pop();
  // Rethrowing after checking the message lets EXPECT_THROW confirm the exception type too.
  EXPECT_THROW({ try { s.Pop(); } catch (const EExcelException& e) { EXPECT_STREQ(e.what(), "String Stack is empty"); throw; } },
               EExcelException);
  TWhiteSpaceStack w;
  w.Push({2, 1});
  EXPECT_EQ(w.Peek().Count, 2);
  EXPECT_EQ(w.Pop().Kind, 1);
  try {
    w.Peek();
    ADD_FAILURE();
  } catch (const EExcelException& e) {
    EXPECT_STREQ(e.what(), "WhiteSpace Stack is empty");
  }
  // An empty whitespace stack gives different messages from Peek and from Pop; this test pins both
  // texts.
  try {
    w.Pop();
    ADD_FAILURE();
  } catch (const EExcelException& e) {
    EXPECT_STREQ(e.what(), "String Stack is empty");
  }
}

}  // namespace
}  // namespace xls
