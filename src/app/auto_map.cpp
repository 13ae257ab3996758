/*
 * Maps a column header to one of eleven contact labels. NormaliseHeader folds UTF-8 text to
 * lower-case unaccented ASCII letters and digits. LabelForHeader compares that key exactly with
 * the synonyms of each label and takes the first label that lists it. The table keys are stored
 * already folded, so only the header is folded at lookup.
 */
#include "app/auto_map.h"

#include <array>
#include <cstdint>

namespace app {
namespace {

// One label and its keys. Slots past a label's list are null by aggregate initialisation, and the
// lookup skips them.
struct TSynonyms {
  const char* Label;
  std::array<const char*, 14> Names;  // normalised; unused slots null
};

// Normalised header names of each label, French and English, as contact lists and the
// exports of address books and webmails name their columns.
constexpr TSynonyms kSynonyms[] = {
    {"Nom", {"nom", "nomdefamille", "lastname", "surname", "familyname", "name"}},
    {"Prénom", {"prenom", "firstname", "givenname", "forename"}},
    {"Préfixe du nom", {"civilite", "civ", "title", "prefix", "nameprefix", "prefixedunom", "salutation"}},
    {"Société", {"societe", "entreprise", "company", "organisation", "organization", "organisme", "employeur",
                 "companyname"}},
    {"Catégorie", {"poste", "fonction", "jobtitle", "job", "position", "categorie", "category"}},
    {"N° de Téléphone", {"portable", "mobile", "telephone", "phone", "tel", "telportable", "mobilephone",
                         "mobilenumber", "cellphone", "ndetelephone", "numerodetelephone", "telephoneportable",
                         "phonenumber"}},
    {"Autre numéro", {"fixe", "homephone", "businessphone", "workphone", "autretelephone", "autrenumero",
                      "telephonefixe", "telfixe", "telephonedomicile", "telephonebureau", "otherphone"}},
    {"Email", {"email", "courriel", "mail", "emailaddress", "adresseemail", "adressemail", "primaryemail",
               "adressecourriel", "emailadresse"}},
    {"Adresse", {"adresse", "rue", "street", "address", "streetaddress", "homeaddress", "adressepostale",
                 "homestreet"}},
    {"Code Postal", {"codepostal", "cp", "postalcode", "zip", "zipcode", "postcode", "homezipcode",
                     "homepostalcode"}},
    {"Ville", {"ville", "city", "town", "commune", "localite", "homecity"}},
};

// The unaccented ASCII letters of U+00C0 to U+00FF ('\0' for the rest).
constexpr char kLatin1Letters[] =
    "aaaaaaaceeeeiiii"   // C0-CF
    "\0nooooo\0ouuuuy\0s"  // D0-DF
    "aaaaaaaceeeeiiii"   // E0-EF
    "\0nooooo\0ouuuuy\0y";  // F0-FF

}  // namespace

std::string NormaliseHeader(std::string_view h) {
  std::string out;
  for (std::size_t i = 0; i < h.size();) {
    const auto c = std::uint8_t(h[i]);
    std::uint32_t cp = c;
    std::size_t n = 1;
    // Only two-byte sequences are decoded, and their continuation byte is not checked: C3 A9 gives
    // (0x03 << 6) | 0x29 = 0xE9, é, which the table turns into 'e'. Three- and four-byte sequences
    // are skipped whole with cp 0, so they add nothing.
    if (c >= 0xC0 && c < 0xE0 && i + 1 < h.size()) cp = (c & 0x1F) << 6 | (std::uint8_t(h[i + 1]) & 0x3F), n = 2;
    else if (c >= 0xE0 && c < 0xF0) n = 3, cp = 0;
    else if (c >= 0xF0) n = 4, cp = 0;
    i += n;
    // Spaces, punctuation and stray continuation bytes (0x80 to 0xBF) match no branch and are
    // dropped.
    if (cp >= 'A' && cp <= 'Z') out += char(cp - 'A' + 'a');
    else if ((cp >= 'a' && cp <= 'z') || (cp >= '0' && cp <= '9')) out += char(cp);
    else if (cp >= 0xC0 && cp <= 0xFF && kLatin1Letters[cp - 0xC0]) {
      out += kLatin1Letters[cp - 0xC0];
      // Ligatures give two letters, as in the keys: Æ gives "ae" and ß gives "ss".
      if (cp == 0xC6 || cp == 0xE6) out += 'e';  // æ
      if (cp == 0xDF) out += 's';                // ß
    } else if (cp == 0x152 || cp == 0x153) {
      out += "oe";
    }
  }
  return out;
}

// The whole key must match. "E-Mail" folds to "email" and gives "Email", while "Email pro" folds
// to "emailpro" and gives no label. A header of only punctuation or non-Latin script folds to
// empty and returns at once.
std::string LabelForHeader(std::string_view header) {
  const std::string key = NormaliseHeader(header);
  if (key.empty()) return {};
  for (const auto& s : kSynonyms)
    for (const char* name : s.Names)
      if (name && key == name) return s.Label;
  return {};
}

}  // namespace app
