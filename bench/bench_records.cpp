// Loading the globals section (with its shared string table) and the whole record
// stream of a 65,000-row contact workbook whose strings are all distinct. The workbook
// is generated once by bench/make_contacts_xls.py into the temporary directory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "base/downcast.h"
#include "xls/book/record_factory.h"
#include "xls/book/workbook.h"
#include "xls/storage/ole2_file.h"

namespace {

// The lambda runs only on the first call; later calls return the same bytes. When the workbook is
// absent, the script writes to a ".part" path, and the rename happens only after it succeeds, so a
// failed run never leaves a partial file under the final name.
const std::vector<std::uint8_t>& Contacts() {
  static const std::vector<std::uint8_t> bytes = [] {
    const auto path = std::filesystem::temp_directory_path() / "x2v_bench_contacts_65000.xls";
    if (!std::filesystem::exists(path)) {
      const auto script = std::filesystem::path(__FILE__).parent_path() / "make_contacts_xls.py";
      const std::string tmp = path.string() + ".part";
      // The script gets the output path and the row count, each path in single quotes.
      const std::string cmd = "/usr/bin/python3 '" + script.string() + "' '" + tmp + "' 65000";
      if (std::system(cmd.c_str()) != 0) {
        std::cerr << "cannot generate the workbook: " << cmd << "\n";
        std::exit(1);
      }
      std::filesystem::rename(tmp, path);
    }
    return xls::ReadWholeFile(path.string());
  }();
  return bytes;
}

// Each iteration parses the compound file afresh from memory, reads the first record of the
// Workbook stream itself, and hands its header and record to the globals loader, which fills the
// shared string table.
void BM_LoadGlobalsAndSST(benchmark::State& state) {
  const auto& bytes = Contacts();
  std::size_t strings = 0;
  for (auto _ : state) {
    xls::TMemoryStream in(bytes.data(), bytes.size());
    xls::TOle2File ole(in);
    ole.SelectStream("Workbook");
    xls::TOle2RecordStream s(ole);
    xls::TRecordHeader header;
    xls::ReadRecordHeader(s, header);
    auto bof = xls::LoadRecord(s, header);
    xls::TWorkbookGlobals globals;
    globals.LoadFromStream(s, header, xls::TakeAs<xls::TBOFRecord>(bof),
                           globals.FSST);
    // Sorting is inside the timed loop, so its cost counts.
    globals.FSST.Sort();
    strings = globals.FSST.Count();
    benchmark::DoNotOptimize(strings);
  }
  state.counters["strings"] = static_cast<double>(strings);
  // The rate uses the whole file size per iteration, whatever part of it the load reads.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LoadGlobalsAndSST)->Unit(benchmark::kMillisecond);

void BM_LoadWorkbook(benchmark::State& state) {
  const auto& bytes = Contacts();
  for (auto _ : state) {
    xls::TMemoryStream in(bytes.data(), bytes.size());
    xls::TOle2File ole(in);
    ole.SelectStream("Workbook");
    xls::TWorkbook book;
    book.LoadFromStream(ole);
    benchmark::DoNotOptimize(book.FSheets.Count());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LoadWorkbook)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
