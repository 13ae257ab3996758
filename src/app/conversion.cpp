#include "app/conversion.h"

#include "base/text.h"

#include <charconv>
#include <filesystem>

#include "vcard/file_replace.h"

namespace app {

const char* const kLabels[11] = {"Adresse", "Catégorie", "N° de Téléphone", "Ville",         "Société",     "Email",
                                 "Prénom",  "Nom",       "Préfixe du nom",  "Autre numéro", "Code Postal"};

namespace {

// What a label does to the contact of a row.
enum class TRule { LastName, FirstName, NamePrefix, Company, JobTitle, CellPhone, OtherPhone, Email, Address, None };

struct TLabelRule {
  const char* label;
  TRule rule;
};

// "Nom" is the family name and "Prénom" the given name: N's first component is the
// family name and FN reads given name, blank, family name.
constexpr TLabelRule kRules[] = {
    {"Nom", TRule::LastName},          {"Prénom", TRule::FirstName},       {"Préfixe du nom", TRule::NamePrefix},
    {"Société", TRule::Company},       {"Catégorie", TRule::JobTitle},     {"N° de Téléphone", TRule::CellPhone},
    {"Autre numéro", TRule::OtherPhone}, {"Email", TRule::Email},          {"Adresse", TRule::Address},
    {"Code Postal", TRule::None},      {"Ville", TRule::None},
};

TRule RuleOf(const std::string& label) {
  for (const auto& r : kRules)
    if (label == r.label) return r.rule;
  return TRule::None;
}

using xls::Trim;

// -1 when the text is not a column number; reads there give empty cells.
int ColumnNumber(const std::string& colonne) {
  int value = -1;
  auto [p, ec] = std::from_chars(colonne.data(), colonne.data() + colonne.size(), value);
  if (ec != std::errc() || p != colonne.data() + colonne.size() || value < 0) return -1;
  return value;
}

struct TResolvedPair {
  TRule rule;
  int column;
};

}  // namespace

std::string ColumnOfItem(const std::string& item) {
  std::size_t hyphen = item.size() > 1 ? item.find('-', 1) : std::string::npos;
  return std::string(Trim(std::string_view(item).substr(0, hyphen)));
}

std::string DefaultTargetPath(const std::string& workbook_path) {
  if (workbook_path.empty()) return {};
  return std::filesystem::path(workbook_path).replace_extension(".vcf").string();
}

TConversion::TConversion(grid::TSheetGrid& sheet_grid, TPickList& champs, TPickList& carte, TPairList& memo2,
                         IMessageBox& messages)
    : grid_(sheet_grid), champs_(champs), carte_(carte), memo2_(memo2), messages_(messages) {
  paires_.reserve(kMaxPaires);
  // The contact list starts as the window stores it: one empty contact with one
  // e-mail, one phone and one address entry. Every export clears it first.
  vcard::TvContact& stored = vcard_.vContacts.Add();
  stored.Emails.Add();
  stored.PhoneNumbers.Add();
  stored.Addresses.Add();
}

void TConversion::RemplirChamps() {
  champs_.Clear();
  for (int a = 1; a < grid_.ColCount(); ++a) {
    const std::string header(grid_.Cells(a, 1));
    if (!header.empty()) champs_.Add(std::to_string(a) + " - " + header);
  }
}

void TConversion::RemplirCarte() {
  carte_.Clear();
  for (const char* label : kLabels) carte_.Add(label);
}

void TConversion::StartOver() {
  RemplirChamps();
  paires_.clear();
  RemplirCarte();
  version_index_ = 1;
  version_enabled_ = true;
  add_enabled_ = true;
  memo2_.Clear();
  Notify(chState);
}

void TConversion::OpenFile(const std::string& path, const IGridImporter& importer) {
  // The importer writes into a grid of its own, so that a file it gives up on halfway
  // leaves the sheet on screen untouched.
  grid::TSheetGrid loaded;
  importer.ImportWithProgress(path, loaded, progress_);
  grid_ = std::move(loaded);
  source_path_ = path;
  Notify(chGrid | chSelection);
  StartOver();
}

void TConversion::SetVersionIndex(int index) {
  if (version_enabled_ && index >= 0 && index <= 2) version_index_ = index;
  Notify(chState);
}

void TConversion::SetTargetPath(std::string path) {
  target_path_ = std::move(path);
  Notify(chState);
}

TOutcome TConversion::Report(TOutcome outcome) {
  if (std::string_view text = MessageOf(outcome); !text.empty()) messages_.ShowMessage(std::string(text));
  return outcome;
}

void TConversion::Notify(unsigned changes) {
  for (const auto& listener : listeners_) listener(changes);
}

TOutcome TConversion::Button2Click() {
  if (champs_.ItemIndex() == -1 || carte_.ItemIndex() == -1) return Report(ocMissingField);
  version_enabled_ = false;
  const std::string item = champs_.Item(champs_.ItemIndex());
  const std::string label = carte_.Item(carte_.ItemIndex());
  // The pick lists guarantee at most eleven pairs; the guard keeps the table's size
  // even if a front end misbehaves.
  if (static_cast<int>(paires_.size()) < kMaxPaires) paires_.push_back({label, ColumnOfItem(item)});
  champs_.Delete(champs_.ItemIndex());
  carte_.Delete(carte_.ItemIndex());
  memo2_.InsertRow(item, label, true);
  if (champs_.Count() == 0 || carte_.Count() == 0) add_enabled_ = false;
  Notify(chState);
  return Report(ocDone);
}

TOutcome TConversion::Button4Click() {
  const int row = memo2_.Row();
  const std::string key = memo2_.Keys(row);
  const std::string value = memo2_.Values(key);
  if (!memo2_.DeleteRow(row)) return Report(ocNothingToRemove);
  const TPaire removed{value, ColumnOfItem(key)};
  for (auto it = paires_.begin(); it != paires_.end(); ++it) {
    if (*it == removed) {
      paires_.erase(it);
      break;
    }
  }
  champs_.Add(key);
  carte_.Add(value);
  Notify(chState);
  return Report(ocDone);
}

namespace {

// The pairs of the export, each label with its rule and its grid column.
struct TExportPairs {
  std::vector<TResolvedPair> pairs;
  int postcode_column = -1, city_column = -1;
  bool has_postcode = false, has_city = false;
};

// Spreadsheets often carry formatted but empty rows after the data; a row with nothing
// in any paired column would only give an empty card.
bool IsBlankRow(const grid::TSheetGrid& grid, const TExportPairs& e, int row) {
  for (const auto& p : e.pairs)
    if (!Trim(grid.Cells(p.column, row)).empty()) return false;
  return true;
}

// The entry at index of one of a contact's lists, added when the list is not that
// long yet: the lists of a contact refilled for the next row keep their entries.
template <typename Collection>
auto& EntryAt(Collection& list, int index) {
  return index < list.Count() ? list[index] : list.Add();
}

// Fills a new contact, or refills the contact of the row before: every pair sets the
// same properties and list entries on every row, so nothing of the row before stays.
void FillContact(const grid::TSheetGrid& grid, const TExportPairs& e, int row, vcard::TvCardVersion version,
                 vcard::TvContact& contact) {
  contact.vCardVersion = version;
  int phones = 0, emails = 0, addresses = 0;
  for (const auto& p : e.pairs) {
    const std::string_view cell = grid.Cells(p.column, row);
    switch (p.rule) {
      case TRule::LastName: contact.LastName = cell; break;
      case TRule::FirstName: contact.FirstName = cell; break;
      case TRule::NamePrefix: contact.NamePrefix = cell; break;
      case TRule::Company: contact.Company = cell; break;
      case TRule::JobTitle: contact.JobTitle = cell; break;
      case TRule::CellPhone:
      case TRule::OtherPhone: {
        vcard::TvPhone& phone = EntryAt(contact.PhoneNumbers, phones++);
        phone.PhoneType = {p.rule == TRule::CellPhone ? vcard::ptCell : vcard::ptVoice};
        phone.PhoneNumber = cell;
        break;
      }
      case TRule::Email: {
        vcard::TvEmail& email = EntryAt(contact.Emails, emails++);
        email.EmailType = vcard::ftHome;
        email.EmailAddress = cell;
        break;
      }
      case TRule::Address: {
        vcard::TvAddress& address = EntryAt(contact.Addresses, addresses++);
        address.AddressType = vcard::ftHome;
        address.Street = cell;
        if (e.has_postcode) address.PostCode = grid.Cells(e.postcode_column, row);
        if (e.has_city) address.City = grid.Cells(e.city_column, row);
        break;
      }
      case TRule::None: break;
    }
  }
}

}  // namespace

TOutcome TConversion::Button3Click() {
  if (grid_.RowCount() == 1) return Report(ocEmptyGrid);
  vcard_.vContacts.Clear();
  exported_count_ = 0;

  TExportPairs e;
  for (const auto& p : paires_) {
    e.pairs.push_back({RuleOf(p.Libelle), ColumnNumber(p.Colonne)});
    if (p.Libelle == "Code Postal") e.has_postcode = true, e.postcode_column = e.pairs.back().column;
    if (p.Libelle == "Ville") e.has_city = true, e.city_column = e.pairs.back().column;
  }
  const vcard::TvCardVersion version = version_index_ == 0 ? vcard::vv21 : version_index_ == 2 ? vcard::vv40 : vcard::vv30;

  const int rows = grid_.RowCount() - 2;
  // Walks the data rows from r on: selects each, skips the blank ones, and answers the
  // next row to make a contact of, or 0 past the last.
  auto nextRow = [&](int r) {
    for (; r < grid_.RowCount(); ++r) {
      if (progress_ && (r - 2) % 1024 == 0) progress_(r - 2, rows);
      grid_.SelectRows(r, 1);
      const int row = grid_.SelectedRow(0);
      if (!IsBlankRow(grid_, e, row)) return row;
    }
    return 0;
  };
  auto finishRows = [&] {
    if (progress_) progress_(rows, rows);
    if (grid_.RowCount() > 2) Notify(chSelection);
  };

  if (!keep_contacts_) {
    // Without a list to keep, each card goes to the file as soon as its row is read;
    // what would refuse the export is settled before the file is touched.
    if (memo2_.Keys(0).empty() || target_path_.empty()) {
      for (int r = nextRow(2); r > 0; r = nextRow(r + 1)) {}
      finishRows();
      return Report(memo2_.Keys(0).empty() ? ocNoPair : ocNoTarget);
    }
    champs_.SetItemIndex(-1);
    carte_.SetItemIndex(-1);
    int r = 2;
    try {
      exported_count_ = vcard_.SaveToFile(target_path_, [&](vcard::TvContact& contact) {
        r = nextRow(r);
        if (r == 0) return false;
        FillContact(grid_, e, r++, version, contact);
        return true;
      });
    } catch (const vcard::EInOutError&) {
      finishRows();
      return Report(ocWriteError);
    }
    finishRows();
    return Saved();
  }

  for (int r = nextRow(2); r > 0; r = nextRow(r + 1))
    FillContact(grid_, e, r, version, vcard_.vContacts.Add());
  exported_count_ = vcard_.vContacts.Count();
  finishRows();
  if (memo2_.Keys(0).empty()) return Report(ocNoPair);

  if (target_path_.empty()) return Report(ocNoTarget);
  champs_.SetItemIndex(-1);
  carte_.SetItemIndex(-1);
  // Only a failure to create or write the file is the user's "write error"; anything
  // else is a fault of ours and must not be passed off as one.
  try {
    vcard_.SaveToFile(target_path_);
  } catch (const vcard::EInOutError&) {
    return Report(ocWriteError);
  }
  return Saved();
}

TOutcome TConversion::Saved() {
  Report(ocSaved);
  memo2_.Clear();
  paires_.clear();
  RemplirChamps();
  RemplirCarte();
  version_enabled_ = true;
  add_enabled_ = true;
  Notify(chState);
  return ocSaved;
}

}  // namespace app
