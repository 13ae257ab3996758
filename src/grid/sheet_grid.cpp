/*
 * Implements TSheetGrid over three stores: TTextStore for texts, TGridAttributes for formatting
 * and typed values, and hash maps keyed by cell for sizes, pictures and merge starts. Merges are
 * kept three ways at once: the merges_ vector, merge_starts_ mapping each start cell to its vector
 * index, and merge_index_ for spatial lookup, so every merge change updates all three together.
 * Writers check bounds and throw std::out_of_range, while readers fall back to defaults. The typed
 * setters write a display text and keep the number beside it.
 */
#include "grid/sheet_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/serial_date.h"
#include <stdexcept>

namespace grid {

void TSheetGrid::Resize(int cols, int rows) {
  // Keeping both counts at least 1 means row_count_ - 1, used below to clamp the selection, is
  // never negative.
  cols = std::max(cols, 1);
  rows = std::max(rows, 1);
  const bool shrinks = cols < col_count_ || rows < row_count_;
  text_.Resize(cols, rows);
  col_count_ = cols;
  row_count_ = rows;
  // Only shrinking can leave entries outside the grid; growing keeps every existing entry valid.
  if (shrinks) {
    DropOutside(pictures_);
    attributes_.Crop(col_count_, row_count_);
    std::erase_if(row_heights_, [&](const auto& e) { return e.first >= row_count_; });
    std::erase_if(col_widths_, [&](const auto& e) { return e.first >= col_count_; });
    std::vector<TMergedCell> kept;
    for (TMergedCell m : merges_) {
      // A merge starting outside is dropped, and one starting inside is clipped: a 5 x 1 merge at
      // column 6 of a grid shrunk to 8 columns keeps SpanX 2, while one clipped down to 1 x 1 is
      // no longer a merge.
      if (!Inside(m.Col, m.Row)) continue;
      m.SpanX = std::min(m.SpanX, col_count_ - m.Col);
      m.SpanY = std::min(m.SpanY, row_count_ - m.Row);
      if (m.SpanX > 1 || m.SpanY > 1) kept.push_back(m);
    }
    // Dropping merges changes the vector indices, so the start map and the tile index are rebuilt
    // from the kept list.
    merges_.clear();
    merge_starts_.clear();
    merge_index_.Clear();
    for (const TMergedCell& m : kept) {
      merge_starts_[Key(m.Col, m.Row)] = merges_.size();
      merges_.push_back(m);
      merge_index_.Add(m);
    }
  }
  // With top 10 and count 5, shrinking to 12 rows gives count 2; shrinking to 8 rows gives top 7
  // and count 1.
  if (selection_top_ >= row_count_) selection_top_ = row_count_ - 1;
  selection_count_ = std::min(selection_count_, row_count_ - selection_top_);
}

template <typename Map>
void TSheetGrid::DropOutside(Map& m) {
  std::erase_if(m, [&](const auto& e) {
    // Keys hold the row in the high 32 bits and the column in the low 32, as built by Key.
    const int row = static_cast<int>(e.first >> 32);
    const int col = static_cast<int>(e.first & 0xFFFFFFFFu);
    return !Inside(col, row);
  });
}

void TSheetGrid::CheckInside(int col, int row) const {
  if (!Inside(col, row))
    throw std::out_of_range("Grid index out of range (" + std::to_string(col) + ", " + std::to_string(row) + ")");
}

void TSheetGrid::SetText(int col, int row, std::string_view text) {
  CheckInside(col, row);
  text_.Set(col, row, text);
}

// Clearing the typed value keeps a stale number from staying behind the new text.
void TSheetGrid::SetCells(int col, int row, std::string_view text) {
  SetText(col, row, text);
  attributes_.ClearTypedValue(col, row);
}

void TSheetGrid::ClearAll() {
  text_.Clear();
  row_heights_.clear();
  col_widths_.clear();
  merges_.clear();
  merge_starts_.clear();
  merge_index_.Clear();
  pictures_.clear();
  attributes_.Clear();
}

void TSheetGrid::SelectRows(int row, int count) {
  selection_top_ = std::clamp(row, 0, row_count_ - 1);
  // The count is at least 1, so after this call the selection is never empty.
  selection_count_ = std::clamp(count, 1, row_count_ - selection_top_);
}

int TSheetGrid::SelectedRow(int index) const {
  if (index < 0 || index >= selection_count_) return -1;
  return selection_top_ + index;
}

// ---- sizes ----

int TSheetGrid::RowHeights(int row) const {
  auto it = row_heights_.find(row);
  return it == row_heights_.end() ? default_row_height_ : it->second;
}

int TSheetGrid::ColWidths(int col) const {
  auto it = col_widths_.find(col);
  return it == col_widths_.end() ? default_col_width_ : it->second;
}

void TSheetGrid::SetRowHeights(int row, int px) {
  // Only the row is checked here; column 0 exists because the column count is at least 1.
  CheckInside(0, row);
  row_heights_[row] = px;
}

void TSheetGrid::SetColWidths(int col, int px) {
  CheckInside(col, 0);
  col_widths_[col] = px;
}

// ---- merges ----

void TSheetGrid::UnmergeCells(int col, int row) {
  // Only a merge's start cell finds it; a covered cell leaves everything as it is.
  auto it = merge_starts_.find(Key(col, row));
  if (it == merge_starts_.end()) return;
  const std::size_t i = it->second;
  merge_starts_.erase(it);
  // This must run before slot i is overwritten, because Remove looks the block up by its value.
  merge_index_.Remove(merges_[i]);
  // The last merge is moved into the freed slot and its start entry is pointed at it; without this
  // the map would keep an index past the end.
  if (i + 1 != merges_.size()) {
    merges_[i] = merges_.back();
    merge_starts_[Key(merges_[i].Col, merges_[i].Row)] = i;
  }
  merges_.pop_back();
}

void TSheetGrid::MergeCells(int col, int row, int spanx, int spany) {
  CheckInside(col, row);
  // Spans are clipped to the grid and raised to at least 1: column 6 with spanx 5 in 8 columns
  // gives 2.
  spanx = std::clamp(spanx, 1, col_count_ - col);
  spany = std::clamp(spany, 1, row_count_ - row);
  // Undo every merge this block overlaps.
  for (std::uint64_t key : merge_index_.Overlapping(col, row, spanx, spany))
    UnmergeCells(static_cast<int>(key & 0xFFFFFFFFu), static_cast<int>(key >> 32));
  // The overlapping merges were already undone, so a 1 x 1 request ends as a plain unmerge.
  if (spanx == 1 && spany == 1) return;
  // Before the push, size() equals the index the new block will take.
  merge_starts_[Key(col, row)] = merges_.size();
  merges_.push_back({col, row, spanx, spany});
  merge_index_.Add(merges_.back());
}

TMergedCell TSheetGrid::MergedBounds(int col, int row) const {
  const std::vector<std::uint64_t> keys = merge_index_.Overlapping(col, row, 1, 1);
  // MergeCells undoes any overlap first, so merges do not overlap and the cell lies in at most one
  // block.
  if (!keys.empty()) return merges_[merge_starts_.at(keys.front())];
  return {col, row, 1, 1};
}

bool TSheetGrid::IsMergedCovered(int col, int row) const {
  const TMergedCell m = MergedBounds(col, row);
  // The start cell of a merge counts as not covered; only the other cells of the block do.
  return m.Col != col || m.Row != row;
}

// ---- pictures ----

TGridPicture& TSheetGrid::CreatePicture(int col, int row) {
  CheckInside(col, row);
  // operator[] inserts an empty pointer for a new cell, which is filled next; an existing picture
  // is returned unchanged.
  auto& p = pictures_[Key(col, row)];
  if (!p) p = std::make_unique<TGridPicture>();
  return *p;
}

void TSheetGrid::RemovePicture(int col, int row) { pictures_.erase(Key(col, row)); }

const TGridPicture* TSheetGrid::Picture(int col, int row) const {
  auto it = pictures_.find(Key(col, row));
  return it == pictures_.end() ? nullptr : it->second.get();
}

std::vector<TSheetGrid::TPlacedPicture> TSheetGrid::Pictures() const {
  std::vector<TPlacedPicture> out;
  for (const auto& [key, p] : pictures_)
    out.push_back({static_cast<int>(key & 0xFFFFFFFFu), static_cast<int>(key >> 32), p.get()});
  // The map's iteration order is unspecified, so the list is sorted to give row then column order.
  std::sort(out.begin(), out.end(),
            [](const TPlacedPicture& a, const TPlacedPicture& b) { return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col; });
  return out;
}

// ---- attributes ----

void TSheetGrid::SetAlignments(int col, int row, TAlignment a) {
  CheckInside(col, row);
  attributes_.SetAlignment(col, row, a);
}
void TSheetGrid::SetFontColors(int col, int row, std::uint32_t color) {
  CheckInside(col, row);
  attributes_.SetFontColor(col, row, color);
}
void TSheetGrid::SetFontSizes(int col, int row, int size) {
  CheckInside(col, row);
  attributes_.SetFontSize(col, row, size);
}
void TSheetGrid::SetFontNames(int col, int row, std::string name) {
  CheckInside(col, row);
  attributes_.SetFontName(col, row, std::move(name));
}
void TSheetGrid::SetFontStyles(int col, int row, TFontStyles styles) {
  CheckInside(col, row);
  attributes_.SetFontStyle(col, row, styles);
}
void TSheetGrid::SetColors(int col, int row, std::uint32_t color) {
  CheckInside(col, row);
  attributes_.SetColor(col, row, color);
}
void TSheetGrid::SetReadOnly(int col, int row, bool readOnly) {
  CheckInside(col, row);
  attributes_.SetReadOnly(col, row, readOnly);
}
void TSheetGrid::SetRotated(int col, int row, int angle) {
  CheckInside(col, row);
  attributes_.SetRotation(col, row, angle);
}
void TSheetGrid::AddComment(int col, int row, std::string comment) {
  CheckInside(col, row);
  attributes_.SetComment(col, row, std::move(comment));
}
void TSheetGrid::SetRowColor(int row, std::uint32_t color) {
  CheckInside(0, row);
  attributes_.SetRowColor(row, color);
}
void TSheetGrid::SetRowFontColor(int row, std::uint32_t color) {
  CheckInside(0, row);
  attributes_.SetRowFontColor(row, color);
}
void TSheetGrid::AddNode(int row, int span) {
  CheckInside(0, row);
  // A span below 1 is stored as 1.
  attributes_.AddNode(row, std::max(span, 1));
}

namespace {
// Up to 15 significant digits, without trailing zeros.
std::string PlainNumber(double v) {
  char buf[32];
  // %.15g drops trailing zeros and switches to exponent form for large values: 3.0 gives "3" and
  // 1e20 gives "1e+20".
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}
// 7 gives "07", and values of 10 and above are left as they are.
std::string TwoDigits(int v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); }
}  // namespace

