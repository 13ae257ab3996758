// A cell's appearance unfolded from its XF record, as plain values handed to the
// access layer and the grid import. Colours are 1-based palette positions: 1 is BIFF
// colour index 8, 56 is BIFF colour index 63 (see the conversions in formats.h).
#pragma once

#include <cstdint>
#include <string>

namespace xls {

// Bits of TVntFont::Style.
enum TVntFontStyle : std::uint8_t {
  flsBold = 0,
  flsItalic = 1,
  flsStrikeOut = 2,
  flsSuperscript = 3,
  flsSubscript = 4,
};

// A one-byte set of TVntFontStyle values.
struct TVntFontStyles {
  std::uint8_t Bits = 0;
  bool Has(TVntFontStyle s) const { return (Bits >> s) & 1u; }
  void Include(TVntFontStyle s) { Bits = static_cast<std::uint8_t>(Bits | (1u << s)); }
  friend bool operator==(const TVntFontStyles&, const TVntFontStyles&) = default;
};

enum TVntUnderline : std::uint8_t {
  fu_None = 0,
  fu_Single = 1,
  fu_Double = 2,
  fu_SingleAccounting = 3,
  fu_DoubleAccounting = 4,
};

struct TVntFont {
  std::string Name;  // UTF-8
  std::uint16_t Size20 = 0;   // twips
  std::int32_t ColorIndex = 0;
  TVntFontStyles Style;
  TVntUnderline Underline = fu_None;
  std::uint8_t Family = 0;
  std::uint8_t CharSet = 0;
  friend bool operator==(const TVntFont&, const TVntFont&) = default;
};

// The 4-bit border code as stored; codes 14 and 15 have no name but are kept.
enum TVntBorderStyle : std::uint8_t {
  fbs_None = 0,
  fbs_Thin,
  fbs_Medium,
  fbs_Dashed,
  fbs_Dotted,
  fbs_Thick,
  fbs_Double,
  fbs_Hair,
  fbs_Medium_dashed,
  fbs_Dash_dot,
  fbs_Medium_dash_dot,
  fbs_Dash_dot_dot,
  fbs_Medium_dash_dot_dot,
  fbs_Slanted_dash_dot,
};

enum TVntDiagonalBorder : std::uint8_t {
  fdb_None = 0,
  fdb_DiagDown = 1,
  fdb_DiagUp = 2,
  fdb_Both = 3,
};

struct TVntOneBorder {
  TVntBorderStyle Style = fbs_None;
  std::int32_t ColorIndex = 0;
  friend bool operator==(const TVntOneBorder&, const TVntOneBorder&) = default;
};

struct TVntBorders {
  TVntOneBorder Left, Right, Top, Bottom, Diagonal;
  TVntDiagonalBorder DiagonalStyle = fdb_None;
  friend bool operator==(const TVntBorders&, const TVntBorders&) = default;
};

// The BIFF8 fill pattern code plus 1: 1 is no fill, 2 a solid fill, up to 19.
using TVntPatternStyle = std::uint8_t;

struct TVntFillPattern {
  TVntPatternStyle Pattern = 1;
  std::int32_t FgColorIndex = 0;
  std::int32_t BgColorIndex = 0;
  friend bool operator==(const TVntFillPattern&, const TVntFillPattern&) = default;
};

// The 3-bit code as stored; code 7 has no name and is passed on as 7.
enum THVntAlignment : std::uint8_t {
  fha_general = 0,
  fha_left,
  fha_center,
  fha_right,
  fha_fill,
  fha_justify,
  fha_center_across_selection,
};

enum TVVntAlignment : std::uint8_t {
  fva_top = 0,
  fva_center,
  fva_bottom,
  fva_justify,
  fva_distributed,
};

struct TVntFormat {
  TVntFont Font;
  TVntBorders Borders;
  std::string Format;  // number format text; empty means the general format
  TVntFillPattern FillPattern;
  THVntAlignment HAlignment = fha_general;
  TVVntAlignment VAlignment = fva_top;
  bool Locked = false;
  bool Hidden = false;
  std::int32_t Parent = 0;  // 16 x parent XF index (the low four bits cleared)
  bool WrapText = false;
  bool ShrinkToFit = false;
  std::uint8_t Rotation = 0;
  std::uint8_t Indent = 0;
  friend bool operator==(const TVntFormat&, const TVntFormat&) = default;
};

}  // namespace xls
