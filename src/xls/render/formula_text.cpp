/*
 * Turns a stored formula token array, in postfix order, into the text a formula bar shows.
 * TRenderer walks the tokens between the array's offset and the length word just before it. It
 * pushes operand text onto a TFormulaStack and pops entries to join them for operators and
 * functions. Whitespace attribute tokens set pending spacing strings on the stack; the next push
 * puts them in place and clears them. Array constants and memory-area rectangles are read, in
 * token order, through a second cursor over the extra data after the tokens. Array-formula and
 * data-table tokens instead replace the whole result with text built from the context's records.
 */
#include "xls/render/formula_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "xls/records/cell_value.h"
#include "xls/records/flat_string.h"
#include "xls/records/record_bytes.h"
#include "base/excel_exception.h"

namespace xls {

namespace {

// The built-in functions by the number a function token stores, with their least and
// greatest argument counts; numbers without a function have no counts.
constexpr TFunctionEntry kFunctions[] = {
    // clang-format off
    {"COUNT", 0, 30}, {"IF", 2, 3}, {"ISNA", 1, 1}, {"ISERROR", 1, 1}, {"SUM", 0, 30}, {"AVERAGE", 1, 30},  // 0-5
    {"MIN", 1, 30}, {"MAX", 1, 30}, {"ROW", 0, 1}, {"COLUMN", 0, 1}, {"NA", 0, 0}, {"NPV", 2, 30},  // 6-11
    {"STDEV", 1, 30}, {"DOLLAR", 1, 2}, {"FIXED", 1, 3}, {"SIN", 1, 1}, {"COS", 1, 1}, {"TAN", 1, 1},  // 12-17
    {"ATAN", 1, 1}, {"PI", 0, 0}, {"SQRT", 1, 1}, {"EXP", 1, 1}, {"LN", 1, 1}, {"LOG10", 1, 1},  // 18-23
    {"ABS", 1, 1}, {"INT", 1, 1}, {"SIGN", 1, 1}, {"ROUND", 2, 2}, {"LOOKUP", 2, 3}, {"INDEX", 2, 4},  // 24-29
    {"REPT", 2, 2}, {"MID", 3, 3}, {"LEN", 1, 1}, {"VALUE", 1, 1}, {"TRUE", 0, 0}, {"FALSE", 0, 0},  // 30-35
    {"AND", 1, 30}, {"OR", 1, 30}, {"NOT", 1, 1}, {"MOD", 2, 2}, {"DCOUNT", 3, 3}, {"DSUM", 3, 3},  // 36-41
    {"DAVERAGE", 3, 3}, {"DMIN", 3, 3}, {"DMAX", 3, 3}, {"DSTDEV", 3, 3}, {"VAR", 1, 30}, {"DVAR", 3, 3},  // 42-47
    {"TEXT", 2, 2}, {"LINEST", 1, 4}, {"TREND", 1, 4}, {"LOGEST", 1, 4}, {"GROWTH", 1, 4}, {"NotAFunction53", -1, -1},  // 48-53
    {"NotAFunction54", -1, -1}, {"NotAFunction55", -1, -1}, {"PV", 3, 5}, {"FV", 3, 5}, {"NPER", 3, 5}, {"PMT", 3, 5},  // 54-59
    {"RATE", 3, 6}, {"MIRR", 3, 3}, {"IRR", 1, 2}, {"RAND", 0, 0}, {"MATCH", 2, 3}, {"DATE", 3, 3},  // 60-65
    {"TIME", 3, 3}, {"DAY", 1, 1}, {"MONTH", 1, 1}, {"YEAR", 1, 1}, {"WEEKDAY", 1, 2}, {"HOUR", 1, 1},  // 66-71
    {"MINUTE", 1, 1}, {"SECOND", 1, 1}, {"NOW", 0, 0}, {"AREAS", 1, 1}, {"ROWS", 1, 1}, {"COLUMNS", 1, 1},  // 72-77
    {"OFFSET", 3, 5}, {"NotAFunction79", -1, -1}, {"NotAFunction80", -1, -1}, {"NotAFunction81", -1, -1}, {"SEARCH", 2, 3}, {"TRANSPOSE", 1, 1},  // 78-83
    {"NotAFunction84", -1, -1}, {"NotAFunction85", -1, -1}, {"TYPE", 1, 1}, {"NotAFunction87", -1, -1}, {"NotAFunction88", -1, -1}, {"NotAFunction89", -1, -1},  // 84-89
    {"NotAFunction90", -1, -1}, {"NotAFunction91", -1, -1}, {"NotAFunction92", -1, -1}, {"NotAFunction93", -1, -1}, {"NotAFunction94", -1, -1}, {"NotAFunction95", -1, -1},  // 90-95
    {"NotAFunction96", -1, -1}, {"ATAN2", 2, 2}, {"ASIN", 1, 1}, {"ACOS", 1, 1}, {"CHOOSE", 2, 30}, {"HLOOKUP", 3, 4},  // 96-101
    {"VLOOKUP", 3, 4}, {"NotAFunction103", -1, -1}, {"NotAFunction104", -1, -1}, {"ISREF", 1, 1}, {"NotAFunction106", -1, -1}, {"NotAFunction107", -1, -1},  // 102-107
    {"NotAFunction108", -1, -1}, {"LOG", 1, 2}, {"NotAFunction110", -1, -1}, {"CHAR", 1, 1}, {"LOWER", 1, 1}, {"UPPER", 1, 1},  // 108-113
    {"PROPER", 1, 1}, {"LEFT", 1, 2}, {"RIGHT", 1, 2}, {"EXACT", 2, 2}, {"TRIM", 1, 1}, {"REPLACE", 4, 4},  // 114-119
    {"SUBSTITUTE", 3, 4}, {"CODE", 1, 1}, {"NotAFunction122", -1, -1}, {"NotAFunction123", -1, -1}, {"FIND", 2, 3}, {"CELL", 1, 2},  // 120-125
    {"ISERR", 1, 1}, {"ISTEXT", 1, 1}, {"ISNUMBER", 1, 1}, {"ISBLANK", 1, 1}, {"T", 1, 1}, {"N", 1, 1},  // 126-131
    {"NotAFunction132", -1, -1}, {"NotAFunction133", -1, -1}, {"NotAFunction134", -1, -1}, {"NotAFunction135", -1, -1}, {"NotAFunction136", -1, -1}, {"NotAFunction137", -1, -1},  // 132-137
    {"NotAFunction138", -1, -1}, {"NotAFunction139", -1, -1}, {"DATEVALUE", 1, 1}, {"TIMEVALUE", 1, 1}, {"SLN", 3, 3}, {"SYD", 4, 4},  // 138-143
    {"DDB", 4, 5}, {"NotAFunction145", -1, -1}, {"NotAFunction146", -1, -1}, {"NotAFunction147", -1, -1}, {"INDIRECT", 1, 2}, {"NotAFunction149", -1, -1},  // 144-149
    {"NotAFunction150", -1, -1}, {"NotAFunction151", -1, -1}, {"NotAFunction152", -1, -1}, {"NotAFunction153", -1, -1}, {"NotAFunction154", -1, -1}, {"NotAFunction155", -1, -1},  // 150-155
    {"NotAFunction156", -1, -1}, {"NotAFunction157", -1, -1}, {"NotAFunction158", -1, -1}, {"NotAFunction159", -1, -1}, {"NotAFunction160", -1, -1}, {"NotAFunction161", -1, -1},  // 156-161
    {"CLEAN", 1, 1}, {"MDETERM", 1, 1}, {"MINVERSE", 1, 1}, {"MMULT", 2, 2}, {"NotAFunction166", -1, -1}, {"IPMT", 4, 6},  // 162-167
    {"PPMT", 4, 6}, {"COUNTA", 0, 30}, {"NotAFunction170", -1, -1}, {"NotAFunction171", -1, -1}, {"NotAFunction172", -1, -1}, {"NotAFunction173", -1, -1},  // 168-173
    {"NotAFunction174", -1, -1}, {"NotAFunction175", -1, -1}, {"NotAFunction176", -1, -1}, {"NotAFunction177", -1, -1}, {"NotAFunction178", -1, -1}, {"NotAFunction179", -1, -1},  // 174-179
    {"NotAFunction180", -1, -1}, {"NotAFunction181", -1, -1}, {"NotAFunction182", -1, -1}, {"PRODUCT", 0, 30}, {"FACT", 1, 1}, {"NotAFunction185", -1, -1},  // 180-185
    {"NotAFunction186", -1, -1}, {"NotAFunction187", -1, -1}, {"NotAFunction188", -1, -1}, {"DPRODUCT", 3, 3}, {"ISNONTEXT", 1, 1}, {"NotAFunction191", -1, -1},  // 186-191
    {"NotAFunction192", -1, -1}, {"STDEVP", 1, 30}, {"VARP", 1, 30}, {"DSTDEVP", 3, 3}, {"DVARP", 3, 3}, {"TRUNC", 1, 2},  // 192-197
    {"ISLOGICAL", 1, 1}, {"DCOUNTA", 3, 3}, {"NotAFunction200", -1, -1}, {"NotAFunction201", -1, -1}, {"NotAFunction202", -1, -1}, {"NotAFunction203", -1, -1},  // 198-203
    {"USDOLLAR", 1, 2}, {"FINDB", 2, 3}, {"SEARCHB", 2, 3}, {"REPLACEB", 4, 4}, {"LEFTB", 1, 2}, {"RIGHTB", 1, 2},  // 204-209
    {"MIDB", 3, 3}, {"LENB", 1, 1}, {"ROUNDUP", 2, 2}, {"ROUNDDOWN", 2, 2}, {"ASC", 1, 1}, {"DBCS", 1, 1},  // 210-215
    {"RANK", 2, 3}, {"NotAFunction217", -1, -1}, {"NotAFunction218", -1, -1}, {"ADDRESS", 2, 5}, {"DAYS360", 2, 3}, {"TODAY", 0, 0},  // 216-221
    {"VDB", 5, 7}, {"NotAFunction223", -1, -1}, {"NotAFunction224", -1, -1}, {"NotAFunction225", -1, -1}, {"NotAFunction226", -1, -1}, {"MEDIAN", 1, 30},  // 222-227
    {"SUMPRODUCT", 1, 30}, {"SINH", 1, 1}, {"COSH", 1, 1}, {"TANH", 1, 1}, {"ASINH", 1, 1}, {"ACOSH", 1, 1},  // 228-233
    {"ATANH", 1, 1}, {"DGET", 3, 3}, {"NotAFunction236", -1, -1}, {"NotAFunction237", -1, -1}, {"NotAFunction238", -1, -1}, {"NotAFunction239", -1, -1},  // 234-239
    {"NotAFunction240", -1, -1}, {"NotAFunction241", -1, -1}, {"NotAFunction242", -1, -1}, {"NotAFunction243", -1, -1}, {"INFO", 1, 1}, {"NotAFunction245", -1, -1},  // 240-245
    {"NotAFunction246", -1, -1}, {"DB", 4, 5}, {"NotAFunction248", -1, -1}, {"NotAFunction249", -1, -1}, {"NotAFunction250", -1, -1}, {"NotAFunction251", -1, -1},  // 246-251
    {"FREQUENCY", 2, 2}, {"NotAFunction253", -1, -1}, {"NotAFunction254", -1, -1}, {"NotAFunction255", -1, -1}, {"NotAFunction256", -1, -1}, {"NotAFunction257", -1, -1},  // 252-257
    {"NotAFunction258", -1, -1}, {"NotAFunction259", -1, -1}, {"NotAFunction260", -1, -1}, {"ERROR.TYPE", 1, 1}, {"NotAFunction262", -1, -1}, {"NotAFunction263", -1, -1},  // 258-263
    {"NotAFunction264", -1, -1}, {"NotAFunction265", -1, -1}, {"NotAFunction266", -1, -1}, {"NotAFunction267", -1, -1}, {"NotAFunction268", -1, -1}, {"AVEDEV", 1, 30},  // 264-269
    {"BETADIST", 3, 5}, {"GAMMALN", 1, 1}, {"BETAINV", 3, 5}, {"BINOMDIST", 4, 4}, {"CHIDIST", 2, 2}, {"CHIINV", 2, 2},  // 270-275
    {"COMBIN", 2, 2}, {"CONFIDENCE", 3, 3}, {"CRITBINOM", 3, 3}, {"EVEN", 1, 1}, {"EXPONDIST", 3, 3}, {"FDIST", 3, 3},  // 276-281
    {"FINV", 3, 3}, {"FISHER", 1, 1}, {"FISHERINV", 1, 1}, {"FLOOR", 2, 2}, {"GAMMADIST", 4, 4}, {"GAMMAINV", 3, 3},  // 282-287
    {"CEILING", 2, 2}, {"HYPGEOMDIST", 4, 4}, {"LOGNORMDIST", 3, 3}, {"LOGINV", 3, 3}, {"NEGBINOMDIST", 3, 3}, {"NORMDIST", 4, 4},  // 288-293
    {"NORMSDIST", 1, 1}, {"NORMINV", 3, 3}, {"NORMSINV", 1, 1}, {"STANDARDIZE", 3, 3}, {"ODD", 1, 1}, {"PERMUT", 2, 2},  // 294-299
    {"POISSON", 3, 3}, {"TDIST", 3, 3}, {"WEIBULL", 4, 4}, {"SUMXMY2", 2, 2}, {"SUMX2MY2", 2, 2}, {"SUMX2PY2", 2, 2},  // 300-305
    {"CHITEST", 2, 2}, {"CORREL", 2, 2}, {"COVAR", 2, 2}, {"FORECAST", 3, 3}, {"FTEST", 2, 2}, {"INTERCEPT", 2, 2},  // 306-311
    {"PEARSON", 2, 2}, {"RSQ", 2, 2}, {"STEYX", 2, 2}, {"SLOPE", 2, 2}, {"TTEST", 4, 4}, {"PROB", 3, 4},  // 312-317
    {"DEVSQ", 1, 30}, {"GEOMEAN", 1, 30}, {"HARMEAN", 1, 30}, {"SUMSQ", 0, 30}, {"KURT", 1, 30}, {"SKEW", 1, 30},  // 318-323
    {"ZTEST", 2, 3}, {"LARGE", 2, 2}, {"SMALL", 2, 2}, {"QUARTILE", 2, 2}, {"PERCENTILE", 2, 2}, {"PERCENTRANK", 2, 3},  // 324-329
    {"MODE", 1, 30}, {"TRIMMEAN", 2, 2}, {"TINV", 2, 2}, {"NotAFunction333", -1, -1}, {"NotAFunction334", -1, -1}, {"NotAFunction335", -1, -1},  // 330-335
    {"CONCATENATE", 0, 30}, {"POWER", 2, 2}, {"NotAFunction338", -1, -1}, {"NotAFunction339", -1, -1}, {"NotAFunction340", -1, -1}, {"NotAFunction341", -1, -1},  // 336-341
    {"RADIANS", 1, 1}, {"DEGREES", 1, 1}, {"SUBTOTAL", 2, 30}, {"SUMIF", 2, 3}, {"COUNTIF", 2, 2}, {"COUNTBLANK", 1, 1},  // 342-347
    {"NotAFunction348", -1, -1}, {"NotAFunction349", -1, -1}, {"ISPMT", 4, 4}, {"DATEDIF", 3, 3}, {"DATESTRING", 1, 1}, {"NUMBERSTRING", 2, 2},  // 348-353
    {"ROMAN", 1, 2}, {"NotAFunction355", -1, -1}, {"NotAFunction356", -1, -1}, {"NotAFunction357", -1, -1}, {"GETPIVOTDATA", 2, 30}, {"HYPERLINK", 1, 2},  // 354-359
    {"PHONETIC", 1, 1}, {"AVERAGEA", 1, 30}, {"MAXA", 1, 30}, {"MINA", 1, 30}, {"STDEVPA", 1, 30}, {"VARPA", 1, 30},  // 360-365
    {"STDEVA", 1, 30}, {"VARA", 1, 30},  // 366-367
    // clang-format on
};
// Lookups are by index, so the entry order must match the stored numbers. This check proves only
// the count, which lets range checks against kFunctionCount also bound the array.
static_assert(std::size(kFunctions) == kFunctionCount);

// printf-style pattern, filled with the index, the property name and the lower and upper bounds.
constexpr std::string_view kErrIndex = "The index \"%d\" of the property \"%s\" is not in the range %d-%d";

// The token id in the two-character, space-padded field of the message.
[[noreturn]] void FailToken(std::uint8_t aId) {
  char hex[8];
  // "%2x" writes lowercase hex padded to width 2: id 0x5 gives " 5" and 0xA3 gives "a3". The
  // message therefore shows the byte as stored, class bits included.
  std::snprintf(hex, sizeof hex, "%2x", static_cast<unsigned>(aId));
  Fail(kErrTokenNotSupported, {std::string_view(hex)});
}

// A text literal: in double quotes, each double quote inside doubled.
std::string Quoted(std::string_view s) {
  // For example a"b becomes "a""b".
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"') out += '"';
    out += ch;
  }
  return out + "\"";
}

// An error literal; codes without one get a text of their own.
std::string ErrorText(std::uint8_t aCode) {
  const char* text = ErrorCodeText(aCode);
  // A code with no known text still renders instead of failing the whole formula.
  return text ? text : "#VANTREL_UNKNOWN";
}

// One cell reference from its row word and column word (bit 14 of the column word:
// relative column, bit 15: relative row).
std::string CellRef(std::uint16_t aRow, std::uint16_t aCol) {
  // Only the low byte of the column word is the column, 0-255. For example row 0 with column word
  // 0xC001 gives B1, and with 0x0001 gives $B$1.
  std::string s;
  if (!(aCol & 0x4000)) s += '$';
  s += ColumnLetters((aCol & 0xFF) + 1);
  if (!(aCol & 0x8000)) s += '$';
  return s + std::to_string(aRow + 1);
}

// An area; one that spans every column is written as rows (1:3), one that spans every
// row as columns (A:C), as the formula bar shows them.
std::string AreaRef(std::uint16_t aRow1, std::uint16_t aRow2, std::uint16_t aCol1, std::uint16_t aCol2) {
  // The whole-row case is tested first, so an area of all rows and all columns, absolute, prints
  // as "$1:$65536". Each row number takes '$' unless its own column word has the relative-row bit.
  if ((aCol1 & 0xFF) == 0 && (aCol2 & 0xFF) == 0xFF) {
    auto row = [](std::uint16_t r, std::uint16_t c) { return (c & 0x8000 ? "" : "$") + std::to_string(r + 1); };
    return row(aRow1, aCol1) + ":" + row(aRow2, aCol2);
  }
  if (aRow1 == 0 && aRow2 == 0xFFFF) {
    auto col = [](std::uint16_t c) { return (c & 0x4000 ? "" : "$") + ColumnLetters((c & 0xFF) + 1); };
    return col(aCol1) + ":" + col(aCol2);
  }
  return CellRef(aRow1, aCol1) + ":" + CellRef(aRow2, aCol2);
}

// Reads one constant of an array and returns its text.
std::string ArrayElement(TByteCursor& x) {
  // Each element opens with a type byte. Booleans and errors take eight bytes like a number: one
  // value byte and seven skipped. Any other type fails with the type byte in the message.
  const std::uint8_t type = x.U8();
  switch (type) {
    case 0x01: return FormulaNumber(x.F64());
    case 0x02: {
      // A 16-bit count, then the option byte and the characters.
      return Quoted(ToUtf8(ReadFlatString(x, 2).Value));
    }
    case 0x04: {
      // Only the value 1 reads as TRUE; every other byte gives FALSE.
      const std::uint8_t b = x.U8();
      x.Skip(7);
      return b == 1 ? "TRUE" : "FALSE";
    }
    case 0x10: {
      const std::uint8_t e = x.U8();
      x.Skip(7);
      return ErrorText(e);
    }
    default:
      FailToken(type);
  }
}

std::string ArrayConstant(TByteCursor& x) {
  // Both counts are stored one less than the actual size, so an array has 1-256 columns and
  // 1-65536 rows. Rows are joined with ';' and columns with ',': a 2x2 array gives {1,2;3,4}.
  const std::size_t cols = std::size_t(x.U8()) + 1;
  const std::size_t rows = std::size_t(x.U16()) + 1;
  std::string s = "{";
  for (std::size_t r = 0; r < rows; ++r) {
    if (r) s += ';';
    for (std::size_t c = 0; c < cols; ++c) {
      if (c) s += ',';
      s += ArrayElement(x);  // every element takes at least 2 bytes, so the walk ends
    }
  }
  return s + "}";
}

// The text of a data table cell: {=TABLE(row input,column input)}. A one-input table
// holds its input in the first pair; the row flag tells which side it stands on.
std::string TableText(const TTokenArray& t) {
  TByteCursor c(t.Data, t.Size, t.Offset);
  // The cursor starts at the table's token offset, and the first six bytes are not used here.
  c.Skip(6);
  const std::uint16_t flags = c.U16();
  const std::uint16_t row1 = c.U16(), col1 = c.U16(), row2 = c.U16(), col2 = c.U16();
  auto input = [](std::uint16_t r, std::uint16_t col, bool deleted) {
    // Input cells are written without '$', whatever their relative bits say. Bits 0x10 and 0x20 of
    // the flags mark the first and second input as deleted.
    return deleted ? std::string("#REF!") : ColumnLetters((col & 0xFF) + 1) + std::to_string(r + 1);
  };
  const std::string first = input(row1, col1, flags & 0x10);
  std::string args;
  // For example flags 0x04 with row1=0 and col1=1 give {=TABLE(B1,)}, and flags 0 with the same
  // cell give {=TABLE(,B1)}.
  if (flags & 0x08) args = first + "," + input(row2, col2, flags & 0x20);
  else if (flags & 0x04) args = first + ",";
  else args = "," + first;
  return "{=TABLE(" + args + ")}";
}

class TRenderer {
 public:
  TRenderer(const TTokenArray& t, const TFormulaContext& ctx, bool cellFormula)
      : ctx_(ctx), cellFormula_(cellFormula), tokens_(t.Data, 0), extra_(t.Data, 0) {
    // The token length is the 16-bit word just before the tokens.
    const std::size_t len = GetU16(t.Data, t.Size, t.Offset < 2 ? t.Size : t.Offset - 2);
    // A length running past the end of the record is refused before any cursor is set up.
    if (len > t.Size - t.Offset) Fail(kErrReadingRecord);
    start_ = t.Offset;
    end_ = t.Offset + len;
    // Token reads stop at end_, while array constants and memory rectangles are read from extra_,
    // which runs from end_ to the end of the record.
    tokens_ = TByteCursor(t.Data, end_, start_);
    extra_ = TByteCursor(t.Data, t.Size, end_);
  }

