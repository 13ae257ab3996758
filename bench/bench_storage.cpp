// Reading the whole "Workbook" stream of a large contact workbook (65,000 rows, about
// 19 MB), next to `cat FILE > /dev/null` on the same file in the same run. The workbook is
// generated on first use with bench/make_contacts_xls.py beside this program.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/byte_stream.h"
#include "xls/storage/ole2_file.h"

namespace {

const std::string& ContactsFile() {
  static const std::string path = [] {
    // Beside the benchmark program, that is in the build folder.
    const std::string out = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "contacts_65000.xls";
    if (!std::filesystem::exists(out)) {
      const std::string script = std::filesystem::path(__FILE__).parent_path() / "make_contacts_xls.py";
      const std::string cmd = "/usr/bin/python3 '" + script + "' '" + out + ".tmp' 65000 && mv '" + out + ".tmp' '" + out + "'";
      if (std::system(cmd.c_str()) != 0) std::abort();
    }
    return out;
  }();
  return path;
}

// Reads the stream in pieces of range(0) bytes: 4 is a record header, 8224 the largest
// record, 65536 a bulk read.
void BM_ReadWorkbookStream(benchmark::State& state) {
  const std::string& path = ContactsFile();
  const auto chunk = static_cast<std::size_t>(state.range(0));
  std::vector<std::uint8_t> buf(chunk);
  std::int64_t bytes = 0;
  for (auto _ : state) {
    xls::TFileStream in(path, xls::TFileStream::Mode::ReadOnly);
    xls::TOle2File ole(in);
    ole.SelectStream("Workbook");
    while (!ole.Eof()) {
      const auto n = static_cast<std::size_t>(std::min<std::int64_t>(chunk, ole.Length() - ole.Position()));
      ole.ReadMem(buf.data(), n);
    }
    bytes += ole.Length();
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ReadWorkbookStream)->Arg(4)->Arg(8224)->Arg(65536)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CatFile(benchmark::State& state) {
  const std::string& path = ContactsFile();
  const std::string cmd = "cat '" + path + "' > /dev/null";
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
  std::int64_t bytes = 0;
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("cat failed");
    bytes += size;
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_CatFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
