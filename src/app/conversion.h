// The conversion logic behind the window's buttons: the column and label pick lists,
// the pair list, the field mapping table and the export of the grid's data rows as
// contacts into one vCard file. Display-free; the window and the command line drive
// it, and a view learns of changes through the listeners and the list views.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/controls.h"
#include "app/grid_loader.h"
#include "app/lists.h"
#include "app/outcome.h"
#include "grid/sheet_grid.h"
#include "vcard/contact.h"

namespace app {

// One pair of the field mapping table: a target label and a grid column number in
// decimal.
struct TPaire {
  std::string Libelle;
  std::string Colonne;
  bool operator==(const TPaire&) const = default;
};

// The eleven target labels, in the order the label list is filled.
extern const char* const kLabels[11];

// The grid column number a column-list item stands for: the text before its first
// hyphen at position 2 or later, blanks trimmed.
std::string ColumnOfItem(const std::string& item);

// The target file offered for a workbook: same folder and name, extension .vcf.
std::string DefaultTargetPath(const std::string& workbook_path);

// What changed, for the listeners; the pick lists and the pair list tell their own
// views.
enum TChange : unsigned {
  chGrid = 1,       // the grid holds another sheet
  chSelection = 2,  // the grid's selected row moved
  chState = 4,      // version, "Ajouter", pairs, source or target path
};
using TChangeListener = std::function<void(unsigned changes)>;

class TConversion {
 public:
  static constexpr int kMaxPaires = 11;

  TConversion(grid::TSheetGrid& sheet_grid, TPickList& champs, TPickList& carte, TPairList& memo2,
              IMessageBox& messages);

  // Called after every operation with the TChange bits of what it changed.
  void AddListener(TChangeListener listener) { listeners_.push_back(std::move(listener)); }
  // Told the progress of the imports and exports that follow (rows done of all);
  // empty to stop.
  void SetProgress(TProgress progress) { progress_ = std::move(progress); }

  // Rebuilds the column list from grid row 1.
  void RemplirChamps();
  // Rebuilds the label list with the eleven labels.
  void RemplirCarte();
  // After a workbook was loaded into the grid: fresh lists, no pair, version 3.0.
  void StartOver();
  // Loads a file into the grid with the importer, remembers its path and starts over.
  // A failed import throws the importer's exception and changes nothing: the grid,
  // the lists, the pairs and the source path stay as they were.
  void OpenFile(const std::string& path, const IGridImporter& importer);
  // "Ajouter": pairs the selected column with the selected label.
  TOutcome Button2Click();
  // "Retirer": removes the pair on the current row of the pair list.
  TOutcome Button4Click();
  // "5 - Exporter": one contact per data row, saved to the target path.
  TOutcome Button3Click();
  // The window keeps the contacts of an export in vCard1. A one-shot export (the
  // command line) need not: then each card is written as soon as its row is read and
  // vCard1 stays empty, so a large sheet never has all its contacts in memory at once.
  void SetKeepContacts(bool keep) { keep_contacts_ = keep; }
  // The number of contacts the last export made.
  int ExportedCount() const { return exported_count_; }

  // The version radio group: 0 = 2.1, 1 = 3.0, 2 = 4.0. It cannot be changed while
  // disabled (once a pair exists).
  int VersionIndex() const { return version_index_; }
  void SetVersionIndex(int index);
  bool VersionEnabled() const { return version_enabled_; }
  // Whether "Ajouter" can be pressed.
  bool AddEnabled() const { return add_enabled_; }

  // The file last opened successfully; empty before the first.
  const std::string& SourcePath() const { return source_path_; }
  // The target file chosen in the file-name edit.
  const std::string& TargetPath() const { return target_path_; }
  void SetTargetPath(std::string path);

  const std::vector<TPaire>& Paires() const { return paires_; }
  const grid::TSheetGrid& Grid() const { return grid_; }
  vcard::TvCard& vCard1() { return vcard_; }
  const vcard::TvCard& vCard1() const { return vcard_; }

 private:
  // Shows the outcome's message, if it has one, and returns the outcome.
  TOutcome Report(TOutcome outcome);
  // Reports a saved export and makes the window ready for the next one.
  TOutcome Saved();
  void Notify(unsigned changes);

  grid::TSheetGrid& grid_;
  TPickList& champs_;
  TPickList& carte_;
  TPairList& memo2_;
  IMessageBox& messages_;
  vcard::TvCard vcard_;
  std::vector<TPaire> paires_;
  std::string source_path_;
  std::string target_path_;
  int version_index_ = 1;
  bool keep_contacts_ = true;
  int exported_count_ = 0;
  bool version_enabled_ = true;
  bool add_enabled_ = true;
  std::vector<TChangeListener> listeners_;
  TProgress progress_;
};

}  // namespace app
