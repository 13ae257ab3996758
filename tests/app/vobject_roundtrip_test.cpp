// End to end: a grid built in memory, all eleven labels paired, exported in each
// version and read back by an independent vCard parser (python3-vobject).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/conversion.h"
#include "app/memory_controls.h"

namespace {

using namespace app;
namespace fs = std::filesystem;

// Fields are in the same order as the headers and the cells array in the test.
struct Person {
  std::string family, given, prefix, org, title, cell, other, email, street, code, city;
};

// Values hold commas, semicolons, an equals sign, a backslash and non-ASCII letters, which the
// exporter must escape or encode for the parser to read back unchanged; the third person has an
// empty second phone.
const std::vector<Person> kPeople = {
    {"Durand", "Alice", "Mme", "Exemple, SARL", "Comptable", "06 00 00 00 01", "01 00 00 00 02", "alice@exemple.fr",
     "3 allée des Érables", "75001", "Paris"},
    {"Lefèvre", "Chloé", "Mme", "Cœur & Fils", "Directrice", "07 55 44 33 22", "04 91 00 00 00",
     "chloe@exemple.fr", "8 boulevard Noël, bât. C", "13001", "Marseille"},
    {"Wałęsa", "Zoë", "M.", "Société = Générale", "Gérant; adjoint", "+33 6 12", "", "z@exemple.pl",
     "ul. Łódzka 5; 2e étage — €\\12", "90-001",
     "Łódź"},
};

// Escapes only quote and backslash; other bytes, UTF-8 included, are copied as they are.
std::string Json(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Builds the expected records as a JSON array written for the checking script, each phone paired
// with its type, CELL for the first and VOICE for the second.
std::string ExpectedJson() {
  std::string j = "[";
  for (std::size_t i = 0; i < kPeople.size(); ++i) {
    const Person& p = kPeople[i];
    j += i ? ",\n" : "\n";
    j += "{\"family\":" + Json(p.family) + ",\"given\":" + Json(p.given) + ",\"prefix\":" + Json(p.prefix) +
         ",\"org\":" + Json(p.org) + ",\"title\":" + Json(p.title) + ",\"phones\":[[" + Json(p.cell) +
         ",\"CELL\"],[" + Json(p.other) + ",\"VOICE\"]],\"email\":" + Json(p.email) + ",\"street\":" +
         Json(p.street) + ",\"code\":" + Json(p.code) + ",\"city\":" + Json(p.city) + "}";
  }
  return j + "]\n";
}

class VobjectRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(VobjectRoundTrip, IndependentParserReadsEveryField) {
  const int version_index = GetParam();
  grid::TSheetGrid grid;
  grid.SetColCount(12);
  // Row 0 is the fixed row and row 1 holds the headers, so people start at row 2; column 0 is
  // fixed, so data columns start at 1.
  grid.SetRowCount(static_cast<int>(kPeople.size()) + 2);
  const char* headers[] = {"Nom", "Prénom", "Civilité", "Société", "Fonction", "Portable",
                           "Fixe", "Courriel", "Adresse", "CP", "Ville"};
  for (int c = 0; c < 11; ++c) grid.SetCells(c + 1, 1, headers[c]);
  for (std::size_t r = 0; r < kPeople.size(); ++r) {
    const Person& p = kPeople[r];
    const std::string* cells[] = {&p.family, &p.given, &p.prefix, &p.org,    &p.title, &p.cell,
                                  &p.other,  &p.email, &p.street, &p.code, &p.city};
    for (int c = 0; c < 11; ++c) grid.SetCells(c + 1, static_cast<int>(r) + 2, *cells[c]);
  }

  TPickList champs, carte;
  TPairList memo2;
  TMemoryMessageBox box;
  TConversion conv(grid, champs, carte, memo2, box);
  conv.StartOver();
  conv.SetVersionIndex(version_index);
  const char* labels[] = {"Nom", "Prénom", "Préfixe du nom", "Société", "Catégorie", "N° de Téléphone",
                          "Autre numéro", "Email", "Adresse", "Code Postal", "Ville"};
  for (int c = 0; c < 11; ++c) {
    // Field entries read as column and header, e.g. "1 - Nom"; each Button2Click pairs the
    // selected field with the selected label, giving eleven pairs.
    ASSERT_TRUE(champs.Select(std::to_string(c + 1) + " - " + headers[c]));
    ASSERT_TRUE(carte.Select(labels[c]));
    conv.Button2Click();
  }
  const fs::path dir = fs::path(X2V_BINARY_DIR) / "vobject-roundtrip";
  fs::create_directories(dir);
  const fs::path vcf = dir / ("contacts-" + std::to_string(version_index) + ".vcf");
  conv.SetTargetPath(vcf.string());
  // On failure, the message box's last message is printed.
  ASSERT_EQ(conv.Button3Click(), ocSaved) << box.Last();

  const fs::path expected = dir / ("expected-" + std::to_string(version_index) + ".json");
  std::ofstream(expected, std::ios::binary) << ExpectedJson();
  const fs::path script = fs::path(X2V_FIXTURES_DIR).parent_path() / "app" / "vobject_check.py";
  const std::string command = "/usr/bin/python3 '" + script.string() + "' '" + vcf.string() + "' '" +
                              expected.string() + "'";
  // std::system returns 0 only when the script exits with status 0.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// Parameters 0, 1 and 2 are the version indexes, named v21, v30 and v40 in test output.
INSTANTIATE_TEST_SUITE_P(Versions, VobjectRoundTrip, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return std::string(info.index == 0 ? "v21" : info.index == 1 ? "v30" : "v40"); });

}  // namespace