  std::string Run() {
    while (tokens_.Pos() < end_) Token();
    if (stack_.Count() > 1) Fail(kErrFileInvalid);  // operands without an operator
    // An empty token list leaves the stack empty, and Pop then fails. prefix_ is "=" unless an
    // array or table token cleared it.
    return prefix_ + stack_.Pop();
  }

 private:
  // Pending spacing goes before the operand; the Push clears it for the next token.
  void PushOperand(const std::string& s) { stack_.Push(stack_.FmSpaces + s); }

  void Binary(std::string_view op) {
    // The right operand is popped first because postfix order pushes it last. For example the
    // tokens 1, 2 and 0x04 give "1-2"; pending spaces go between the left operand and the
    // operator.
    std::string right = stack_.Pop();
    std::string left = stack_.Pop();
    stack_.Push(left + stack_.FmSpaces + std::string(op) + right);
  }

  // Pops count arguments, last first, and joins them with ",".
  std::string Arguments(int count) {
    // The depth is checked before anything is popped, so a short stack fails without losing
    // entries.
    if (!stack_.AtLeast(count)) Fail(kErrStringStackEmpty);
    std::vector<std::string> args(static_cast<std::size_t>(count));
    // Filled from the back so that arguments keep their written order. With A, B, C on top and
    // count 3, the result is "A,B,C"; count 0 gives "".
    for (int i = count - 1; i >= 0; --i) args[static_cast<std::size_t>(i)] = stack_.Pop();
    std::string s;
    for (int i = 0; i < count; ++i) s += (i ? "," : "") + args[static_cast<std::size_t>(i)];
    return s;
  }

