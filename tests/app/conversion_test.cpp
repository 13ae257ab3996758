/*
 * Drives TConversion without a window, through in-memory controls: a sheet grid, two pick lists, a
 * pair list and a message box that records every text. The fixture wires all of them into one
 * TConversion. Tests place a sheet as an import would and pair a column item with a vCard label
 * through Button2Click. They remove pairs with Button4Click and export with Button3Click. They
 * then check the contacts kept in vCard1, the bytes written, the lists, the enabled states, and
 * each refusal's TOutcome and message. OpenFile is driven with in-memory importers, one of which
 * fails partway through.
 */
#include "app/conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "app/memory_controls.h"

namespace {

using namespace app;
namespace fs = std::filesystem;
using Sheet = std::vector<std::vector<std::string>>;

// Binary mode, so the exported bytes compare unchanged, line endings included.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Conversion : public ::testing::Test {
 protected:
  // Places a sheet as the import does: sheet row r, column c from 1.
  void Load(const Sheet& sheet) {
    // Grid row 0 and column 0 take no sheet data, hence the +1 on both counts. For example,
    // kPeople (3 lines, widest 11 cells) gives RowCount 4 and ColCount 12.
    std::size_t cols = 0;
    for (const auto& r : sheet) cols = std::max(cols, r.size());
    grid.SetRowCount(static_cast<int>(sheet.size()) + 1);
    grid.SetColCount(static_cast<int>(cols) + 1);
    // Cleared after resizing and before writing, so only this sheet's cells hold text.
    grid.ClearAll();
    for (std::size_t r = 0; r < sheet.size(); ++r)
      for (std::size_t c = 0; c < sheet[r].size(); ++c)
        grid.SetCells(static_cast<int>(c) + 1, static_cast<int>(r) + 1, sheet[r][c]);
    // Must follow the grid writes, because it rebuilds the lists from the grid's header row. The
    // tests also show it drops all pairs and puts the version back to index 1.
    conv.StartOver();
  }
  // The outcome of Button2Click is dropped here; the refusal tests call it directly to see it.
  void Pair(const std::string& item, const std::string& label) {
    champs.Select(item);
    carte.Select(label);
    conv.Button2Click();
  }
  fs::path Target(const std::string& name) {
    // Every case runs as its own process, possibly at the same time as the others.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // For parameterized cases the suite and test names contain '/', which simply makes nested
    // folders here.
    auto d = fs::path(X2V_BINARY_DIR) / "conversion-test" / info->test_suite_name() / info->name();
    fs::create_directories(d);
    // Any file from an earlier run is removed, so a check never reads stale output.
    fs::remove(d / name);
    return d / name;
  }
  std::string Export(const std::string& name = "out.vcf") {
    auto path = Target(name);
    conv.SetTargetPath(path.string());
    // The outcome is kept in exported for tests that check it after Export returns.
    exported = conv.Button3Click();
    return ReadFile(path);
  }
  // Only meaningful when the export keeps its contacts; with SetKeepContacts(false) vContacts is
  // left empty.
  vcard::TvContact& Contact(int i) { return conv.vCard1().vContacts[i]; }

  grid::TSheetGrid grid;
  TPickList champs, carte;
  TPairList memo2;
  TMemoryMessageBox box;
  // Declared after the controls it takes, so those members are already constructed when conv's
  // constructor receives them.
  TConversion conv{grid, champs, carte, memo2, box};
  // ocDone is the one outcome with no message (see MessageOf below).
  TOutcome exported = ocDone;
};

// A header line and two contacts. The second leaves most cells empty, to show what empty paired
// cells produce; the company cell contains a comma.
const Sheet kPeople = {
    {"Nom", "Prénom", "Civilité", "Société", "Fonction", "Mobile", "Fixe", "Courriel", "Rue", "CP", "Ville"},
    {"Durand", "Alice", "Mme", "Exemple, SARL", "Comptable", "06 01", "01 02", "alice@x.fr", "3 allée des Érables", "75001", "Paris"},
    {"Martin", "Bruno", "M.", "", "", "06 03", "", "", "", "", "Lyon"},
};

