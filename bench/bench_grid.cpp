// Merging many cells of a grid: a sheet may carry hundreds of thousands of merged
// blocks, and each new merge must find the ones it overlaps.
#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK_MAIN();
