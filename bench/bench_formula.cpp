// Formula text of every formula cell of the corpus workbook with the most formulas
// (poi__StringContinueRecords.xls, 6,704 formula cells on its three sheets). The
// workbook is loaded once; each iteration renders all the formulas.
#include <benchmark/benchmark.h>

#include "xls/book/cell_formula.h"
#include "xls/book/workbook.h"
#include "xls/sheet/cell_records.h"
#include "xls/sheet/worksheet.h"

namespace {

void BM_RenderAllFormulas(benchmark::State& state) {
  xls::TWorkbook book;
  xls::LoadWorkbookFile(X2V_CORPUS_DIR "/files/poi__StringContinueRecords.xls", book);
  struct Cell {
    const xls::TWorkSheet* sheet;
    int row, col;
  };
  std::vector<Cell> cells;
  for (std::size_t s = 0; s < book.FSheets.Count(); ++s) {
    const auto* ws = dynamic_cast<const xls::TWorkSheet*>(book.FSheets[s]);
    if (!ws) continue;
    auto& list = ws->FCells.FCellList;
    for (std::size_t r = 0; r < list.Count(); ++r)
      for (std::size_t i = 0; i < list[r].Count(); ++i)
        if (dynamic_cast<const xls::TFormulaRecord*>(list.Record(list[r][i])))
          cells.push_back({ws, static_cast<int>(r), list[r][i].GetColumn()});
  }
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const Cell& c : cells) bytes += xls::GetCellFormula(*book.FGlobals, *c.sheet, c.row, c.col).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["formulas"] = static_cast<double>(cells.size());
  state.counters["text_bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cells.size()));
}
BENCHMARK(BM_RenderAllFormulas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
