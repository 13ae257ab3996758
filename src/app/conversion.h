// The conversion logic behind the window's buttons: the column and label pick lists,
// the pair list, the field mapping table and the export of the grid's data rows as
// contacts into one vCard file. Display-free; the window and the command line drive
// it through the controls of controls.h.
#pragma once

#include <string>
#include <vector>

#include "app/controls.h"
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

// The user-facing messages.
inline constexpr const char* kMsgChampManquant = "Champ manquant !";
inline constexpr const char* kMsgRienARetirer = "Rien à retirer !";
inline constexpr const char* kMsgGrilleVide = "La grille est vide : Rien à exporter !";
inline constexpr const char* kMsgAucunChamp = "Aucun champ ajouté : Rien à exporter !";
inline constexpr const char* kMsgDossierInvalide = "Dossier d'enregistrement invalide.";
inline constexpr const char* kMsgErreurEcriture = "Erreur d'écriture du fichier.";
inline constexpr const char* kMsgEnregistre = "Fichier enregistré.";

// The grid column number a column-list item stands for: the text before its first
// hyphen at position 2 or later, blanks trimmed.
std::string ColumnOfItem(const std::string& item);

class TConversion {
 public:
  static constexpr int kMaxPaires = 11;

  TConversion(grid::TSheetGrid& sheet_grid, IPickList& champs, IPickList& carte, IPairList& memo2,
              IMessageBox& messages);

  // Rebuilds the column list from grid row 1.
  void RemplirChamps();
  // Rebuilds the label list with the eleven labels.
  void RemplirCarte();
  // After a workbook was loaded into the grid: fresh lists, no pair, version 3.0.
  void StartOver();
  // "Ajouter": pairs the selected column with the selected label.
  void Button2Click();
  // "Retirer": removes the pair on the current row of the pair list.
  void Button4Click();
  // "5 - Exporter": one contact per data row, saved to the target path.
  void Button3Click();

  // The version radio group: 0 = 2.1, 1 = 3.0, 2 = 4.0. It cannot be changed while
  // disabled (once a pair exists).
  int VersionIndex() const { return version_index_; }
  void SetVersionIndex(int index);
  bool VersionEnabled() const { return version_enabled_; }
  // Whether "Ajouter" can be pressed.
  bool AddEnabled() const { return add_enabled_; }

  // The target file chosen in the file-name edit.
  const std::string& TargetPath() const { return target_path_; }
  void SetTargetPath(std::string path) { target_path_ = std::move(path); }

  const std::vector<TPaire>& Paires() const { return paires_; }
  vcard::TvCard& vCard1() { return vcard_; }
  const vcard::TvCard& vCard1() const { return vcard_; }

 private:
  grid::TSheetGrid& grid_;
  IPickList& champs_;
  IPickList& carte_;
  IPairList& memo2_;
  IMessageBox& messages_;
  vcard::TvCard vcard_;
  std::vector<TPaire> paires_;
  std::string target_path_;
  int version_index_ = 1;
  bool version_enabled_ = true;
  bool add_enabled_ = true;
};

}  // namespace app
