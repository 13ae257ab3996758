// Display-free string grid: text cells addressed as [column, row] from 0, row and
// column counts, a row selection, and what an imported sheet brings along: default
// and per-row/column sizes in pixels, merged cells, pictures, horizontal alignment
// and the print orientation. The field mapping reads it; the grid import fills it; a
// window shows it.
//
// Storage is sparse so that a grid of a whole worksheet (65,536 x 256) stays cheap:
// the texts sit in one buffer per row that was written to (text_store.h; an empty cell
// costs nothing), and per-cell attributes live beside them in hash maps keyed by cell
// (grid_attributes.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "grid/grid_attributes.h"
#include "grid/merge_index.h"
#include "grid/text_store.h"

namespace grid {

enum TVerticalAlignment : std::uint8_t { vtaTop, vtaCenter, vtaBottom };
enum TPrintOrientation : std::uint8_t { poPortrait, poLandscape };

struct TPrintSettings {
  TPrintOrientation Orientation = poPortrait;
};

struct TPoint {
  int X = 0;
  int Y = 0;
};

// A merged block: Span columns by SpanY rows starting at (Col, Row).
struct TMergedCell {
  int Col = 0;
  int Row = 0;
  int SpanX = 1;
  int SpanY = 1;
  friend bool operator==(const TMergedCell&, const TMergedCell&) = default;
};

// A picture held by a cell: the decoded file bytes (a PNG, JPEG, GIF, BMP, or a placeable
// WMF / EMF metafile), their kind ("png", "jpeg", "gif", "bmp", "wmf", "emf") and the size
// in pixels it is drawn at. Nothing is rasterised in the model; a view scales it.
struct TGridPicture {
  std::vector<std::uint8_t> Data;
  std::string Type;
  int Width = 0;
  int Height = 0;
};

class TSheetGrid {
 public:
  // A new grid has 8 columns and 1 row, as the window's grid starts.
  TSheetGrid() { Resize(8, 1); }

  int ColCount() const { return col_count_; }
  int RowCount() const { return row_count_; }
  // Growing adds empty cells; shrinking drops the cells (and their attributes,
  // merges and pictures) beyond the new count. Counts below 1 are raised to 1.
  void SetColCount(int count) { Resize(count, row_count_); }
  void SetRowCount(int count) { Resize(col_count_, count); }

  // Header rows and columns that do not scroll (the window's grid has one of each:
  // row 0 and column 0).
  int FixedRows() const { return fixed_rows_; }
  int FixedCols() const { return fixed_cols_; }
  void SetFixedRows(int n) { fixed_rows_ = n < 0 ? 0 : n; }
  void SetFixedCols(int n) { fixed_cols_ = n < 0 ? 0 : n; }
  int FixedFooters() const { return 0; }
  int FixedRightCols() const { return 0; }

  // Reading outside the grid gives an empty text; writing there throws
  // std::out_of_range. The view stays valid until the next write to a cell of that
  // row (text or typed value), a resize, ClearAll or TakeContent; copy it to keep it.
  std::string_view Cells(int col, int row) const {
    return Inside(col, row) ? text_.Get(col, row) : std::string_view();
  }
  void SetCells(int col, int row, std::string_view text);

  // Empties every cell and drops every attribute, merge and picture; the counts stay.
  void ClearAll();

  // Selects count whole rows starting at row (clamped into the grid).
  void SelectRows(int row, int count);
  // The i-th selected row (0 = the first); -1 when there is no such row.
  int SelectedRow(int index) const;
  int SelectedRowCount() const { return selection_count_; }

  // Grouping of many writes; a view repaints once at the end. Calls nest.
  void BeginUpdate() { ++update_depth_; }
  void EndUpdate() {
    if (update_depth_ > 0) --update_depth_;
  }
  bool Updating() const { return update_depth_ > 0; }

  // ---- sizes, in pixels ----
  int DefaultRowHeight() const { return default_row_height_; }
  int DefaultColWidth() const { return default_col_width_; }
  void SetDefaultRowHeight(int px) { default_row_height_ = px; }
  void SetDefaultColWidth(int px) { default_col_width_ = px; }
  // A row or column without a size of its own has the default one.
  int RowHeights(int row) const;
  int ColWidths(int col) const;
  void SetRowHeights(int row, int px);
  void SetColWidths(int col, int px);
  // Pixels added to every imported column width (X) and row height (Y).
  TPoint XYOffset() const { return xy_offset_; }
  void SetXYOffset(TPoint p) { xy_offset_ = p; }

  // ---- merged cells ----
  // Merges spanx columns by spany rows starting at (col, row), clipped to the grid;
  // merges it overlaps are undone first. A span below 2 in both directions only
  // undoes. Throws std::out_of_range when (col, row) lies outside the grid.
  void MergeCells(int col, int row, int spanx, int spany);
  // Undoes the merge that starts at (col, row), if any.
  void UnmergeCells(int col, int row);
  // The merged block holding the cell, or the cell itself as a 1 x 1 block.
  TMergedCell MergedBounds(int col, int row) const;
  // Whether the cell is covered by a merge that starts elsewhere.
  bool IsMergedCovered(int col, int row) const;
  const std::vector<TMergedCell>& MergedCells() const { return merges_; }

