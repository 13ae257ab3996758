// Loads the 65,000 x 12 contact workbook and reads every cell's value and number format
// text; the same work by Debian's python3-xlrd runs in the same process run for
// comparison. Both are also measured once in a child process, whose peak resident
// memory (wait4) is reported as the counter peak_rss_mib.
//
// The workbook is generated on first use next to this program by
// bench/make_contacts_xls.py (python3-xlwt), or taken from X2V_CONTACTS_XLS.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "xls/book/workbook.h"
#include "xls/sheet/formats.h"
#include "xls/sheet/worksheet.h"

namespace {

namespace fs = std::filesystem;

const std::string& Workbook() {
  static const std::string path = [] {
    if (const char* p = std::getenv("X2V_CONTACTS_XLS")) return std::string(p);
    const fs::path out = fs::read_symlink("/proc/self/exe").parent_path() / "contacts_65000.xls";
    if (!fs::exists(out)) {
      const fs::path script = fs::path(X2V_BENCH_DATA).parent_path() / "make_contacts_xls.py";
      const std::string cmd = "/usr/bin/python3 '" + script.string() + "' '" + out.string() + "' 65000";
      if (std::system(cmd.c_str()) != 0) std::abort();
    }
    return out.string();
  }();
  return path;
}

// Every cell's value and format text; returns a checksum so nothing is optimised away.
std::size_t ReadAll(const std::string& path) {
  xls::TWorkbook book;
  xls::LoadWorkbookFile(path, book);
  auto& g = *book.FGlobals;
  xls::TWorkSheet* ws = book.GetWorkSheets(0);
  auto& cells = ws->FCells.FCellList;
  std::size_t sum = 0;
  xls::TXlsCellValue v;
  for (std::size_t r = 0; r < cells.Count(); ++r) {
    for (int c = 0; c < 12; ++c) {
      cells.GetValue(int(r), c, v);
      if (v.XF >= 0 && std::size_t(v.XF) < g.FXF.Count())
        sum += g.FFormats.GetFormat(g.FXF[std::size_t(v.XF)]->FormatIndex(), xls::TFormatSettings::English()).size();
      if (const auto* s = std::get_if<std::string>(&v.Value)) sum += s->size();
      else if (std::holds_alternative<double>(v.Value)) sum += 1;
    }
  }
  return sum;
}

const char* kXlrdScript = R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
total = 0
for r in range(sheet.nrows):
    for c in range(sheet.ncols):
        cell = sheet.cell(r, c)
        fmt = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
        total += len(fmt) + (len(cell.value) if isinstance(cell.value, str) else 1)
print(total)
)";

struct ChildRun {
  double wall_s, cpu_s, peak_rss_mib;
};

// Runs fn in a child process: wall time, CPU time (user + system) and peak RSS.
template <typename Fn>
ChildRun InChild(Fn fn) {
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) _exit(fn());
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double cpu = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                     double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {secs, cpu, -1};
  return {secs, cpu, ru.ru_maxrss / 1024.0};
}

int RunXlrd() {
  execl("/usr/bin/python3", "python3", "-c", kXlrdScript, Workbook().c_str(), static_cast<char*>(nullptr));
  return 127;
}

void BM_LoadAndReadAllCells(benchmark::State& state) {
  const std::string& path = Workbook();
  for (auto _ : state) benchmark::DoNotOptimize(ReadAll(path));
  const ChildRun once = InChild([&] { return ReadAll(path) > 0 ? 0 : 1; });
  state.counters["peak_rss_mib"] = once.peak_rss_mib;
  state.counters["child_cpu_s"] = once.cpu_s;
  state.counters["cells"] = 65001.0 * 12;
}
BENCHMARK(BM_LoadAndReadAllCells)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_XlrdLoadAndReadAllCells(benchmark::State& state) {
  Workbook();
  ChildRun last{};
  for (auto _ : state) {
    last = InChild([] {
      // Silence the checksum line.
      if (!std::freopen("/dev/null", "w", stdout)) return 1;
      return RunXlrd();
    });
    state.SetIterationTime(last.wall_s);
  }
  state.counters["peak_rss_mib"] = last.peak_rss_mib;
  state.counters["child_cpu_s"] = last.cpu_s;
}
BENCHMARK(BM_XlrdLoadAndReadAllCells)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