  void Function(std::uint8_t id, int number, int count, bool fixed) {
    if (number < 0 || number >= kFunctionCount) Fail(kErrIndex, {number, "Function name", 0, kFunctionCount - 1});
    const TFunctionEntry& f = kFunctions[number];
    // The fixed-count token stores no count, so the table's greatest count is used. A placeholder
    // entry with -1 counts fails with the stored token byte.
    if (fixed) {
      if (f.MaxArgCount < 0) FailToken(id);  // a number without a function
      count = f.MaxArgCount;
    }
    // Taken before the pops; the later Push clears it.
    std::string spaces = stack_.FmSpaces;
    // The count of this form includes the pushed name, so count-1 arguments are popped before the
    // name. For example a name, two arguments and count 3 give NAME(a,b). In the fixed form,
    // number 255 is a placeholder and fails above.
    if (!fixed && number == 255) {
      // A user-defined or add-in function: its name was pushed before the arguments.
      if (count < 1) FailToken(id);
      std::string args = Arguments(count - 1);
      std::string name = stack_.Pop();
      stack_.Push(spaces + name + "(" + args + ")");
      return;
    }
    std::string args = Arguments(count);
    stack_.Push(spaces + std::string(f.Name) + "(" + args + ")");
  }

  void Attribute() {
    // Every attribute token carries an options byte and a 16-bit value; options not handled here
    // read only these three bytes.
    const std::uint8_t options = tokens_.U8();
    const std::uint16_t value = tokens_.U16();
    // A choose attribute is followed by value+1 16-bit jump offsets, which rendering does not
    // need.
    if (options & 0x04) tokens_.Skip((std::size_t(value) + 1) * 2);  // choose: jump table
    if (options & 0x10) {
      std::string operand = stack_.Pop();
      // A sum attribute holds a single-argument SUM in place of a function token.
      stack_.Push(stack_.FmSpaces + "SUM(" + operand + ")");
    }
    if (options & 0x40) {
      // The high byte is the count and the low byte the kind: even kinds give spaces and odd ones
      // carriage returns. Kinds 0/1 go before the next operand or operator, 2/3 before '(' and 4/5
      // before ')'. For example value 0x0200 puts two spaces before the next token.
      const std::string text(value >> 8, (value & 0xFF) % 2 ? '\r' : ' ');
      switch (value & 0xFF) {
        case 0: case 1: stack_.FmSpaces = text; break;
        case 2: case 3: stack_.FmPreSpaces = text; break;
        case 4: case 5: stack_.FmPostSpaces = text; break;
        default: break;
      }
    }
  }