void TSheetGrid::SetTyped(int col, int row, TTypedValue v, std::string_view text) {
  SetText(col, row, text);
  attributes_.SetTypedValue(col, row, v);
}

void TSheetGrid::SetInts(int col, int row, std::int64_t v) {
  SetTyped(col, row, {vkInt, double(v)}, std::to_string(v));
}

void TSheetGrid::SetFloats(int col, int row, double v) { SetTyped(col, row, {vkFloat, v}, PlainNumber(v)); }

void TSheetGrid::SetDates(int col, int row, double serial) {
  std::string text;
  // Serials outside this range are shown as plain numbers instead of dates.
  if (serial > -700000 && serial < 3000000) {
    // floor drops the time of day: 45000.75 is taken as day 45000, and -0.5 as day -1.
    const xls::TCivilDate d = xls::CivilFromSerialDay(static_cast<std::int64_t>(std::floor(serial)));
    text = TwoDigits(d.Day) + "/" + TwoDigits(d.Month) + "/" + std::to_string(d.Year);
  } else {
    text = PlainNumber(serial);
  }
  SetTyped(col, row, {vkDate, serial}, text);
}

void TSheetGrid::SetTimes(int col, int row, double serial) {
  std::string text;
  if (serial > -700000 && serial < 3000000) {
    const double day = serial - std::floor(serial);
    // The fraction of the day becomes seconds: 0.5 gives 43200, which is 12:00:00. The % 86400
    // turns a fraction that rounds up to a whole day into 00:00:00.
    long seconds = std::lround(day * 86400.0) % 86400;
    text = TwoDigits(int(seconds / 3600)) + ":" + TwoDigits(int(seconds / 60 % 60)) + ":" + TwoDigits(int(seconds % 60));
  } else {
    text = PlainNumber(serial);
  }
  SetTyped(col, row, {vkTime, serial}, text);
}

