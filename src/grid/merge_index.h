// Where the grid's merged blocks lie, by tiles of 32 x 32 cells, so that finding the
// blocks a new merge overlaps, or the block holding a cell, looks at a few tiles
// instead of every merge. A file may ask for hundreds of thousands of merges.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace grid {

struct TMergedCell;

class TMergeIndex {
 public:
  void Add(const TMergedCell& m);
  void Remove(const TMergedCell& m);
  void Clear() { tiles_.clear(); }
  // The start keys (see TSheetGrid) of the indexed blocks that share a cell with the
  // block (col, row, spanx, spany); each key once.
  std::vector<std::uint64_t> Overlapping(int col, int row, int spanx, int spany) const;

 private:
  static constexpr int kTileShift = 5;
  static std::uint64_t TileKey(int tileCol, int tileRow) {
    return std::uint64_t(std::uint32_t(tileRow)) << 32 | std::uint32_t(tileCol);
  }
  template <typename F>
  static void ForEachTile(const TMergedCell& m, F&& f);

  // Tile -> the blocks that reach into it.
  std::unordered_map<std::uint64_t, std::vector<TMergedCell>> tiles_;
};

}  // namespace grid
