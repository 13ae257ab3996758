// Cells per second through the number format renderer, for the formats an imported
// contact sheet is made of. A 65,000 x 12 sheet is 780,000 cells.
#include <benchmark/benchmark.h>

#include <string>

#include "xls/render/format_render.h"

namespace {

// For numbers, i cycles through 1000 values from 45000.0625 upward in steps of 7.25 (i = 2 gives
// 45014.5625), so successive calls do not see one repeated value; with text set, a fixed string is
// rendered instead.
void Render(benchmark::State& state, std::string_view format, bool text) {
  const auto& settings = xls::TFormatSettings::French();
  std::size_t i = 0;
  for (auto _ : state) {
    // The renderer writes its colour into this output, which is reset on each pass.
    std::uint32_t color = 0;
    const double v = text ? 0 : 45000.0 + static_cast<double>(i % 1000) * 7.25 + 0.0625;
    const xls::TVarValue value = text ? xls::TVarValue::String("Jean-Pierre Dupont") : xls::TVarValue::Number(v);
    benchmark::DoNotOptimize(xls::FormatCellValue(value, format, false, color, &settings));
    ++i;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_General(benchmark::State& s) { Render(s, "General", false); }
void BM_Postcode(benchmark::State& s) { Render(s, "00000", false); }
void BM_Date(benchmark::State& s) { Render(s, "dd/mm/yyyy", false); }
void BM_Text(benchmark::State& s) { Render(s, "@", true); }
void BM_TextGeneral(benchmark::State& s) { Render(s, "General", true); }
// Every number Render produces is at most 52242.8125, below 9999999, so only the first section of
// this format is used.
void BM_Phone(benchmark::State& s) { Render(s, "[<=9999999]###-####;(###) ###-####", false); }

BENCHMARK(BM_General);
BENCHMARK(BM_Postcode);
BENCHMARK(BM_Date);
BENCHMARK(BM_Text);
BENCHMARK(BM_TextGeneral);
BENCHMARK(BM_Phone);

}  // namespace

BENCHMARK_MAIN();