void TSheetGrid::TakeContent(TSheetGrid&& other) {
  // The update depth and the selection belong to this grid, not to the content, so they are saved
  // before the fields are overwritten.
  const int depth = update_depth_;
  const int top = selection_top_;
  const int count = selection_count_;
  col_count_ = other.col_count_;
  row_count_ = other.row_count_;
  fixed_rows_ = other.fixed_rows_;
  fixed_cols_ = other.fixed_cols_;
  text_ = std::move(other.text_);
  default_row_height_ = other.default_row_height_;
  default_col_width_ = other.default_col_width_;
  row_heights_ = std::move(other.row_heights_);
  col_widths_ = std::move(other.col_widths_);
  xy_offset_ = other.xy_offset_;
  merges_ = std::move(other.merges_);
  merge_starts_ = std::move(other.merge_starts_);
  merge_index_ = std::move(other.merge_index_);
  pictures_ = std::move(other.pictures_);
  attributes_ = std::move(other.attributes_);
  valignment_ = other.valignment_;
  print_settings_ = other.print_settings_;
  update_depth_ = depth;
  selection_top_ = std::min(top, row_count_ - 1);
  selection_count_ = std::clamp(count, 1, row_count_ - selection_top_);
  // other is reset to a fresh 8 x 1 grid, so it stays usable after its parts were moved out.
  other = TSheetGrid();
}

}  // namespace grid
