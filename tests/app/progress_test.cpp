// The progress an import and an export tell while they run: a few calls, in order,
// the last one saying the job is done.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/conversion.h"
#include "app/importers.h"
#include "app/memory_controls.h"

namespace {

using namespace app;
using Calls = std::vector<std::pair<int, int>>;

struct Converter {
  Converter() {
    conv.SetProgress([this](int done, int total) { calls.emplace_back(done, total); });
  }
  grid::TSheetGrid grid;
  TPickList champs, carte;
  TPairList memo2;
  TMemoryMessageBox box;
  TConversion conv{grid, champs, carte, memo2, box};
  Calls calls;
};

TEST(Progress, AWorkbookImportTellsEvery1024thRowAndItsEnd) {
  struct Case {
    const char* file;
    int total;  // rows after the first one
  };
  for (const Case& c : {Case{"edges.xls", 65535}, Case{"contacts.xls", -1}}) {
    Converter t;
    const std::string path = std::string(X2V_FIXTURES_DIR) + "/access/" + c.file;
    t.conv.OpenFile(path, ImporterFor(path));
    ASSERT_FALSE(t.calls.empty()) << c.file;
    const int total = c.total >= 0 ? c.total : t.grid.RowCount() - 2;
    EXPECT_EQ(t.calls.front(), std::make_pair(0, total)) << c.file;
    EXPECT_EQ(t.calls.back(), std::make_pair(total, total)) << c.file;
    for (std::size_t i = 1; i < t.calls.size(); ++i) {
      EXPECT_LT(t.calls[i - 1].first, t.calls[i].first) << c.file;
      EXPECT_EQ(t.calls[i].second, total) << c.file;
    }
    EXPECT_EQ(t.calls.size(), std::size_t(total / 1024 + 1 + (total % 1024 != 0))) << c.file;
  }
}

TEST(Progress, AnExportTellsEvery1024thRowAndItsEndAndStopsWhenToldTo) {
  Converter t;
  t.grid.SetColCount(3);
  t.grid.SetRowCount(3002);  // the fixed row, the header row and 3000 contacts
  t.grid.SetCells(1, 1, "Nom");
  for (int r = 2; r < 3002; ++r) t.grid.SetCells(1, r, "n" + std::to_string(r));
  t.conv.StartOver();
  t.conv.Button3Click();
  EXPECT_EQ(t.calls, (Calls{{0, 3000}, {1024, 3000}, {2048, 3000}, {3000, 3000}}));

  t.calls.clear();
  t.conv.SetProgress({});
  t.conv.Button3Click();
  EXPECT_TRUE(t.calls.empty());
}

}  // namespace
