// The number pattern formatter the renderer hands its number runs to: digit
// placeholders 0 and #, decimal point, grouping, scientific notation, quoted text and
// literal characters kept at their positions between the digits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xls/render/format_settings.h"

namespace xls::render {

struct TNumToken {
  enum class TKind : std::uint8_t { Zero, Hash, Point, Comma, Exponent, Literal };
  TKind Kind;
  std::string Text;        // literal text; for Exponent "E+", "e-" ...; for others the character
  int ExponentDigits = 0;  // Exponent: the least number of exponent digits
};

struct TNumberPattern {
  std::vector<TNumToken> Tokens;
  bool Thousands = false;  // a "," anywhere turns grouping on

  // Appends the tokens of Pattern.
  void Parse(std::string_view Pattern);
  // Appends text that is shown as it is, whatever its characters.
  void AddLiteral(std::string_view Text);
  bool HasDigits() const;
};

std::string FormatNumber(double Value, const TNumberPattern& Pattern, const TFormatSettings& Settings);
std::string FormatNumberPattern(double Value, std::string_view Pattern, const TFormatSettings& Settings);

// The shortest decimal text with at most 15 significant digits, in the locale's decimal
// separator, in scientific form from 1E15 up and below 1E-5.
std::string FloatToText(double Value, const TFormatSettings& Settings);

}  // namespace xls::render