// Items read "n - header", with n the 1-based grid column. They sort as text, so "10 - …" comes
// before "3 - …". Column 2 has an empty header and offers no item. The pair stores the label and
// only the column number, even when the header itself contains " - ".
TEST_F(Conversion, ColumnListSortsAsTextAndSkipsEmptyHeaders) {
  Sheet sheet = {{"a", "", "Ville", "d", "e", "f", "g", "h", "i", "Note - privée"}};
  Load(sheet);
  EXPECT_EQ(champs.Items(), (std::vector<std::string>{"1 - a", "10 - Note - privée", "3 - Ville", "4 - d", "5 - e",
                                                      "6 - f", "7 - g", "8 - h", "9 - i"}));
  EXPECT_EQ(carte.Count(), 11);
  EXPECT_EQ(carte.Item(0), "Adresse");
  Pair("10 - Note - privée", "Ville");
  EXPECT_EQ(conv.Paires(), (std::vector<TPaire>{{"Ville", "10"}}));
}

// The search for '-' starts after the first character, and the result is trimmed. For example, "-5
// - x" skips the leading '-', stops at index 3, and "-5 " trims to "-5". With no hyphen, as in
// "4", the whole text is returned.
TEST(ColumnOfItem, TakesTextBeforeFirstHyphenFromPositionTwo) {
  struct {
    const char *item, *column;
  } const cases[] = {{"12 - Ville", "12"}, {"3 - Code - Postal", "3"}, {"7 -", "7"}, {"4", "4"}, {"-5 - x", "-5"}};
  for (const auto& c : cases) EXPECT_EQ(ColumnOfItem(c.item), c.column) << c.item;
}

// One case per label: the pair made and what it does to the contact of the first row.
struct RuleCase {
  const char* label;
  std::function<void(const vcard::TvContact&)> check;
  // Lets gtest print a failing case by its label instead of dumping the struct's bytes.
  friend void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.label; }
};

class LabelRule : public Conversion, public ::testing::WithParamInterface<RuleCase> {};

// One header "H" over one data row "val", so exactly one contact results and each label's effect
// is seen alone.
TEST_P(LabelRule, FillsTheContact) {
  Load({{"H"}, {"val"}});
  Pair("1 - H", GetParam().label);
  Export();
  ASSERT_EQ(box.Last(), "Fichier enregistré.");
  ASSERT_EQ(conv.vCard1().vContacts.Count(), 1);
  GetParam().check(Contact(0));
}

// The names use the index because the labels hold spaces and accented letters, which gtest does
// not accept in test names.
INSTANTIATE_TEST_SUITE_P(
    Labels, LabelRule,
    ::testing::Values(
        RuleCase{"Nom", [](const auto& c) { EXPECT_EQ(c.LastName, "val"); EXPECT_EQ(c.FirstName, ""); }},
        RuleCase{"Prénom", [](const auto& c) { EXPECT_EQ(c.FirstName, "val"); EXPECT_EQ(c.LastName, ""); }},
        RuleCase{"Préfixe du nom", [](const auto& c) { EXPECT_EQ(c.NamePrefix, "val"); }},
        RuleCase{"Société", [](const auto& c) { EXPECT_EQ(c.Company, "val"); }},
        RuleCase{"Catégorie", [](const auto& c) { EXPECT_EQ(c.JobTitle, "val"); EXPECT_TRUE(c.Categories.empty()); }},
        RuleCase{"N° de Téléphone",
                 [](const auto& c) {
                   ASSERT_EQ(c.PhoneNumbers.Count(), 1);
                   EXPECT_EQ(c.PhoneNumbers[0].PhoneNumber, "val");
                   EXPECT_EQ(c.PhoneNumbers[0].PhoneType, (vcard::TvPhoneTypes{vcard::ptCell}));
                 }},
        RuleCase{"Autre numéro",
                 [](const auto& c) {
                   ASSERT_EQ(c.PhoneNumbers.Count(), 1);
                   EXPECT_EQ(c.PhoneNumbers[0].PhoneType, (vcard::TvPhoneTypes{vcard::ptVoice}));
                 }},
        RuleCase{"Email",
                 [](const auto& c) {
                   ASSERT_EQ(c.Emails.Count(), 1);
                   EXPECT_EQ(c.Emails[0].EmailAddress, "val");
                   EXPECT_EQ(c.Emails[0].EmailType, vcard::ftHome);
                 }},
        RuleCase{"Adresse",
                 [](const auto& c) {
                   ASSERT_EQ(c.Addresses.Count(), 1);
                   EXPECT_EQ(c.Addresses[0].Street, "val");
                   EXPECT_EQ(c.Addresses[0].AddressType, vcard::ftHome);
                   EXPECT_EQ(c.Addresses[0].City, "");
                 }},
        RuleCase{"Code Postal", [](const auto& c) { EXPECT_EQ(c.Addresses.Count(), 0); }},
        RuleCase{"Ville", [](const auto& c) { EXPECT_EQ(c.Addresses.Count() + c.PhoneNumbers.Count(), 0); }}),
    [](const auto& info) { return "label" + std::to_string(info.index); });

