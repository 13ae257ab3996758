// The texts of a grid's cells, kept compactly. A sheet of 65,000 contacts has close
// to a million cells; one string object per cell would cost more than the texts
// themselves, and an allocation per cell.
//
// Per row that was written to: one character buffer holding the row's texts one after
// the other, and one (offset, length) pair per column up to the row's last non-empty
// cell. A row never written to costs its empty slot only; an empty cell costs nothing
// beyond its pair. A rewritten cell takes its new text in place when it fits, and is
// appended otherwise; the row packs its buffer again once the dead text in it exceeds
// the live text, so a row holds at most about twice its texts.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace grid {

class TTextStore {
 public:
  // The cell's text; empty outside the store. The view stays valid until the next
  // write to that row, Resize or Clear.
  std::string_view Get(int col, int row) const {
    if (row < 0 || col < 0 || static_cast<std::size_t>(row) >= rows_.size()) return {};
    const TRow& r = rows_[static_cast<std::size_t>(row)];
    if (static_cast<std::uint32_t>(col) >= r.SpanCount) return {};
    const TSpan s = r.Spans[static_cast<std::uint32_t>(col)];
    return s.Length == 0 ? std::string_view() : std::string_view(r.Chars.get() + s.Offset, s.Length);
  }
  // Writes a cell inside the store (the caller checks the bounds). A row whose text
  // would exceed 4 GiB throws std::length_error.
  void Set(int col, int row, std::string_view text);

  // Rows beyond the new count are dropped, cells beyond the new column count emptied.
  void Resize(int cols, int rows);
  // Empties every cell and gives back every row's memory; the counts stay.
  void Clear();

 private:
  struct TSpan {
    std::uint32_t Offset;
    std::uint32_t Length;
  };
  struct TRow {
    std::unique_ptr<TSpan[]> Spans;
    std::unique_ptr<char[]> Chars;
    std::uint32_t SpanCount = 0;
    std::uint32_t SpanCapacity = 0;
    std::uint32_t Used = 0;
    std::uint32_t Capacity = 0;
    // Bytes of Chars[0, Used) no cell refers to any more.
    std::uint32_t Garbage = 0;
  };

  void StartRow(TRow& r, int row, std::uint32_t spans);
  static void GrowSpans(TRow& r, std::uint32_t need, std::uint32_t cols);
  // Moves the live texts into a new buffer of the given capacity, in column order.
  static void Repack(TRow& r, std::uint64_t capacity);
  // Makes room for extra more bytes at the end of the buffer.
  static void Reserve(TRow& r, std::size_t extra);
  static void DropGarbage(TRow& r);

  std::vector<TRow> rows_;
  std::uint32_t cols_ = 0;
  // The row most recently started: the next row reserves what it holds, since the
  // rows of a sheet are mostly alike and mostly filled one after the other.
  std::size_t last_started_ = SIZE_MAX;
};

}  // namespace grid
