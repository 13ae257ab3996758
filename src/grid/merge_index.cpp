/*
 * Keeps each merged block in the list of every 32 x 32 tile it reaches into, so an overlap query
 * scans only the tiles its own block covers. Remove finds a block's entries by equality, so it
 * must be given the same block value that Add was given. Overlapping collects the matching blocks
 * from every tile it touches and reports each one once, by its start key.
 */
#include "grid/merge_index.h"

#include <algorithm>

#include "grid/sheet_grid.h"

namespace grid {
namespace {
// Row in the high 32 bits and column in the low 32, the same layout as TSheetGrid's cell key, so
// the grid can look the block up in its start map.
std::uint64_t StartKey(const TMergedCell& m) { return std::uint64_t(std::uint32_t(m.Row)) << 32 | std::uint32_t(m.Col); }

bool Shares(const TMergedCell& m, int col, int row, int spanx, int spany) {
  return m.Col < col + spanx && col < m.Col + m.SpanX && m.Row < row + spany && row < m.Row + m.SpanY;
}
}  // namespace

template <typename F>
void TMergeIndex::ForEachTile(const TMergedCell& m, F&& f) {
  // Shifting by 5 divides by 32: a block at column 30 spanning 4 columns ends at column 33, so it
  // covers tile columns 0 and 1.
  const int lastCol = (m.Col + m.SpanX - 1) >> kTileShift;
  const int lastRow = (m.Row + m.SpanY - 1) >> kTileShift;
  for (int tr = m.Row >> kTileShift; tr <= lastRow; ++tr)
    for (int tc = m.Col >> kTileShift; tc <= lastCol; ++tc) f(TileKey(tc, tr));
}

void TMergeIndex::Add(const TMergedCell& m) {
  ForEachTile(m, [&](std::uint64_t t) { tiles_[t].push_back(m); });
}

void TMergeIndex::Remove(const TMergedCell& m) {
  ForEachTile(m, [&](std::uint64_t t) {
    auto it = tiles_.find(t);
    if (it == tiles_.end()) return;
    std::vector<TMergedCell>& list = it->second;
    auto pos = std::find(list.begin(), list.end(), m);
    if (pos != list.end()) {
      *pos = list.back();
      list.pop_back();
    }
    // An empty tile is erased so that the map holds only tiles that still have blocks.
    if (list.empty()) tiles_.erase(it);
  });
}

std::vector<std::uint64_t> TMergeIndex::Overlapping(int col, int row, int spanx, int spany) const {
  std::vector<std::uint64_t> keys;
  if (tiles_.empty()) return keys;
  ForEachTile(TMergedCell{col, row, spanx, spany}, [&](std::uint64_t t) {
    auto it = tiles_.find(t);
    if (it == tiles_.end()) return;
    for (const TMergedCell& m : it->second)
      if (Shares(m, col, row, spanx, spany)) keys.push_back(StartKey(m));
  });
  // A block reaching into several of the queried tiles is found once per tile, so sorting and
  // unique are needed to report it once.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

}  // namespace grid
