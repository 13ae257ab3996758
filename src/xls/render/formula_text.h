// Formula text: a compiled token array (reverse Polish, then extra data for array
// constants and memory areas) turned back into the text a user would type, such as
// =SUM(A1:B3)*2. Texts are UTF-8. The renderer knows nothing of sheets or workbooks;
// whatever it needs from them it asks of a TFormulaContext.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

inline constexpr std::string_view kErrStringStackEmpty = "String Stack is empty";
inline constexpr std::string_view kErrWhiteSpaceStackEmpty = "WhiteSpace Stack is empty";
inline constexpr std::string_view kErrTokenNotSupported = "Error reading formula, Token Id: 0x%s is not supported";

// A stack of texts, grown by 10 entries whenever it is full.
class TStringStack {
 public:
  virtual ~TStringStack() = default;
  virtual void Push(std::string s);
  std::string Pop();
  const std::string& Peek() const;
  int Count() const { return FListCount; }
  bool AtLeast(int ACount) const { return FListCount >= ACount; }

 protected:
  std::vector<std::string> FList;
  int FListCount = 0;
};

// The renderer's stack: it also holds the white space announced by the last space
// attribute, which applies to the next thing pushed only.
class TFormulaStack : public TStringStack {
 public:
  std::string FmSpaces;      // before the next operand, operator or function
  std::string FmPreSpaces;   // before the next opening parenthesis
  std::string FmPostSpaces;  // before the next closing parenthesis
  void Push(std::string s) override;
};

struct TWhiteSpace {
  std::uint8_t Count = 0;
  std::uint8_t Kind = 0;
};

// The white space met while a formula is compiled from text, kept until the token it
// belongs to is written.
class TWhiteSpaceStack {
 public:
  void Push(TWhiteSpace w);
  TWhiteSpace Pop();
  const TWhiteSpace& Peek() const;
  int Count() const { return FListCount; }
  bool AtLeast(int ACount) const { return FListCount >= ACount; }

 private:
  std::vector<TWhiteSpace> FList;
  int FListCount = 0;
};

// One entry of the built-in function table, indexed by the number a function token
// stores. Entries without a function have negative argument counts.
struct TFunctionEntry {
  std::string_view Name;
  int MinArgCount;
  int MaxArgCount;
};
inline constexpr int kFunctionCount = 368;
const TFunctionEntry& FunctionEntry(int aIndex);  // fails for an index outside 0..367

// Column letters of a 1-based column: 1 is A, 26 is Z, 27 is AA, 703 is AAA.
std::string ColumnLetters(int aColumn);

// A token array inside a record body: the tokens start at Offset, the 16-bit word just
// before Offset holds their length, and their extra data runs from their end to Size.
struct TTokenArray {
  const std::uint8_t* Data = nullptr;
  std::size_t Size = 0;
  std::size_t Offset = 0;
};

// What a formula points into. Every function fails with an engine message for an
// index it cannot resolve.
class TFormulaContext {
 public:
  virtual ~TFormulaContext() = default;
  // Text of defined name NameIndex (0-based) of this workbook.
  virtual std::string NameText(int NameIndex) const = 0;
  // The quoted sheet prefix, with its "!", of EXTERNSHEET entry SheetRef for a 3-D
  // reference ("" for none).
  virtual std::string SheetPrefix(int SheetRef) const = 0;
  // Text of name NameIndex (0-based) of the book EXTERNSHEET entry SheetRef points to,
  // with the entry's sheet prefix.
  virtual std::string ExternNameText(int SheetRef, int NameIndex) const = 0;
  // The tokens of the ARRAY record of the formula cell at (Row, Col) of the sheet being
  // rendered; nothing when that cell has no formula or no ARRAY record.
  virtual std::optional<TTokenArray> ArrayFormula(int Row, int Col) const = 0;
  // The body of the TABLE record of the formula cell at (Row, Col); nothing likewise.
  virtual std::optional<TTokenArray> TableRecord(int Row, int Col) const = 0;
};

// The text of the token array, with its leading "=" (array formulas and data tables in
// braces, "{=...}"). A ptgExp or ptgTbl token is honoured only as the sole token of a
// cell's formula (CellFormula); anywhere else it fails. The bytes are never changed.
std::string FormulaText(const TTokenArray& Tokens, const TFormulaContext& Context, bool CellFormula = true);

// A number as formula text: "." decimal point, at most 15 significant digits,
// scientific form from 1E15 upward and below 1E-5.
std::string FormulaNumber(double aValue);

}  // namespace xls