  // ---- pictures ----
  // The cell's picture, created empty when it has none; throws std::out_of_range
  // outside the grid.
  TGridPicture& CreatePicture(int col, int row);
  void RemovePicture(int col, int row);
  // nullptr when the cell has no picture.
  const TGridPicture* Picture(int col, int row) const;
  // Every picture with its cell, in row then column order.
  struct TPlacedPicture {
    int Col;
    int Row;
    const TGridPicture* Picture;
  };
  std::vector<TPlacedPicture> Pictures() const;

  // ---- per-cell and per-row attributes (defaults in grid_attributes.h) ----
  // Writers throw std::out_of_range outside the grid.
  TAlignment Alignments(int col, int row) const { return attributes_.Alignment(col, row); }
  void SetAlignments(int col, int row, TAlignment a);
  std::uint32_t FontColors(int col, int row) const { return attributes_.FontColor(col, row); }
  void SetFontColors(int col, int row, std::uint32_t color);
  // In points.
  int FontSizes(int col, int row) const { return attributes_.FontSize(col, row); }
  void SetFontSizes(int col, int row, int size);
  std::string FontNames(int col, int row) const { return attributes_.FontName(col, row); }
  void SetFontNames(int col, int row, std::string name);
  TFontStyles FontStyles(int col, int row) const { return attributes_.FontStyle(col, row); }
  void SetFontStyles(int col, int row, TFontStyles styles);
  // Background colour.
  std::uint32_t Colors(int col, int row) const { return attributes_.Color(col, row); }
  void SetColors(int col, int row, std::uint32_t color);
  bool ReadOnly(int col, int row) const { return attributes_.ReadOnly(col, row); }
  void SetReadOnly(int col, int row, bool readOnly);
  // Text drawn at angle degrees, counter-clockwise positive; 0 when not rotated.
  void SetRotated(int col, int row, int angle);
  int Rotated(int col, int row) const { return attributes_.Rotation(col, row); }
  // Attaches a comment to the cell (a second one replaces the first).
  void AddComment(int col, int row, std::string comment);
  std::string Comment(int col, int row) const { return attributes_.Comment(col, row); }
  // Typed values: the cell keeps the number and its text shows it in the grid's own
  // format (integers and floats as plain numbers, dates as dd/mm/yyyy, times as
  // hh:mm:ss). Writing the cell's text afterwards drops the typed value.
  void SetInts(int col, int row, std::int64_t v);
  void SetFloats(int col, int row, double v);
  void SetDates(int col, int row, double serial);
  void SetTimes(int col, int row, double serial);
  std::optional<TTypedValue> TypedValue(int col, int row) const { return attributes_.TypedValue(col, row); }
  // The text store holds UTF-8, so wide cells are the same cells.
  void SetWideCells(int col, int row, std::string_view text) { SetCells(col, row, text); }
  std::optional<std::uint32_t> RowColor(int row) const { return attributes_.RowColor(row); }
  void SetRowColor(int row, std::uint32_t color);
  std::optional<std::uint32_t> RowFontColor(int row) const { return attributes_.RowFontColor(row); }
  void SetRowFontColor(int row, std::uint32_t color);
  // Makes row a collapsible node spanning span rows.
  void AddNode(int row, int span);
  const std::vector<TOutlineNode>& Nodes() const { return attributes_.Nodes(); }
  const TGridAttributes& Attributes() const { return attributes_; }

  // ---- grid-wide settings ----
  TVerticalAlignment VAlignment() const { return valignment_; }
  void SetVAlignment(TVerticalAlignment v) { valignment_ = v; }
  TPrintSettings& PrintSettings() { return print_settings_; }
  const TPrintSettings& PrintSettings() const { return print_settings_; }

  // Takes every cell, size, merge, picture and setting of other; the update depth
  // and the selection of this grid stay (the selection clamped into the new size).
  void TakeContent(TSheetGrid&& other);

 private:
  void Resize(int cols, int rows);
  void SetText(int col, int row, std::string_view text);
  void SetTyped(int col, int row, TTypedValue v, std::string_view text);
  bool Inside(int col, int row) const { return col >= 0 && row >= 0 && col < col_count_ && row < row_count_; }
  void CheckInside(int col, int row) const;
  static std::uint64_t Key(int col, int row) {
    return std::uint64_t(std::uint32_t(row)) << 32 | std::uint32_t(col);
  }
  template <typename Map>
  void DropOutside(Map& m);

  int col_count_ = 0;
  int row_count_ = 0;
  int fixed_rows_ = 1;
  int fixed_cols_ = 1;
  TTextStore text_;
  int selection_top_ = 0;
  int selection_count_ = 1;
  int update_depth_ = 0;

  int default_row_height_ = 24;
  int default_col_width_ = 64;
  std::unordered_map<int, int> row_heights_;
  std::unordered_map<int, int> col_widths_;
  TPoint xy_offset_;
  std::vector<TMergedCell> merges_;
  // Cell -> index into merges_ of the merge that starts there.
  std::unordered_map<std::uint64_t, std::size_t> merge_starts_;
  TMergeIndex merge_index_;
  std::unordered_map<std::uint64_t, std::unique_ptr<TGridPicture>> pictures_;
  TGridAttributes attributes_;
  TVerticalAlignment valignment_ = vtaTop;
  TPrintSettings print_settings_;
};

}  // namespace grid