TEST_F(Conversion, FamilyAndGivenNamesReachNAndFn) {
  Load(kPeople);
  Pair("1 - Nom", "Nom");
  Pair("2 - Prénom", "Prénom");
  const std::string text = Export();
  // Newlines on both sides make the search match whole lines. N is family;given;;; and FN is the
  // given name followed by the family name.
  EXPECT_NE(text.find("\nN:Durand;Alice;;;\nFN:Alice Durand\n"), std::string::npos) << text;
}

// "Ville" is paired before "Adresse", yet all three parts still land in the same address, so pair
// order does not matter for address parts.
TEST_F(Conversion, AddressTakesPostcodeAndCityPairedBeforeOrAfter) {
  Load(kPeople);
  Pair("11 - Ville", "Ville");
  Pair("9 - Rue", "Adresse");
  Pair("10 - CP", "Code Postal");
  Export();
  const auto& a = Contact(0).Addresses[0];
  EXPECT_EQ(a.Street, "3 allée des Érables");
  EXPECT_EQ(a.PostCode, "75001");
  EXPECT_EQ(a.City, "Paris");
  // Rows whose paired cells are partly empty still get their (empty) entries.
  EXPECT_EQ(Contact(1).Addresses[0].Street, "");
  EXPECT_EQ(Contact(1).Addresses[0].City, "Lyon");
}

// Phones come out in pair order, not column order: "Fixe", paired first, is entry 0. Martin has no
// Fixe, so his entry 0 is an empty voice number and the mobile is entry 1.
TEST_F(Conversion, PhonesFollowPairOrderAndEmptyCellsStillAdd) {
  Load(kPeople);
  Pair("7 - Fixe", "Autre numéro");
  Pair("6 - Mobile", "N° de Téléphone");
  Export();
  ASSERT_EQ(Contact(1).PhoneNumbers.Count(), 2);
  EXPECT_EQ(Contact(1).PhoneNumbers[0].PhoneNumber, "");
  EXPECT_TRUE(Contact(1).PhoneNumbers[0].PhoneType.Contains(vcard::ptVoice));
  EXPECT_EQ(Contact(1).PhoneNumbers[1].PhoneNumber, "06 03");
}

// Only the paired columns 1 and 2 decide. A row whose paired cells are empty or only spaces gives
// no contact, and neither does text in unpaired column 3. " x " counts and is kept untrimmed,
// giving 3 contacts: Durand, Martin and " x ".
TEST_F(Conversion, BlankRowsGiveNoContact) {
  Sheet sheet = kPeople;
  sheet.push_back({"", "  ", "", "", "", "", "", "", "", "", ""});
  sheet.push_back({"", "", "only an unpaired column"});
  sheet.push_back({"", " x ", ""});
  sheet.push_back({});
  Load(sheet);
  Pair("1 - Nom", "Nom");
  Pair("2 - Prénom", "Prénom");
  Export();
  ASSERT_EQ(conv.vCard1().vContacts.Count(), 3);
  EXPECT_EQ(Contact(2).FirstName, " x ");
  EXPECT_EQ(grid.SelectedRow(0), grid.RowCount() - 1) << "the last data row stays selected";
}