  // ptgExp and ptgTbl: the whole formula is the array formula or data table that the
  // token points to. Anywhere but as a cell's only token they are refused, so that an
  // array formula never leads back into another one.
  void ArrayOrTable(std::uint8_t id, std::size_t at) {
    const int row = tokens_.U16();
    const int col = tokens_.U16();
    // at is the position of the token's own id byte, so the token must be both the first and the
    // last of a cell formula.
    if (!cellFormula_ || at != start_ || tokens_.Pos() != end_) FailToken(id);
    std::string text;
    if (id == 0x01) {
      const auto array = ctx_.ArrayFormula(row, col);
      if (!array) FailToken(id);
      // The nested call passes false for CellFormula, so an array or table token inside the array
      // formula is refused there.
      text = "{" + FormulaText(*array, ctx_, false) + "}";
    } else {
      const auto table = ctx_.TableRecord(row, col);
      if (!table) FailToken(id);
      text = TableText(*table);
    }
    // The quoted text brings its own '=' inside the braces, so the leading one is dropped.
    prefix_.clear();
    stack_.Push(text);
  }

  void Token() {
    const std::size_t at = tokens_.Pos();
    const std::uint8_t stored = tokens_.U8();
    // Class bit 0x40 folds into 0x20 and the low six bits are kept. For example stored 0x41 and
    // 0x61 both give 0x21, while 0x44 and 0x24 give 0x24. Only a byte below 0x20 keeps an id below
    // 0x20.
    const std::uint8_t id = stored & 0x40 ? ((stored & 0x3F) | 0x20) : (stored & 0x3F);
    switch (id) {
      case 0x01: case 0x02: ArrayOrTable(id, at); break;
      case 0x03: Binary("+"); break;
      case 0x04: Binary("-"); break;
      case 0x05: Binary("*"); break;
      case 0x06: Binary("/"); break;
      case 0x07: Binary("^"); break;
      case 0x08: Binary("&"); break;
      case 0x09: Binary("<"); break;
      case 0x0A: Binary("<="); break;
      case 0x0B: Binary("="); break;
      case 0x0C: Binary(">="); break;
      case 0x0D: Binary(">"); break;
      case 0x0E: Binary("<>"); break;
      case 0x0F: Binary(" "); break;
      case 0x10: Binary(","); break;
      case 0x11: Binary(":"); break;
      case 0x12: case 0x13: {
        std::string operand = stack_.Pop();
        // The sign goes before its operand, after any pending spaces.
        stack_.Push(stack_.FmSpaces + (id == 0x12 ? "+" : "-") + operand);
        break;
      }
      case 0x14: {
        std::string operand = stack_.Pop();
        stack_.Push(operand + stack_.FmSpaces + "%");
        break;
      }
      case 0x15: {
        std::string operand = stack_.Pop();
        // Pre-spaces go before '(' and post-spaces before ')'.
        stack_.Push(stack_.FmPreSpaces + "(" + operand + stack_.FmPostSpaces + ")");
        break;
      }
      // An omitted argument is empty text, so IF(A1,,B1) keeps its argument positions.
      case 0x16: PushOperand(""); break;
      case 0x17: {
        // A text literal has an 8-bit length, unlike array text, which has a 16-bit one.
        PushOperand(Quoted(ToUtf8(ReadFlatString(tokens_, 1).Value)));
        break;
      }
      case 0x19: Attribute(); break;
      case 0x1A: case 0x1B: break;  // ptgSheet, ptgEndSheet
      case 0x1C: PushOperand(ErrorText(tokens_.U8())); break;
      case 0x1D: PushOperand(tokens_.U8() == 1 ? "TRUE" : "FALSE"); break;
      // An unsigned integer, 0-65535.
      case 0x1E: PushOperand(std::to_string(tokens_.U16())); break;
      case 0x1F: PushOperand(FormulaNumber(tokens_.F64())); break;
      case 0x20:
        // The token's seven bytes are skipped; its values come from the extra data, consumed in
        // the order the array tokens appear.
        tokens_.Skip(7);
        PushOperand(ArrayConstant(extra_));
        break;
      case 0x21: {
        const int number = tokens_.U16();
        Function(stored, number, 0, true);
        break;
      }
      case 0x22: {
        // Only the low seven bits of the count byte are the argument count; the high bit is
        // dropped.
        const int count = tokens_.U8() & 0x7F;
        const int number = tokens_.U16();
        Function(stored, number, count, false);
        break;
      }
      case 0x23: {
        const int index = tokens_.U16();
        tokens_.Skip(2);
        // The token's name index counts from 1, and the context is given a 0-based index.
        PushOperand(ctx_.NameText(index - 1));
        break;
      }
      case 0x24: case 0x2C: {
        const std::uint16_t row = tokens_.U16(), col = tokens_.U16();
        // The plain and the 0x2C forms print the same way, with '$' chosen by the relative bits.
        PushOperand(CellRef(row, col));
        break;
      }
      case 0x25: case 0x2D: {
        const std::uint16_t r1 = tokens_.U16(), r2 = tokens_.U16(), c1 = tokens_.U16(), c2 = tokens_.U16();
        PushOperand(AreaRef(r1, r2, c1, c2));
        break;
      }
      case 0x26: {
        // ptgMemArea: its rectangles sit in the extra data; the tokens it holds follow.
        tokens_.Skip(6);
        const std::size_t count = extra_.U16();
        // Checked against the bytes left so that the skip stays inside the record; each rectangle
        // takes 8 bytes.
        if (count > extra_.Left() / 8) Fail(kErrReadingRecord);
        extra_.Skip(count * 8);
        break;
      }
      case 0x27: case 0x28: tokens_.Skip(6); break;  // ptgMemErr, ptgMemNoMem
      case 0x29: case 0x2E: case 0x2F: tokens_.Skip(2); break;  // ptgMemFunc, ptgMemAreaN, ptgMemNoMemN
      // Deleted references: their bytes are skipped and the error literal stands in their place.
      case 0x2A: tokens_.Skip(4); PushOperand("#REF!"); break;
      case 0x2B: tokens_.Skip(8); PushOperand("#REF!"); break;
      case 0x39: {
        const int sheet = tokens_.U16();
        const int index = tokens_.U16();
        tokens_.Skip(2);
        // The sheet index goes to the context as stored, and the name index goes 0-based.
        PushOperand(ctx_.ExternNameText(sheet, index - 1));
        break;
      }
      case 0x3A: {
        const int sheet = tokens_.U16();
        const std::uint16_t row = tokens_.U16(), col = tokens_.U16();
        // The context supplies the sheet part written before the cell or area.
        PushOperand(ctx_.SheetPrefix(sheet) + CellRef(row, col));
        break;
      }
      case 0x3B: {
        const int sheet = tokens_.U16();
        const std::uint16_t r1 = tokens_.U16(), r2 = tokens_.U16(), c1 = tokens_.U16(), c2 = tokens_.U16();
        PushOperand(ctx_.SheetPrefix(sheet) + AreaRef(r1, r2, c1, c2));
        break;
      }
      case 0x3C: tokens_.Skip(6); PushOperand("#REF!"); break;
      case 0x3D: tokens_.Skip(10); PushOperand("#REF!"); break;
      default: FailToken(stored);
    }
  }

