// Export of a large contact sheet: the grid already filled, all eleven labels paired,
// "5 - Exporter" timed from the first row to the closed file, once keeping the contacts
// as the window does and once writing each card as its row is read, as the command
// line does. Peak memory (maximum resident set of the process) is reported as a
// counter.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <string>

#include "app/conversion.h"
#include "app/memory_controls.h"
#include "vcard/contact.h"

namespace {

const char* const kHeaders[] = {"Nom", "Prénom", "Civilité", "Société", "Fonction", "Portable",
                                "Fixe", "Courriel", "Adresse", "CP", "Ville"};
const char* const kLabels[] = {"Nom", "Prénom", "Préfixe du nom", "Société", "Catégorie", "N° de Téléphone",
                               "Autre numéro", "Email", "Adresse", "Code Postal", "Ville"};

void FillGrid(grid::TSheetGrid& g, int contacts) {
  g.SetColCount(12);
  g.SetRowCount(contacts + 2);
  for (int c = 0; c < 11; ++c) g.SetCells(c + 1, 1, kHeaders[c]);
  for (int r = 0; r < contacts; ++r) {
    const std::string n = std::to_string(r);
    const int row = r + 2;
    g.SetCells(1, row, "Lefèvre-" + n);
    g.SetCells(2, row, "Chloé");
    g.SetCells(3, row, r % 2 ? "M." : "Mme");
    g.SetCells(4, row, "Société Exemple, SARL");
    g.SetCells(5, row, "Comptable");
    g.SetCells(6, row, "06 12 34 " + n);
    g.SetCells(7, row, "01 98 76 " + n);
    g.SetCells(8, row, "contact" + n + "@exemple.fr");
    g.SetCells(9, row, n + " allée des Érables, bâtiment Cœur");
    g.SetCells(10, row, "75001");
    g.SetCells(11, row, "Paris");
  }
}

long PeakKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void BM_ExportContacts(benchmark::State& state, bool keep_contacts) {
  const int contacts = static_cast<int>(state.range(0));
  const int version = static_cast<int>(state.range(1));
  grid::TSheetGrid g;
  FillGrid(g, contacts);
  app::TPickList champs, carte;
  app::TPairList memo2;
  app::TMemoryMessageBox box;
  app::TConversion conv(g, champs, carte, memo2, box);
  conv.SetKeepContacts(keep_contacts);
  const auto path = std::filesystem::temp_directory_path() / "x2v-bench-export.vcf";
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    conv.StartOver();
    conv.SetVersionIndex(version);
    for (int c = 0; c < 11; ++c) {
      champs.Select(std::to_string(c + 1) + " - " + kHeaders[c]);
      carte.Select(kLabels[c]);
      conv.Button2Click();
    }
    conv.SetTargetPath(path.string());
    state.ResumeTiming();
    if (conv.Button3Click() != app::ocSaved) state.SkipWithError("export failed");
  }
  bytes = std::filesystem::file_size(path);
  std::filesystem::remove(path);
  state.SetComplexityN(contacts);
  state.counters["file_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.counters["peak_RSS_MiB"] = static_cast<double>(PeakKiB()) / 1024.0;
  state.SetItemsProcessed(state.iterations() * contacts);
}

// 6,500 and 65,000 contacts in each version; the complexity fit shows the time grows
// linearly with the number of contacts.
BENCHMARK_CAPTURE(BM_ExportContacts, kept, true)
    ->ArgsProduct({{6500, 65000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_ExportContacts, streamed, false)
    ->ArgsProduct({{6500, 65000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Resident memory of this process in KiB, from /proc ("VmRSS" or "VmHWM").
long ProcStatusKiB(const char* key) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long value = -1;
  const std::size_t n = std::strlen(key);
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, key, n) == 0 && line[n] == ':') value = std::strtol(line + n + 1, nullptr, 10);
  std::fclose(f);
  return value;
}

// The memory one load of the file takes: in a child process, the heap the parent left
// is given back, the peak counter is reset, and the peak during the load less the
// resident size before it is sent back through a pipe.
double LoadPeakMiB(const std::string& path, int contacts) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    malloc_trim(0);
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", f);  // resets the peak resident size
      std::fclose(f);
    }
    const long before = ProcStatusKiB("VmRSS");
    double result = -1;
    {
      vcard::TvCard card;
      card.LoadFromFile(path);
      if (card.vContacts.Count() == contacts) result = (ProcStatusKiB("VmHWM") - before) / 1024.0;
    }
    if (write(fds[1], &result, sizeof result) != sizeof result) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  double result = -1;
  if (read(fds[0], &result, sizeof result) != sizeof result) result = -1;
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return result;
}

// Reading back what the export wrote: the file of N contacts in one version, loaded
// with LoadFromFile. load_peak_MiB is the memory one load takes above what the
// process held before it (see LoadPeakMiB).
void BM_ReadContacts(benchmark::State& state) {
  const int contacts = static_cast<int>(state.range(0));
  const int version = static_cast<int>(state.range(1));
  const auto path = std::filesystem::temp_directory_path() /
                    ("x2v-bench-read-" + std::to_string(contacts) + "-" + std::to_string(version) + ".vcf");
  {
    grid::TSheetGrid g;
    FillGrid(g, contacts);
    app::TPickList champs, carte;
    app::TPairList memo2;
    app::TMemoryMessageBox box;
    app::TConversion conv(g, champs, carte, memo2, box);
    conv.StartOver();
    conv.SetVersionIndex(version);
    for (int c = 0; c < 11; ++c) {
      champs.Select(std::to_string(c + 1) + " - " + kHeaders[c]);
      carte.Select(kLabels[c]);
      conv.Button2Click();
    }
    conv.SetTargetPath(path.string());
    if (conv.Button3Click() != app::ocSaved) state.SkipWithError("export failed");
  }
  for (auto _ : state) {
    vcard::TvCard card;
    card.LoadFromFile(path.string());
    if (card.vContacts.Count() != contacts) state.SkipWithError("wrong number of contacts read");
  }
  state.counters["load_peak_MiB"] = LoadPeakMiB(path.string(), contacts);
  state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
  std::filesystem::remove(path);
  state.SetComplexityN(contacts);
  state.SetItemsProcessed(state.iterations() * contacts);
}

BENCHMARK(BM_ReadContacts)
    ->ArgsProduct({{6500, 65000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