TEST_F(Conversion, VersionChoiceAppliesToEveryContactAndIsKept) {
  // Load runs inside the loop, so each pass starts from index 1 before choosing its own version.
  for (auto [index, version] : {std::pair{0, vcard::vv21}, {1, vcard::vv30}, {2, vcard::vv40}}) {
    Load(kPeople);
    conv.SetVersionIndex(index);
    Pair("1 - Nom", "Nom");
    EXPECT_FALSE(conv.VersionEnabled());
    // The first pair has locked the version, so this call must leave the chosen index in place.
    conv.SetVersionIndex((index + 1) % 3);  // ignored while disabled
    Export();
    EXPECT_EQ(box.Last(), "Fichier enregistré.");
    EXPECT_EQ(Contact(0).vCardVersion, version);
    EXPECT_EQ(Contact(1).vCardVersion, version);
    EXPECT_EQ(conv.VersionIndex(), index);
    EXPECT_TRUE(conv.VersionEnabled());
  }
}

TEST_F(Conversion, StatesFromStartToExport) {
  // Start: nothing loaded.
  EXPECT_EQ(champs.Count() + carte.Count(), 0);
  EXPECT_TRUE(conv.AddEnabled());
  EXPECT_TRUE(conv.VersionEnabled());
  // Index 1 is the default; setting 2 next shows that Load puts it back.
  EXPECT_EQ(conv.VersionIndex(), 1);
  conv.SetVersionIndex(2);

  // Workbook open, no pair: lists filled, version back to 3.0.
  Load(kPeople);
  EXPECT_EQ(champs.Count(), 11);
  EXPECT_EQ(carte.Count(), 11);
  EXPECT_EQ(conv.VersionIndex(), 1);
  EXPECT_TRUE(conv.Paires().empty());

  // Pairing: all eleven labels disable "Ajouter"; removing one leaves it disabled.
  const char* columns[] = {"1 - Nom", "2 - Prénom", "3 - Civilité", "4 - Société", "5 - Fonction", "6 - Mobile",
                           "7 - Fixe", "8 - Courriel", "9 - Rue", "10 - CP", "11 - Ville"};
  const char* labels[] = {"Nom", "Prénom", "Préfixe du nom", "Société", "Catégorie", "N° de Téléphone",
                          "Autre numéro", "Email", "Adresse", "Code Postal", "Ville"};
  // Each pair takes its item out of both lists. Once all eleven are paired, both lists are empty
  // and adding is disabled.
  for (int i = 0; i < 11; ++i) {
    EXPECT_TRUE(conv.AddEnabled()) << i;
    Pair(columns[i], labels[i]);
  }
  EXPECT_TRUE(box.messages.empty());
  EXPECT_EQ(conv.Paires().size(), 11u);
  EXPECT_FALSE(conv.AddEnabled());
  EXPECT_FALSE(conv.VersionEnabled());
  // Rows count from 0, so row 3 is the fourth pair, "4 - Société" with "Société". Removing it puts
  // both items back, and each list then holds only that item.
  memo2.SetRow(3);
  conv.Button4Click();
  EXPECT_FALSE(conv.AddEnabled());
  EXPECT_EQ(conv.Paires().size(), 10u);
  EXPECT_EQ(champs.Items(), std::vector<std::string>{"4 - Société"});
  EXPECT_EQ(carte.Items(), std::vector<std::string>{"Société"});
  EXPECT_EQ(memo2.PairCount(), 10);

  // Exported: lists refilled, table and pair list empty, everything enabled.
  Export();
  EXPECT_EQ(box.Last(), "Fichier enregistré.");
  EXPECT_TRUE(conv.Paires().empty());
  EXPECT_EQ(memo2.PairCount(), 0);
  EXPECT_EQ(champs.Count(), 11);
  EXPECT_EQ(carte.Count(), 11);
  EXPECT_TRUE(conv.AddEnabled());
  EXPECT_TRUE(conv.VersionEnabled());
  // The remaining pairs are dropped by the export's start over, so the lists hold all 11 items
  // again.
  EXPECT_TRUE(Contact(0).Company.empty()) << "the removed pair has no effect";

  // Opening another sheet after some pairs: a fresh start with the new columns.
  Pair("1 - Nom", "Nom");
  Load({{"Tel", "Mail"}, {"1", "2"}});
  EXPECT_TRUE(conv.Paires().empty());
  EXPECT_EQ(memo2.PairCount(), 0);
  EXPECT_EQ(champs.Items(), (std::vector<std::string>{"1 - Tel", "2 - Mail"}));
  EXPECT_EQ(carte.Count(), 11);
}

