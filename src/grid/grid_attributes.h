// What a grid cell can carry besides its text: font, colours, alignment, rotation,
// read-only flag, comment and a typed value; and per row a background and font colour,
// and the outline nodes. Kept sparse beside the text store: a cell without attributes
// costs nothing, so a grid of a whole worksheet stays as cheap as its text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace grid {

enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };

enum TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };

struct TFontStyles {
  std::uint8_t Bits = 0;
  bool Has(TFontStyle s) const { return (Bits >> s) & 1u; }
  void Include(TFontStyle s) { Bits = static_cast<std::uint8_t>(Bits | (1u << s)); }
  bool Empty() const { return Bits == 0; }
  friend bool operator==(const TFontStyles&, const TFontStyles&) = default;
};

// Colours are 24-bit, red in the low byte.
inline constexpr std::uint32_t clBlack = 0x000000;
inline constexpr std::uint32_t clWhite = 0xFFFFFF;

// A value kept in its own type; the cell's text shows it in the grid's own format.
enum TValueKind : std::uint8_t { vkInt, vkFloat, vkDate, vkTime };
struct TTypedValue {
  TValueKind Kind = vkFloat;
  double Value = 0;
  friend bool operator==(const TTypedValue&, const TTypedValue&) = default;
};

// A collapsible group: Row is the node, Span the rows it covers (itself included).
struct TOutlineNode {
  int Row = 0;
  int Span = 1;
  friend bool operator==(const TOutlineNode&, const TOutlineNode&) = default;
};

class TGridAttributes {
 public:
  // Readers give the default of a cell without the attribute: black font, font size 0
  // and an empty name (the grid's own font), no style, white background, left
  // alignment, no rotation, editable, no comment, no typed value.
  std::uint32_t FontColor(int col, int row) const;
  int FontSize(int col, int row) const;
  std::string FontName(int col, int row) const;
  TFontStyles FontStyle(int col, int row) const;
  std::uint32_t Color(int col, int row) const;
  TAlignment Alignment(int col, int row) const;
  int Rotation(int col, int row) const;
  bool ReadOnly(int col, int row) const;
  std::string Comment(int col, int row) const;
  std::optional<TTypedValue> TypedValue(int col, int row) const;

  void SetFontColor(int col, int row, std::uint32_t v) { Props(col, row).FontColor = v, Mark(col, row, kFontColor); }
  void SetFontSize(int col, int row, int v) { Props(col, row).FontSize = v, Mark(col, row, kFontSize); }
  void SetFontName(int col, int row, std::string v) { Props(col, row).FontName = std::move(v), Mark(col, row, kFontName); }
  void SetFontStyle(int col, int row, TFontStyles v) { Props(col, row).FontStyle = v, Mark(col, row, kFontStyle); }
  void SetColor(int col, int row, std::uint32_t v) { Props(col, row).Color = v, Mark(col, row, kColor); }
  void SetAlignment(int col, int row, TAlignment v) { Props(col, row).Alignment = v, Mark(col, row, kAlignment); }
  void SetRotation(int col, int row, int v) { Props(col, row).Rotation = v, Mark(col, row, kRotation); }
  void SetReadOnly(int col, int row, bool v) { Props(col, row).ReadOnly = v, Mark(col, row, kReadOnly); }
  void SetComment(int col, int row, std::string v) { Props(col, row).Comment = std::move(v), Mark(col, row, kComment); }
  void SetTypedValue(int col, int row, TTypedValue v) { values_[Key(col, row)] = v; }
  void ClearTypedValue(int col, int row) {
    if (!values_.empty()) values_.erase(Key(col, row));
  }

  // Row background and font colour; nullopt for a row without one.
  std::optional<std::uint32_t> RowColor(int row) const;
  std::optional<std::uint32_t> RowFontColor(int row) const;
  void SetRowColor(int row, std::uint32_t v) { row_colors_[row] = v; }
  void SetRowFontColor(int row, std::uint32_t v) { row_font_colors_[row] = v; }

  void AddNode(int row, int span) { nodes_.push_back({row, span}); }
  const std::vector<TOutlineNode>& Nodes() const { return nodes_; }

  // Number of cells with at least one attribute (a typed value counts).
  std::size_t CellCount() const;
  void Clear();
  // Drops everything outside cols x rows.
  void Crop(int cols, int rows);

 private:
  enum : std::uint16_t {
    kFontColor = 1 << 0,
    kFontSize = 1 << 1,
    kFontName = 1 << 2,
    kFontStyle = 1 << 3,
    kColor = 1 << 4,
    kAlignment = 1 << 5,
    kRotation = 1 << 6,
    kReadOnly = 1 << 7,
    kComment = 1 << 8,
  };
  struct TCellProps {
    std::uint16_t Has = 0;
    TAlignment Alignment = taLeftJustify;
    TFontStyles FontStyle;
    bool ReadOnly = false;
    std::uint32_t FontColor = clBlack;
    std::uint32_t Color = clWhite;
    int FontSize = 0;
    int Rotation = 0;
    std::string FontName;
    std::string Comment;
  };
  static std::uint64_t Key(int col, int row) { return std::uint64_t(std::uint32_t(row)) << 32 | std::uint32_t(col); }
  TCellProps& Props(int col, int row) { return props_[Key(col, row)]; }
  void Mark(int col, int row, std::uint16_t bit) { props_[Key(col, row)].Has |= bit; }
  const TCellProps* Find(int col, int row, std::uint16_t bit) const;

  std::unordered_map<std::uint64_t, TCellProps> props_;
  std::unordered_map<std::uint64_t, TTypedValue> values_;
  std::unordered_map<int, std::uint32_t> row_colors_;
  std::unordered_map<int, std::uint32_t> row_font_colors_;
  std::vector<TOutlineNode> nodes_;
};

}  // namespace grid
