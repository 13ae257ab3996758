// Merging many cells of a grid: a sheet may carry hundreds of thousands of merged
// blocks, and each new merge must find the ones it overlaps. Filling a contact list's
// worth of text cells one by one, as an import does, and reading them all back.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "grid/sheet_grid.h"

namespace {

// n two-cell blocks side by side over a 256-column grid, then every cell's bounds.
void BM_ManyMerges(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    grid::TSheetGrid g;
    g.SetColCount(257);
    g.SetRowCount(n / 128 + 2);
    for (int i = 0; i < n; ++i) g.MergeCells(1 + (i % 128) * 2, 1 + i / 128, 2, 1);
    int covered = 0;
    for (int r = 1; r <= n / 128; ++r)
      for (int c = 1; c < 257; ++c) covered += g.IsMergedCovered(c, r);
    benchmark::DoNotOptimize(covered);
  }
  state.SetComplexityN(n);
}

BENCHMARK(BM_ManyMerges)->RangeMultiplier(8)->Range(1 << 10, 1 << 19)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// rows x 12 text cells of contact-like lengths, filled left to right, top to bottom,
// then every cell read, as the export and the window do.
void BM_FillTextGrid(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  std::vector<std::string> texts;
  for (int i = 0; i < 97; ++i)
    texts.push_back(i % 3 == 0   ? "contact" + std::to_string(i * 7919) + "@exemple.fr"
                    : i % 3 == 1 ? std::to_string(i) + " allée des Érables"
                                 : "06 12 34 " + std::to_string(i));
  for (auto _ : state) {
    grid::TSheetGrid g;
    g.SetColCount(13);
    g.SetRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= 12; ++c) g.SetCells(c, r, texts[static_cast<std::size_t>(r * 13 + c) % texts.size()]);
    std::size_t bytes = 0;
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= 12; ++c) bytes += g.Cells(c, r).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * rows * 12);
}

BENCHMARK(BM_FillTextGrid)->Arg(6500)->Arg(65000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
