/*
 * Looks up per-cell attributes in hash maps keyed by a 64-bit word, with the row in the high half
 * and the column in the low half. Each reader falls back to its default when the cell has no entry
 * or the entry's Has bit for that attribute is unset. Typed values live in a separate map, so
 * CellCount merges both key sets, and Crop and Clear act on all five stores.
 */
#include "grid/grid_attributes.h"

#include <algorithm>
#include <unordered_set>

namespace grid {

const TGridAttributes::TCellProps* TGridAttributes::Find(int col, int row, std::uint16_t bit) const {
  auto it = props_.find(Key(col, row));
  // An entry can exist with this bit off, since a setter of another attribute creates it; the bit,
  // not the entry, decides.
  return it != props_.end() && (it->second.Has & bit) ? &it->second : nullptr;
}

std::uint32_t TGridAttributes::FontColor(int col, int row) const {
  const TCellProps* p = Find(col, row, kFontColor);
  return p ? p->FontColor : clBlack;
}
int TGridAttributes::FontSize(int col, int row) const {
  const TCellProps* p = Find(col, row, kFontSize);
  return p ? p->FontSize : 0;
}
std::string TGridAttributes::FontName(int col, int row) const {
  const TCellProps* p = Find(col, row, kFontName);
  return p ? p->FontName : std::string();
}
TFontStyles TGridAttributes::FontStyle(int col, int row) const {
  const TCellProps* p = Find(col, row, kFontStyle);
  return p ? p->FontStyle : TFontStyles{};
}
std::uint32_t TGridAttributes::Color(int col, int row) const {
  const TCellProps* p = Find(col, row, kColor);
  return p ? p->Color : clWhite;
}
TAlignment TGridAttributes::Alignment(int col, int row) const {
  const TCellProps* p = Find(col, row, kAlignment);
  return p ? p->Alignment : taLeftJustify;
}
int TGridAttributes::Rotation(int col, int row) const {
  const TCellProps* p = Find(col, row, kRotation);
  return p ? p->Rotation : 0;
}
bool TGridAttributes::ReadOnly(int col, int row) const {
  const TCellProps* p = Find(col, row, kReadOnly);
  return p && p->ReadOnly;
}
std::string TGridAttributes::Comment(int col, int row) const {
  const TCellProps* p = Find(col, row, kComment);
  return p ? p->Comment : std::string();
}

std::optional<TTypedValue> TGridAttributes::TypedValue(int col, int row) const {
  auto it = values_.find(Key(col, row));
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::uint32_t> TGridAttributes::RowColor(int row) const {
  auto it = row_colors_.find(row);
  if (it == row_colors_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::uint32_t> TGridAttributes::RowFontColor(int row) const {
  auto it = row_font_colors_.find(row);
  if (it == row_font_colors_.end()) return std::nullopt;
  return it->second;
}

std::size_t TGridAttributes::CellCount() const {
  // A cell with both properties and a typed value has a key in each map; the set counts it once.
  std::unordered_set<std::uint64_t> cells;
  for (const auto& e : props_) cells.insert(e.first);
  for (const auto& e : values_) cells.insert(e.first);
  return cells.size();
}

void TGridAttributes::Clear() {
  props_.clear();
  values_.clear();
  row_colors_.clear();
  row_font_colors_.clear();
  nodes_.clear();
}

void TGridAttributes::Crop(int cols, int rows) {
  auto outside = [&](const auto& e) {
    // Undoes Key: the high 32 bits hold the row, the low 32 the column.
    const int row = static_cast<int>(e.first >> 32);
    const int col = static_cast<int>(e.first & 0xFFFFFFFFu);
    // The limits are exclusive: Crop(5, 3) keeps columns 0-4 and rows 0-2.
    return col >= cols || row >= rows;
  };
  std::erase_if(props_, outside);
  std::erase_if(values_, outside);
  std::erase_if(row_colors_, [&](const auto& e) { return e.first >= rows; });
  std::erase_if(row_font_colors_, [&](const auto& e) { return e.first >= rows; });
  // An outline node is dropped by its own row only; a node whose span reaches past rows is kept as
  // it is.
  std::erase_if(nodes_, [&](const TOutlineNode& n) { return n.Row >= rows; });
}

}  // namespace grid
