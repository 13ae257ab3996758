// The program's one window: the grid showing the opened sheet and the five numbered
// steps. It owns the grid, the conversion's lists and the conversion itself, shows
// their state and turns the user's clicks into the conversion's operations.
#pragma once

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "app/conversion.h"
#include "app/gui/file_choosers.h"
#include "app/gui/grid_model.h"
#include "app/gui/qt_lists.h"
#include "grid/sheet_grid.h"

namespace app::gui {

inline constexpr const char* kCaption = "Conversion XLS en VCard - By Tobrel - V 1.05";

// The grid view's sizes, in pixels, where the sheet gives none: the columns and rows
// of the empty grid, and the fixed column before the sheet's first column.
inline constexpr int kEmptyColWidth = 30;
inline constexpr int kEmptyRowHeight = 22;
inline constexpr int kFixedColWidth = 10;
// How long an import or export runs before it shows its progress, in milliseconds.
inline constexpr int kProgressDelayMs = 500;

class TForm1 final : public QWidget {
 public:
  // The message box and the file choosers default to the real dialogs.
  explicit TForm1(IMessageBox* messages = nullptr, IFileChooser* files = nullptr, QWidget* parent = nullptr);
  ~TForm1() override;

  // Opens a file into the grid and starts over; a failure is shown and changes nothing.
  void OpenWorkbook(const std::string& path);

  // "1 - ...": choose a workbook and open it.
  void Button1Click();
  // "Ajouter", "5 - Exporter", "Retirer".
  void Button2Click();
  void Button3Click();
  void Button4Click();
  // The browse button of the target file.
  void ChooseTarget();

  TConversion& Conversion() { return *conversion_; }

  // Which importer reads a file: by default the one its content calls for
  // (ImporterFor). The importer must outlive the import.
  using TImporterChoice = std::function<const IGridImporter&(const std::string& path)>;
  void SetImporterChoice(TImporterChoice choose) { choose_importer_ = std::move(choose); }

  // The controls, named as the window's form names them.
  QTableView* SheetGrid;
  QPushButton* Button1;
  QLineEdit* Edit1;
  QFrame* Shape1;
  QLabel* Label6;
  QGroupBox* VT;
  QRadioButton* VTItems[3];
  QFrame* Shape2;
  QLabel* Label7;
  QLabel* Label2;
  QComboBox* Champs;
  QPushButton* Button2;
  QLabel* Label3;
  QComboBox* Carte;
  QPushButton* Button4;
  QFrame* Shape3;
  QLabel* Label4;
  QLineEdit* Sauver;
  QToolButton* SauverBrowse;
  QPushButton* Button3;
  QFrame* Bevel1;
  QTableWidget* Memo2;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildControls();
  void BuildLayout();
  void SetTabOrder();
  void Connect();
  // Runs a user action; whatever it throws is shown as a message and goes no further.
  void Guarded(const std::function<void()>& action);
  // Runs a user action that may take long (an import, an export) guarded, with a
  // progress dialog for the conversion's progress.
  void WithProgress(const char* label, const std::function<void()>& action);
  void Changed(unsigned changes);
  // Shows the grid's new sheet: its cells, row heights, column widths and merges.
  void ShowSheet();

  std::unique_ptr<IMessageBox> own_messages_;
  std::unique_ptr<IFileChooser> own_files_;
  IMessageBox* messages_;
  IFileChooser* files_;

  grid::TSheetGrid grid_;
  TPickList champs_list_, carte_list_;
  TPairList memo2_list_;
  std::unique_ptr<TConversion> conversion_;
  TImporterChoice choose_importer_;
  TSheetGridModel* grid_model_ = nullptr;
  QButtonGroup* version_buttons_ = nullptr;
  std::unique_ptr<TComboPickListView> champs_view_, carte_view_;
  std::unique_ptr<TTablePairListView> memo2_view_;
};

// The local file a drop carries, if it carries exactly one.
std::optional<std::string> DroppedFile(const class QMimeData* mime);

}  // namespace app::gui