// Removing the middle row keeps the other two pairs in their original order and returns both of
// its items to their lists.
TEST_F(Conversion, RemovingAPairPutsItBackAndKeepsOthersInOrder) {
  Load(kPeople);
  Pair("6 - Mobile", "N° de Téléphone");
  Pair("1 - Nom", "Nom");
  Pair("7 - Fixe", "Autre numéro");
  memo2.SetRow(1);
  conv.Button4Click();
  EXPECT_EQ(conv.Paires(), (std::vector<TPaire>{{"N° de Téléphone", "6"}, {"Autre numéro", "7"}}));
  EXPECT_TRUE(std::count(champs.Items().begin(), champs.Items().end(), "1 - Nom"));
  EXPECT_TRUE(std::count(carte.Items().begin(), carte.Items().end(), "Nom"));
}

// Each refusal: its message and what it leaves in place.
TEST_F(Conversion, RefusalsAndTheirMessages) {
  // Export with the start grid of one row.
  EXPECT_EQ(conv.Button3Click(), ocEmptyGrid);
  EXPECT_EQ(box.Last(), "La grille est vide : Rien à exporter !");

  // A header line with no text offers no column.
  Load({{"", ""}, {"a", "b"}});
  carte.Select("Nom");
  EXPECT_EQ(conv.Button2Click(), ocMissingField);
  EXPECT_EQ(box.Last(), "Champ manquant !");
  EXPECT_TRUE(conv.VersionEnabled());

  EXPECT_EQ(conv.Button4Click(), ocNothingToRemove);
  EXPECT_EQ(box.Last(), "Rien à retirer !");

  // Export with no pair: contacts are rebuilt (none here, no paired column) and kept.
  Load(kPeople);
  box.messages.clear();
  Export();
  EXPECT_EQ(exported, ocNoPair);
  EXPECT_EQ(box.Last(), "Aucun champ ajouté : Rien à exporter !");

  Pair("1 - Nom", "Nom");
  champs.Select("2 - Prénom");
  conv.SetTargetPath("");
  // With an empty path, the contacts are still rebuilt (2 here), but the combo selections stay as
  // they were.
  EXPECT_EQ(conv.Button3Click(), ocNoTarget);
  EXPECT_EQ(box.Last(), "Dossier d'enregistrement invalide.");
  EXPECT_EQ(conv.vCard1().vContacts.Count(), 2);
  EXPECT_NE(champs.ItemIndex(), -1) << "selections are cleared only once a path exists";

  // A folder that does not exist: nothing created, pairs and lists kept, the
  // combo selections cleared.
  auto missing = Target("x").parent_path() / "no-such-folder" / "out.vcf";
  conv.SetTargetPath(missing.string());
  champs.Select("2 - Prénom");
  carte.Select("Email");
  EXPECT_EQ(conv.Button3Click(), ocWriteError);
  EXPECT_EQ(box.Last(), "Erreur d'écriture du fichier.");
  EXPECT_FALSE(fs::exists(missing.parent_path()));
  EXPECT_EQ(conv.Paires().size(), 1u);
  EXPECT_EQ(memo2.PairCount(), 1);
  EXPECT_EQ(champs.Count(), 10);
  EXPECT_EQ(champs.ItemIndex(), -1);
  EXPECT_EQ(carte.ItemIndex(), -1);
  EXPECT_FALSE(conv.VersionEnabled());
}

