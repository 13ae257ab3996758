// The command line on workbooks: sheet choice, the sheet list, and first sheets that
// hold nothing to convert.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../xls/sheet/sheet_test_util.h"
#include "app/cli/command_line.h"
#include "cli_test_util.h"
#include "support/compound_builder.h"

namespace {

namespace fs = std::filesystem;
using cli_test::Cli;
using cli_test::CliRun;
using cli_test::Dir;
using xls::testing_util::Body;
using xls::testing_util::Bytes;
using xls::testing_util::Stream;

Bytes Label(unsigned r, unsigned c, const std::string& text) {
  return Body().u16(r).u16(c).u16(15).u16(unsigned(text.size())).u8(0).text8(text);
}

// A workbook: a chart "Graphique", an empty worksheet "Vide" (hidden), and "Liste" with
// a header line and one contact. Saved under a name that does not say .xls.
fs::path Workbook() {
  Stream g;
  g.bof(0x05);
  for (auto [name, options] : {std::pair{"Graphique", 0u}, {"Vide", 1u}, {"Liste", 0u}})
    g.rec(0x0085, Body().u32(0).u16(options).u8(unsigned(std::string(name).size())).u8(0).text8(name));
  g.eof();
  Stream chart, empty, list;
  chart.bof(0x20).eof();
  empty.bof(0x10).eof();
  list.bof(0x10).rec(0x0204, Label(0, 0, "Nom")).rec(0x0204, Label(0, 1, "Ville")).rec(0x0204, Label(1, 0, "Petit"))
      .rec(0x0204, Label(1, 1, "Nantes")).eof();
  Bytes all = g.b;
  for (const Stream* s : {&chart, &empty, &list}) all.insert(all.end(), s->b.begin(), s->b.end());
  const auto bytes = xls::BuildCompoundFile({{"Workbook", all}});
  const fs::path p = Dir() / "carnet.dat";
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return p;
}

TEST(CommandLineWorkbook, ListsSheetsWithKindAndVisibility) {
  CliRun r = Cli({Workbook().string(), "--list-sheets"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1\tGraphique\tchart\tvisible\n2\tVide\tworksheet\thidden\n3\tListe\tworksheet\tvisible\n");
}

struct SheetCase {
  const char* name;
  std::vector<std::string> sheet;  // the --sheet arguments
  int status;
  const char* says;                // in standard error (failure) or the card (success)
};

class CommandLineSheet : public ::testing::TestWithParam<SheetCase> {};

TEST_P(CommandLineSheet, ConvertsTheChosenSheetOrExplains) {
  const SheetCase& c = GetParam();
  const fs::path out = Dir() / "out.vcf";
  std::vector<std::string> args = {Workbook().string(), "-o", out.string(), "--map", "Nom=Nom", "--map", "Ville=Ville"};
  args.insert(args.end(), c.sheet.begin(), c.sheet.end());
  CliRun r = Cli(args);
  EXPECT_EQ(r.status, c.status) << r.err;
  if (c.status == 0) {
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_NE(s.str().find(c.says), std::string::npos) << s.str();
  } else {
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("carnet.dat"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineSheet,
    ::testing::Values(
        // The first sheet is a chart: nothing to convert, and the way out is named.
        SheetCase{"ChartFirst", {}, 1, "--list-sheets"},
        SheetCase{"EmptySheet", {"--sheet", "2"}, 1, "choose another with --sheet"},
        SheetCase{"ByNumber", {"--sheet", "3"}, 0, "N:Petit;"},
        SheetCase{"ByNameAnyCase", {"--sheet", "liste"}, 0, "N:Petit;"},
        SheetCase{"UnknownName", {"--sheet", "Contacts"}, 1, "Invalid sheet name: \"Contacts\""},
        SheetCase{"NumberPastTheEnd", {"--sheet", "4"}, 1,
                  "The index \"4\" of the property \"ActiveSheet\" is not in the range 1-3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineWorkbook, TextFilesHaveNoSheets) {
  const fs::path in = Dir() / "in.tsv";
  std::ofstream(in) << "Nom\nA\n";
  CliRun r = Cli({in.string(), "-o", (Dir() / "o.vcf").string(), "--sheet", "1", "--map", "Nom=Nom"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no sheets"), std::string::npos) << r.err;
}

}  // namespace
