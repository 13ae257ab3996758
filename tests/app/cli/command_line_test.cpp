/*
 * Runs the command-line converter on a small tab-separated file and checks its output, its exit
 * status and the vCard it writes. One test pairs columns by header text and by column number; a
 * parameterised test checks, for each wrong invocation, that the status is 1, the message appears
 * on standard error, standard output stays empty and no output file is left behind.
 */
#include "app/cli/command_line.h"
#include "cli_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using cli_test::Cli;
using cli_test::CliRun;
using cli_test::Dir;

// The file starts with a UTF-8 byte order mark, mixes CRLF and LF line ends and has a row made
// only of tabs; the expected "2 contact(s)" shows that this row yields no contact. It is rewritten
// on each call, inside the running test's own folder.
fs::path Input() {
  auto p = Dir() / "in.tsv";
  std::ofstream(p, std::ios::binary) << "\xEF\xBB\xBFNom\tPrénom\tTel - pro\t2\r\n"
                                        "Durand\tAlice\t01\tx\r\n"
                                        "\t\t\t\r\n"
                                        "Martin\tBruno\n";
  return p;
}

// Read in binary so the checks see the line ends exactly as written.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(CommandLine, ConvertsWithPairsByHeaderOrNumber) {
  const auto out = Dir() / "ok.vcf";
  // "2" is a header text here, which wins over column number 2.
  CliRun r = Cli({Input().string(), "-o", out.string(), "--version", "4.0", "--map", "Nom=Nom", "--map", "2=Société",
               "--map", "Prénom=Prénom", "--map", "Tel - pro=N° de Téléphone"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Fichier enregistré.\n2 contact(s)\n");
  const std::string vcf = ReadFile(out);
  EXPECT_NE(vcf.find("VERSION:4.0\nN:Durand;Alice;;;\n"), std::string::npos) << vcf;
  EXPECT_NE(vcf.find("ORG:x\nREV:"), std::string::npos);
  EXPECT_NE(vcf.find("TEL;TYPE=CELL:01\n"), std::string::npos);

  // Without --version the card is 3.0; column 1 holds "Durand" and column 3 holds "01", hence
  // "N:01;Durand".
  r = Cli({Input().string(), "-o", out.string(), "--map", "1=Prénom", "--map", "3=Nom"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ReadFile(out).find("VERSION:3.0\nN:01;Durand;;;\n"), std::string::npos);
}

struct ErrorCase {
  const char* name;
  // Named so that gtest prints the case name instead of the bytes of the structure.
  std::vector<std::string> args;  // "IN" and "OUT" stand for the input and output files
  const char* message;
  friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

class CommandLineError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CommandLineError, ExitsWithStatusOneAndMessage) {
  std::vector<std::string> args;
  const auto out = Dir() / (std::string(GetParam().name) + ".vcf");
  // Removed first, so the closing check proves that this run wrote nothing.
  fs::remove(out);
  for (const auto& a : GetParam().args) args.push_back(a == "IN" ? Input().string() : a == "OUT" ? out.string() : a);
  CliRun r = Cli(args);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fs::exists(out));
}

// "9" is past the four columns of the input, and "1" and "Nom" name the same column, so pairing it
// twice is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineError,
    ::testing::Values(
        ErrorCase{"NoInput", {"-o", "OUT"}, "no input file"},
        ErrorCase{"BadVersion", {"IN", "-o", "OUT", "--version", "5.0"}, "unknown version"},
        ErrorCase{"BadMap", {"IN", "-o", "OUT", "--map", "Nom"}, "COLUMN=LABEL"},
        ErrorCase{"UnknownColumn", {"IN", "-o", "OUT", "--map", "Ville=Ville"}, "no column \"Ville\""},
        ErrorCase{"ColumnNumberOutside", {"IN", "-o", "OUT", "--map", "9=Ville"}, "no column \"9\""},
        ErrorCase{"UnknownLabel", {"IN", "-o", "OUT", "--map", "Nom=Surname"}, "unknown label"},
        ErrorCase{"LabelPairedTwice", {"IN", "-o", "OUT", "--map", "Nom=Nom", "--map", "Prénom=Nom"}, "Champ manquant !"},
        ErrorCase{"ColumnPairedTwice", {"IN", "-o", "OUT", "--map", "1=Nom", "--map", "Nom=Prénom"}, "Champ manquant !"},
        ErrorCase{"NoPair", {"IN", "-o", "OUT"}, "Aucun champ ajouté : Rien à exporter !"},
        ErrorCase{"NoTarget", {"IN", "--map", "Nom=Nom"}, "Dossier d'enregistrement invalide."},
        ErrorCase{"MissingInput", {"/nonexistent/in.tsv", "-o", "OUT", "--map", "Nom=Nom"}, "in.tsv"},
        ErrorCase{"UnwritableTarget", {"IN", "-o", "/nonexistent/dir/x.vcf", "--map", "Nom=Nom"}, "Erreur d'écriture du fichier."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
