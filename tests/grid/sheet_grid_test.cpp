#include "grid/sheet_grid.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string_view>

namespace {

using grid::TSheetGrid;

TEST(SheetGrid, StartsAsTheWindowsGridAndResizesKeepingCells) {
  TSheetGrid g;
  EXPECT_EQ(g.ColCount(), 8);
  EXPECT_EQ(g.RowCount(), 1);
  g.SetRowCount(3);
  g.SetColCount(3);
  g.SetCells(2, 2, "x");
  g.SetCells(1, 1, "h");
  g.SetColCount(10);
  g.SetRowCount(5);
  EXPECT_EQ(g.Cells(2, 2), "x");
  EXPECT_EQ(g.Cells(9, 4), "");
  // Shrinking drops the cells beyond the new size; growing again gives them empty.
  g.SetColCount(2);
  g.SetColCount(3);
  EXPECT_EQ(g.Cells(2, 2), "");
  EXPECT_EQ(g.Cells(1, 1), "h");
  g.SetRowCount(0);
  EXPECT_EQ(g.RowCount(), 1);
  g.ClearAll();
  EXPECT_EQ(g.Cells(1, 0), "");
}

TEST(SheetGrid, ReadsOutsideAreEmptyWritesOutsideThrow) {
  TSheetGrid g;
  for (auto [c, r] : {std::pair{-1, 0}, {0, -1}, {8, 0}, {0, 1}, {1 << 30, 1 << 30}}) {
    EXPECT_EQ(g.Cells(c, r), "");
    EXPECT_THROW(g.SetCells(c, r, "x"), std::out_of_range);
  }
}

TEST(SheetGrid, RowSelectionIsClampedIntoTheGrid) {
  TSheetGrid g;
  g.SetRowCount(10);
  g.SelectRows(4, 1);
  EXPECT_EQ(g.SelectedRow(0), 4);
  EXPECT_EQ(g.SelectedRow(1), -1);
  g.SelectRows(8, 5);
  EXPECT_EQ(g.SelectedRowCount(), 2);
  EXPECT_EQ(g.SelectedRow(1), 9);
  g.SelectRows(50, 1);
  EXPECT_EQ(g.SelectedRow(0), 9);
  g.SetRowCount(3);
  EXPECT_EQ(g.SelectedRow(0), 2);
}

TEST(SheetGrid, MergesAreClippedReplacedAndQueried) {
  TSheetGrid g;
  g.SetColCount(5);
  g.SetRowCount(5);
  g.MergeCells(3, 3, 10, 10);  // clipped to the grid
  EXPECT_EQ(g.MergedBounds(4, 4), (grid::TMergedCell{3, 3, 2, 2}));
  EXPECT_TRUE(g.IsMergedCovered(4, 3));
  EXPECT_FALSE(g.IsMergedCovered(3, 3));
  g.MergeCells(1, 1, 3, 1);
  g.MergeCells(2, 1, 1, 3);  // overlaps the first merge, which is undone
  EXPECT_EQ(g.MergedBounds(1, 1), (grid::TMergedCell{1, 1, 1, 1}));
  EXPECT_EQ(g.MergedBounds(2, 3), (grid::TMergedCell{2, 1, 1, 3}));
  EXPECT_THROW(g.MergeCells(5, 0, 2, 2), std::out_of_range);
  // Shrinking clips merges and drops those that start outside; a merge clipped to one
  // cell is gone.
  g.SetRowCount(4);
  EXPECT_EQ(g.MergedBounds(3, 3), (grid::TMergedCell{3, 3, 2, 1}));
  g.SetColCount(4);
  EXPECT_EQ(g.MergedBounds(3, 3), (grid::TMergedCell{3, 3, 1, 1}));
  EXPECT_EQ(g.MergedCells().size(), 1u);
  g.ClearAll();
  EXPECT_TRUE(g.MergedCells().empty());
}

TEST(SheetGrid, SparseStoreAttributesAndContentHandOver) {
  TSheetGrid g;
  g.SetColCount(257);
  g.SetRowCount(65537);
  g.SetCells(256, 65536, "last");
  g.SetCells(1, 1, "");
  EXPECT_EQ(g.Cells(256, 65536), "last");
  EXPECT_EQ(g.Cells(255, 65536), "");
  g.SetRowHeights(3, 40);
  g.SetColWidths(2, 90);
  g.SetDefaultRowHeight(20);
  EXPECT_EQ(g.RowHeights(3), 40);
  EXPECT_EQ(g.RowHeights(4), 20);
  EXPECT_EQ(g.ColWidths(2), 90);
  g.CreatePicture(5, 6).Type = "png";
  g.SetAlignments(5, 6, grid::taCenter);
  ASSERT_EQ(g.Pictures().size(), 1u);
  EXPECT_EQ(g.Pictures()[0].Row, 6);
  EXPECT_EQ(g.Alignments(5, 6), grid::taCenter);
  EXPECT_EQ(g.Alignments(5, 7), grid::taLeftJustify);
  // Shrinking drops attributes outside; growing again does not bring them back.
  g.SetColCount(5);
  g.SetColCount(10);
  EXPECT_EQ(g.Picture(5, 6), nullptr);
  EXPECT_EQ(g.Alignments(5, 6), grid::taLeftJustify);

  // Taking another grid's content keeps the update bracket and clamps the selection.
  g.SelectRows(60000, 2);
  g.BeginUpdate();
  TSheetGrid other;
  other.SetRowCount(3);
  other.SetCells(1, 2, "new");
  other.MergeCells(1, 1, 2, 1);
  g.TakeContent(std::move(other));
  EXPECT_TRUE(g.Updating());
  EXPECT_EQ(g.RowCount(), 3);
  EXPECT_EQ(g.Cells(1, 2), "new");
  EXPECT_EQ(g.Cells(256, 65536), "");
  EXPECT_EQ(g.RowHeights(3), 24);
  EXPECT_EQ(g.MergedCells().size(), 1u);
  EXPECT_EQ(g.SelectedRow(0), 2);
  EXPECT_EQ(g.SelectedRowCount(), 1);
}

}  // namespace