  // Referenced, not copied: the context must outlive the renderer.
  const TFormulaContext& ctx_;
  bool cellFormula_;
  TByteCursor tokens_;  // bounded by the end of the tokens
  TByteCursor extra_;   // bounded by the end of the record
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  // Cleared only by ArrayOrTable.
  std::string prefix_ = "=";
  TFormulaStack stack_;
};

}  // namespace

void TStringStack::Push(std::string s) {
  // Grows by ten slots at a time and never shrinks; slots above the count keep their strings until
  // they are reused.
  if (static_cast<std::size_t>(FListCount) == FList.size()) FList.resize(FList.size() + 10);
  FList[static_cast<std::size_t>(FListCount++)] = std::move(s);
}

std::string TStringStack::Pop() {
  if (FListCount == 0) Fail(kErrStringStackEmpty);
  // The string is moved out, so the slot holds a moved-from string until the next Push overwrites
  // it.
  return std::move(FList[static_cast<std::size_t>(--FListCount)]);
}

const std::string& TStringStack::Peek() const {
  if (FListCount == 0) Fail(kErrStringStackEmpty);
  return FList[static_cast<std::size_t>(FListCount - 1)];
}

void TFormulaStack::Push(std::string s) {
  TStringStack::Push(std::move(s));
  // Clearing after each push means a spacing attribute affects only the very next entry.
  FmSpaces.clear();
  FmPreSpaces.clear();
  FmPostSpaces.clear();
}

