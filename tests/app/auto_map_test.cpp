/*
 * Checks the automatic pairing of column headers with contact labels, and the header normalisation
 * that pairing rests on.
 */
#include <gtest/gtest.h>

#include "app/auto_map.h"

namespace {

// One header text and the label it should pair with.
struct HeaderCase {
  const char* Header;
  const char* Label;  // "" when the header names no label
};

class AutoMapTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(AutoMapTest, NamesTheLabel) { EXPECT_EQ(app::LabelForHeader(GetParam().Header), GetParam().Label); }

// Test names come from the index because many headers hold characters that gtest does not allow in
// names.
INSTANTIATE_TEST_SUITE_P(
    Headers, AutoMapTest,
    ::testing::Values(
        // Case, accents, spaces and punctuation do not count.
        HeaderCase{"NOM", "Nom"}, HeaderCase{"Last name", "Nom"}, HeaderCase{"surname", "Nom"},
        HeaderCase{"Family-Name", "Nom"}, HeaderCase{"Prénom", "Prénom"}, HeaderCase{"PRENOM", "Prénom"},
        HeaderCase{"First Name", "Prénom"}, HeaderCase{"Given_name", "Prénom"}, HeaderCase{"Civilité", "Préfixe du nom"},
        HeaderCase{"Title", "Préfixe du nom"}, HeaderCase{"Société", "Société"}, HeaderCase{"Entreprise", "Société"},
        HeaderCase{"Organisation", "Société"}, HeaderCase{"Poste", "Catégorie"}, HeaderCase{"Job Title", "Catégorie"},
        HeaderCase{"Portable", "N° de Téléphone"}, HeaderCase{"Téléphone", "N° de Téléphone"},
        HeaderCase{"Mobile", "N° de Téléphone"}, HeaderCase{"N° de téléphone", "N° de Téléphone"},
        HeaderCase{"Fixe", "Autre numéro"}, HeaderCase{"Home Phone", "Autre numéro"},
        HeaderCase{"Business phone", "Autre numéro"}, HeaderCase{"Autre téléphone", "Autre numéro"},
        HeaderCase{"E-mail", "Email"}, HeaderCase{"Courriel", "Email"}, HeaderCase{"mail", "Email"},
        HeaderCase{"Adresse", "Adresse"}, HeaderCase{"Rue", "Adresse"}, HeaderCase{"Street", "Adresse"},
        HeaderCase{"Code postal", "Code Postal"}, HeaderCase{"C.P.", "Code Postal"}, HeaderCase{"ZIP", "Code Postal"},
        HeaderCase{"Postal code", "Code Postal"}, HeaderCase{"Ville", "Ville"}, HeaderCase{"City", "Ville"},
        HeaderCase{"Town", "Ville"}, HeaderCase{" Ville :", "Ville"},
        // Not a field: no pairing, and no pairing on a part of a word.
        HeaderCase{"Notes", ""}, HeaderCase{"Display Name", ""}, HeaderCase{"Nombre", ""}, HeaderCase{"", ""},
        HeaderCase{"---", ""}, HeaderCase{"\xE6\x97\xA5\xE6\x9C\xAC", ""}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// "N° de Téléphone" loses its case, its accents, "°" and its blanks to give "ndetelephone"; the
// second case shows ligatures spread into two letters, Œ to "oe" and Æ to "ae".
TEST(AutoMapNormalise, TakesOffAccentsAndLigatures) {
  EXPECT_EQ(app::NormaliseHeader("N° de Téléphone"), "ndetelephone");
  EXPECT_EQ(app::NormaliseHeader("ÀÉÎÕÜÇ àéîõüç ÿ Œuvre Æ"), "aeioucaeioucyoeuvreae");
}

}  // namespace