// Clock is fixed once for both passes, so every time-stamped line is the same in the kept and the
// streamed file.
TEST_F(Conversion, ExportWithoutKeepingContactsWritesTheSameFile) {
  Sheet sheet = kPeople;
  sheet.push_back({"", "  "});
  sheet.push_back({"Petit", "Zoé", "", "", "", "", "", "z@x.fr", "1 rue", "13001", "Marseille"});
  conv.vCard1().Clock = [] { return 45356.5; };
  std::string files[2];
  for (bool keep : {true, false}) {
    Load(sheet);
    // Index 0 is chosen every time, and each pair removes its items, so the eleven clicks pair
    // each column with a label in list order.
    for (int c = 1; c <= 11; ++c) {
      champs.SetItemIndex(0);
      carte.SetItemIndex(0);
      conv.Button2Click();
    }
    conv.SetKeepContacts(keep);
    files[keep ? 0 : 1] = Export(keep ? "kept.vcf" : "streamed.vcf");
    EXPECT_EQ(exported, ocSaved);
    EXPECT_EQ(box.Last(), "Fichier enregistré.");
    // Three contacts: Durand, Martin and Zoé. The row holding only spaces gives none.
    EXPECT_EQ(conv.ExportedCount(), 3);
    EXPECT_EQ(conv.vCard1().vContacts.Count(), keep ? 3 : 0);
    EXPECT_EQ(grid.SelectedRow(0), grid.RowCount() - 1);
    EXPECT_TRUE(conv.VersionEnabled());
  }
  EXPECT_NE(files[0].find("Zoé"), std::string::npos);
  EXPECT_EQ(files[1], files[0]);

  // The refusals are those of the window.
  Load(kPeople);
  Export("none.vcf");
  EXPECT_EQ(exported, ocNoPair);
  Pair("1 - Nom", "Nom");
  conv.SetTargetPath("");
  EXPECT_EQ(conv.Button3Click(), ocNoTarget);
  auto missing = Target("x").parent_path() / "no-such-folder" / "out.vcf";
  conv.SetTargetPath(missing.string());
  EXPECT_EQ(conv.Button3Click(), ocWriteError);
  EXPECT_EQ(box.Last(), "Erreur d'écriture du fichier.");
  EXPECT_FALSE(fs::exists(missing.parent_path()));
  EXPECT_EQ(conv.Paires().size(), 1u);
}

// With no data row the export still succeeds, with zero contacts, and the earlier content is
// truncated to zero bytes.
TEST_F(Conversion, HeaderOnlySheetWritesAnEmptyFile) {
  Load({{"Nom", "Prénom"}});
  Pair("1 - Nom", "Nom");
  auto path = Target("empty.vcf");
  std::ofstream(path) << "previous content";
  conv.SetTargetPath(path.string());
  EXPECT_EQ(conv.Button3Click(), ocSaved);
  EXPECT_EQ(box.Last(), "Fichier enregistré.");
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path), 0u);
}

// Imports from a text held in memory; fails after writing part of the grid when the
// text is "FAIL", as a reader does that gives up halfway through a file.
class TFakeImporter final : public IGridImporter {
 public:
  explicit TFakeImporter(std::string text) : text_(std::move(text)) {}
  void Import(const std::string&, grid::TSheetGrid& g) const override {
    // Writing to the grid it was given and then throwing lets the test check that the shown grid
    // keeps none of a half-done import.
    if (text_ == "FAIL") {
      g.SetRowCount(3);
      g.SetCells(1, 1, "half");
      throw std::runtime_error("Error reading Excel records. File invalid");
    }
    // Any other text is loaded as tab-separated lines, header first.
    LoadGridFromText(text_, g);
  }

 private:
  std::string text_;
};

TEST_F(Conversion, OpeningAFileStartsOverAndAFailedOneChangesNothing) {
  conv.SetVersionIndex(2);
  // A successful open also resets the version chosen just before to index 1.
  conv.OpenFile("/data/first.xls", TFakeImporter("Nom\tVille\nDurand\tParis\n"));
  EXPECT_EQ(conv.SourcePath(), "/data/first.xls");
  EXPECT_EQ(grid.Cells(2, 2), "Paris");
  EXPECT_EQ(champs.Items(), (std::vector<std::string>{"1 - Nom", "2 - Ville"}));
  EXPECT_EQ(carte.Count(), 11);
  EXPECT_EQ(conv.VersionIndex(), 1);
  Pair("2 - Ville", "Ville");

  EXPECT_THROW(conv.OpenFile("/data/broken.xls", TFakeImporter("FAIL")), std::runtime_error);
  EXPECT_EQ(conv.SourcePath(), "/data/first.xls");
  // RowCount 3 is the first sheet's header and data row past row 0, not the 3 the failing importer
  // set.
  EXPECT_EQ(grid.RowCount(), 3);
  EXPECT_EQ(grid.Cells(1, 1), "Nom") << "the grid keeps the sheet it showed";
  EXPECT_EQ(conv.Paires(), (std::vector<TPaire>{{"Ville", "2"}}));
  EXPECT_EQ(memo2.PairCount(), 1);
  EXPECT_EQ(champs.Items(), std::vector<std::string>{"1 - Nom"});
  EXPECT_FALSE(conv.VersionEnabled());

  conv.OpenFile("/data/second.tsv", TFakeImporter("Tel\n1\n"));
  EXPECT_EQ(conv.SourcePath(), "/data/second.tsv");
  EXPECT_TRUE(conv.Paires().empty());
  EXPECT_EQ(memo2.PairCount(), 0);
  EXPECT_EQ(champs.Items(), std::vector<std::string>{"1 - Tel"});
  EXPECT_TRUE(conv.VersionEnabled());
}