void TWhiteSpaceStack::Push(TWhiteSpace w) {
  if (static_cast<std::size_t>(FListCount) == FList.size()) FList.resize(FList.size() + 10);
  FList[static_cast<std::size_t>(FListCount++)] = w;
}

TWhiteSpace TWhiteSpaceStack::Pop() {
  if (FListCount == 0) Fail(kErrStringStackEmpty);
  return FList[static_cast<std::size_t>(--FListCount)];
}

const TWhiteSpace& TWhiteSpaceStack::Peek() const {
  if (FListCount == 0) Fail(kErrWhiteSpaceStackEmpty);
  return FList[static_cast<std::size_t>(FListCount - 1)];
}

const TFunctionEntry& FunctionEntry(int aIndex) {
  // Range-checked lookup into the same table that TRenderer uses; entries with -1 counts are
  // placeholders.
  if (aIndex < 0 || aIndex >= kFunctionCount) Fail(kErrIndex, {aIndex, "Function name", 0, kFunctionCount - 1});
  return kFunctions[aIndex];
}

std::string ColumnLetters(int aColumn) {
  std::string s;
  // Base-26 without a zero digit: 1 gives A, 26 gives Z, 27 gives AA and 256 gives IV. Zero or a
  // negative column gives "".
  for (int n = aColumn; n > 0; n = (n - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (n - 1) % 26));
  return s;
}

