// A cell's value as the worksheet hands it out, and an inclusive cell range.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace xls {

// Empty, number, string or Boolean. Error values travel as their text; dates and
// times as their serial number.
using TCellVariant = std::variant<std::monostate, double, std::string, bool>;

struct TXlsCellValue {
  TCellVariant Value;
  std::int32_t XF = -1;  // XF format index, -1 when there is no cell
  bool IsFormula = false;

  bool IsEmpty() const { return std::holds_alternative<std::monostate>(Value); }
};

struct TXlsCellRange {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  friend bool operator==(const TXlsCellRange&, const TXlsCellRange&) = default;
};

// Decodes a 32-bit RK number: a 30-bit signed integer (bit 1 set) or the upper 30
// bits of an IEEE double (bit 1 clear), divided by 100 when bit 0 is set.
double DecodeRK(std::uint32_t rk);

// The text of a BIFF error code, or nullptr for a code that is none of the seven.
const char* ErrorCodeText(std::uint8_t code);

}  // namespace xls