namespace {

// Attributes live beside the text: a cell without any costs nothing, shrinking drops
// those outside, ClearAll drops all, and a new grid takes them with the content.
TEST(SheetGridAttributes, SparseCroppedClearedAndTaken) {
  TSheetGrid g;
  g.SetColCount(5);
  g.SetRowCount(5);
  EXPECT_EQ(g.Attributes().CellCount(), 0u);
  EXPECT_EQ(g.FontColors(1, 1), grid::clBlack);
  EXPECT_EQ(g.Colors(1, 1), grid::clWhite);
  g.SetFontColors(1, 1, 0x0000FF);
  g.SetFontNames(1, 1, "Arial");
  g.AddComment(4, 4, "note");
  g.SetRotated(2, 2, -45);
  g.SetRowColor(3, 0x00FF00);
  g.AddNode(3, 2);
  EXPECT_EQ(g.Attributes().CellCount(), 3u);
  EXPECT_EQ(g.FontNames(1, 1), "Arial");
  EXPECT_EQ(g.FontSizes(1, 1), 0);  // set attributes only
  EXPECT_EQ(g.Rotated(2, 2), -45);
  EXPECT_THROW(g.AddComment(5, 1, "x"), std::out_of_range);
  g.SetRowCount(4);
  g.SetColCount(4);
  EXPECT_EQ(g.Comment(4, 4), "");
  EXPECT_EQ(g.Attributes().CellCount(), 2u);
  EXPECT_EQ(g.RowColor(3), 0x00FF00u);
  g.SetRowCount(3);
  EXPECT_FALSE(g.RowColor(3).has_value());
  EXPECT_TRUE(g.Nodes().empty());
  TSheetGrid other;
  other.TakeContent(std::move(g));
  EXPECT_EQ(other.FontColors(1, 1), 0x0000FFu);
  other.ClearAll();
  EXPECT_EQ(other.Attributes().CellCount(), 0u);
}

struct TypedCase {
  const char* name;
  std::function<void(TSheetGrid&)> set;
  grid::TValueKind kind;
  double value;
  const char* text;
};

class TypedValues : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedValues, KeptWithTheirText) {
  const TypedCase& c = GetParam();
  TSheetGrid g;
  g.SetRowCount(3);
  c.set(g);
  ASSERT_TRUE(g.TypedValue(1, 1).has_value());
  EXPECT_EQ(*g.TypedValue(1, 1), (grid::TTypedValue{c.kind, c.value}));
  EXPECT_EQ(g.Cells(1, 1), c.text);
  // Writing text over it drops the typed value.
  g.SetCells(1, 1, "x");
  EXPECT_FALSE(g.TypedValue(1, 1).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypedValues,
    ::testing::Values(TypedCase{"Int", [](TSheetGrid& g) { g.SetInts(1, 1, -42); }, grid::vkInt, -42, "-42"},
                      TypedCase{"Float", [](TSheetGrid& g) { g.SetFloats(1, 1, 0.1 + 0.2); }, grid::vkFloat, 0.1 + 0.2, "0.3"},
                      TypedCase{"Date", [](TSheetGrid& g) { g.SetDates(1, 1, 45356.75); }, grid::vkDate, 45356.75,
                                "05/03/2024"},
                      TypedCase{"Time", [](TSheetGrid& g) { g.SetTimes(1, 1, 0.37855324); }, grid::vkTime, 0.37855324,
                                "09:05:07"},
                      // Out of the calendar: the number as it is.
                      TypedCase{"DateOutOfRange", [](TSheetGrid& g) { g.SetDates(1, 1, 1e12); }, grid::vkDate, 1e12,
                                "1000000000000"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The merge index must answer exactly what a scan of every merge would: random merges,
// replacements, unmerges and shrinks, checked cell by cell against a plain model.
TEST(SheetGrid, MergeIndexAgreesWithAScanOfEveryMerge) {
  constexpr int kCols = 90, kRows = 140;  // several tiles each way, with partial tiles
  TSheetGrid g;
  g.SetColCount(kCols);
  g.SetRowCount(kRows);
  std::vector<grid::TMergedCell> model;
  std::uint32_t seed = 12345;
  auto next = [&](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  auto modelBounds = [&](int c, int r) {
    for (const auto& m : model)
      if (m.Col <= c && c < m.Col + m.SpanX && m.Row <= r && r < m.Row + m.SpanY) return m;
    return grid::TMergedCell{c, r, 1, 1};
  };
  int cols = kCols, rows = kRows;
  for (int step = 0; step < 600; ++step) {
    const int c = next(cols), r = next(rows);
    if (step % 97 == 96) {  // shrink a little: merges are clipped or dropped
      cols -= 3;
      rows -= 5;
      g.SetColCount(cols);
      g.SetRowCount(rows);
      std::vector<grid::TMergedCell> kept;
      for (auto m : model) {
        if (m.Col >= cols || m.Row >= rows) continue;
        m.SpanX = std::min(m.SpanX, cols - m.Col);
        m.SpanY = std::min(m.SpanY, rows - m.Row);
        if (m.SpanX > 1 || m.SpanY > 1) kept.push_back(m);
      }
      model = kept;
    } else if (step % 11 == 10) {
      g.UnmergeCells(c, r);
      std::erase_if(model, [&](const auto& m) { return m.Col == c && m.Row == r; });
    } else {
      // Mostly small blocks, now and then one across many tiles.
      const int sx = step % 13 == 0 ? 1 + next(70) : 1 + next(4);
      const int sy = step % 17 == 0 ? 1 + next(100) : 1 + next(4);
      g.MergeCells(c, r, sx, sy);
      const int cx = std::min(sx, cols - c), cy = std::min(sy, rows - r);
      std::erase_if(model, [&](const auto& m) {
        return m.Col < c + cx && c < m.Col + m.SpanX && m.Row < r + cy && r < m.Row + m.SpanY;
      });
      if (cx > 1 || cy > 1) model.push_back({c, r, cx, cy});
    }
    if (step % 50 == 49 || step == 599) {
      ASSERT_EQ(g.MergedCells().size(), model.size()) << "step " << step;
      for (int rr = 0; rr < rows; ++rr)
        for (int cc = 0; cc < cols; ++cc)
          ASSERT_EQ(g.MergedBounds(cc, rr), modelBounds(cc, rr)) << "cell " << cc << "," << rr << " step " << step;
    }
  }
}

// The text store packs a row's texts into one buffer, rewrites in place or at the end
// and repacks rows that hold mostly dead text. Random writes of short, long and empty
// texts (some taken from a cell of the same row), shrinks, ClearAll and TakeContent,
// checked cell by cell against a plain map.
TEST(SheetGrid, TextStoreAgreesWithAPlainMap) {
  constexpr int kCols = 24, kRows = 7;
  auto g = std::make_unique<TSheetGrid>();
  g->SetColCount(kCols);
  g->SetRowCount(kRows);
  std::map<std::pair<int, int>, std::string> model;  // (row, col) -> text, non-empty only
  std::uint32_t seed = 2024;
  auto next = [&](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  auto text = [&](int step) {
    const int kind = next(10);
    const std::size_t length = kind < 2 ? 0 : kind < 8 ? std::size_t(next(12)) : std::size_t(40 + next(400));
    std::string t(length, char('a' + step % 26));
    if (!t.empty()) t.back() = char('A' + next(26));
    return t;
  };
  auto modelSet = [&](int c, int r, std::string t) {
    if (t.empty())
      model.erase({r, c});
    else
      model[{r, c}] = std::move(t);
  };
  int cols = kCols, rows = kRows;
  auto checkRow = [&](int r, int step) {
    for (int c = 0; c < kCols + 1; ++c) {
      auto it = model.find({r, c});
      const std::string_view want = it == model.end() ? std::string_view() : std::string_view(it->second);
      if (g->Cells(c, r) != want) {
        ADD_FAILURE() << "cell " << c << "," << r << " step " << step << ": \"" << g->Cells(c, r) << "\" instead of \""
                      << want << "\"";
        return false;
      }
    }
    return true;
  };
  for (int step = 0; step < 20000; ++step) {
    const int c = next(cols), r = next(rows);
    if (step % 997 == 996) {  // shrink, then grow back: the cells beyond are gone
      cols = std::max(1, cols - 1 - next(6));
      rows = std::max(1, rows - next(3));
      g->SetColCount(cols);
      g->SetRowCount(rows);
      std::erase_if(model, [&](const auto& e) { return e.first.first >= rows || e.first.second >= cols; });
      if (step % 3 == 0) {
        cols = kCols;
        rows = kRows;
        g->SetColCount(cols);
        g->SetRowCount(rows);
      }
    } else if (step % 4999 == 4998) {
      g->ClearAll();
      model.clear();
    } else if (step % 3001 == 3000) {
      auto taken = std::make_unique<TSheetGrid>();
      taken->TakeContent(std::move(*g));
      g = std::move(taken);
    } else if (step % 7 == 6) {  // a text taken from the same row, maybe the cell itself
      const std::string_view source = g->Cells(next(cols), r);
      const std::string_view tail = source.substr(source.empty() ? 0 : std::size_t(next(2)));
      std::string want(tail);
      g->SetCells(c, r, tail);
      modelSet(c, r, std::move(want));
    } else if (step % 13 == 12) {
      g->SetInts(c, r, step);
      modelSet(c, r, std::to_string(step));
    } else {
      std::string t = text(step);
      g->SetCells(c, r, t);
      modelSet(c, r, std::move(t));
    }
    if (!checkRow(r, step)) return;
    if (step % 500 == 0)
      for (int rr = 0; rr < rows + 1; ++rr)
        if (!checkRow(rr, step)) return;
  }
}