std::string FormulaNumber(double aValue) {
  if (std::isnan(aValue)) return "NAN";
  if (std::isinf(aValue)) return aValue < 0 ? "-INF" : "INF";
  // Both signed zeros print as "0" before the sign is chosen.
  if (aValue == 0) return "0";
  // 15 significant digits in scientific form: d.dddddddddddddde[+-]x
  char buf[40];
  // Precision 14 in scientific form gives 15 significant digits. For example 1234.5 becomes
  // "1.23450000000000e+03", whose digits trim to "12345" with exponent 3.
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(aValue), std::chars_format::scientific, 14);
  const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t e = text.find('e');
  std::string digits = std::string(1, text[0]) + std::string(text.substr(2, e - 2));
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int exponent = 0;
  // A '+' is stepped over because from_chars does not accept a leading plus; a '-' is parsed with
  // the number.
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
  std::string s = aValue < 0 ? "-" : "";
  // For example 1e15 gives "1E15" and 0.000001 gives "1E-6".
  if (exponent >= 15 || exponent < -5) {
    s += digits.substr(0, 1);
    if (digits.size() > 1) s += "." + digits.substr(1);
    return s + "E" + std::to_string(exponent);
  }
  // For example 0.0001 has exponent -4, which gives "0." then three zeros then "1".
  if (exponent < 0) return s + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
  // Whole numbers are padded with zeros, so digits "15" with exponent 3 give "1500". Otherwise, as
  // with 1234.5, a point is placed after the fourth digit.
  if (digits.size() <= whole) return s + digits + std::string(whole - digits.size(), '0');
  return s + digits.substr(0, whole) + "." + digits.substr(whole);
}

std::string FormulaText(const TTokenArray& Tokens, const TFormulaContext& Context, bool CellFormula) {
  // Each call builds a fresh renderer, so nested calls from ArrayOrTable share no stack.
  return TRenderer(Tokens, Context, CellFormula).Run();
}

}  // namespace xls