// Each operation tells the listeners what it changed, so a view repaints without
// asking.
TEST_F(Conversion, ListenersHearWhatEachOperationChanged) {
  std::vector<unsigned> heard;
  conv.AddListener([&](unsigned changes) { heard.push_back(changes); });
  // ORs together everything heard since the last take and forgets it, so each check sees only one
  // operation's changes.
  auto take = [&] {
    unsigned all = 0;
    for (unsigned h : heard) all |= h;
    heard.clear();
    return all;
  };
  conv.OpenFile("in", TFakeImporter("Nom\tVille\na\tb\nc\td\n"));
  EXPECT_EQ(take(), chGrid | chSelection | chState);
  conv.SetVersionIndex(0);
  EXPECT_EQ(take(), unsigned{chState});
  Pair("1 - Nom", "Nom");
  EXPECT_EQ(take(), unsigned{chState});
  Pair("2 - Ville", "Ville");
  // Called only to drop the second pair's notifications before the removal is checked.
  take();
  memo2.SetRow(1);
  conv.Button4Click();
  EXPECT_EQ(take(), unsigned{chState});
  Export();
  // The export reports a selection change because it selects the last data row.
  EXPECT_EQ(take(), chSelection | chState);
  EXPECT_THROW(conv.OpenFile("in", TFakeImporter("FAIL")), std::runtime_error);
  EXPECT_EQ(take(), 0u) << "a failed open changes nothing";
}

// The export reports a file it cannot write; a fault of the program itself goes on
// to the caller instead of being shown as a write error.
TEST_F(Conversion, ExportPassesOnFailuresThatAreNotWriteErrors) {
  Load(kPeople);
  Pair("1 - Nom", "Nom");
  const auto path = Target("out.vcf");
  conv.SetTargetPath(path.string());
  conv.vCard1().Clock = []() -> double { throw std::logic_error("clock broken"); };
  EXPECT_THROW(conv.Button3Click(), std::logic_error);
  conv.vCard1().Clock = []() -> double { throw std::out_of_range("index"); };
  EXPECT_THROW(conv.Button3Click(), std::out_of_range);
  EXPECT_EQ(std::count(box.messages.begin(), box.messages.end(), "Erreur d'écriture du fichier."), 0);
  EXPECT_FALSE(fs::exists(path));
}

// Only the last extension is replaced, whatever its case: "v1.2 clients.xls" keeps its "1.2". A
// name with no extension gets ".vcf" appended, and an empty path stays empty.
TEST(DefaultTargetPath, SameFolderAndNameWithVcf) {
  struct {
    const char *workbook, *target;
  } const cases[] = {{"/home/a/Contacts.xls", "/home/a/Contacts.vcf"},
                     {"/home/a/LISTE.XLS", "/home/a/LISTE.vcf"},
                     {"/home/a/v1.2 clients.xls", "/home/a/v1.2 clients.vcf"},
                     {"/home/a/noext", "/home/a/noext.vcf"},
                     {"rel.tsv", "rel.vcf"},
                     {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(DefaultTargetPath(c.workbook), c.target) << c.workbook;
}

TEST(MessageOf, EveryOutcomeButDoneHasItsText) {
  EXPECT_EQ(MessageOf(ocDone), "");
  // The loop assumes the outcomes from ocMissingField to ocSaved are consecutive values; one past
  // ocSaved gives no text.
  for (int o = ocMissingField; o <= ocSaved; ++o) EXPECT_FALSE(MessageOf(static_cast<TOutcome>(o)).empty()) << o;
  EXPECT_EQ(MessageOf(static_cast<TOutcome>(ocSaved + 1)), "");
}

}  // namespace
