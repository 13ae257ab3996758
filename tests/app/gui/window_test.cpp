// The window, offscreen: its start state, captions and tab order, the workflow through
// its buttons with the message box and the file choosers answered by the test, the
// list widgets against the core's list rules, its layout and its colours.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "../list_cases.h"
#include "app/gui/file_choosers.h"
#include "app/gui/main_window.h"
#include "app/gui/qt_lists.h"
#include "app/gui/style.h"
#include "app/memory_controls.h"

namespace {

using namespace app;
using namespace app::gui;
namespace fs = std::filesystem;

// 2024-03-05 14:07:09, so that a written card is the same on every run.
constexpr double kRev = 45356 + (14 * 3600 + 7 * 60 + 9) / 86400.0;

// Answers the window's file dialogs with preset paths. An empty optional acts as a cancelled
// dialog, and the path the window suggests for the target is recorded.
class TFakeFiles final : public IFileChooser {
 public:
  std::optional<std::string> ChooseWorkbook(QWidget*) override { return workbook; }
  std::optional<std::string> ChooseTarget(QWidget*, const std::string& s) override {
    suggested = s;
    return target;
  }
  std::optional<std::string> workbook, target;
  std::string suggested;
};

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

fs::path Dir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  // A '/' in parameterized names becomes '_', so each case gets one flat folder.
  auto d = fs::path(X2V_BINARY_DIR) / "gui-test" / name;
  // Removed and recreated, so no earlier output can be read as this test's result.
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// Both samples hold the same contacts (see WindowExport), so the same golden file serves both.
const std::string kSample = std::string(X2V_SOURCE_DIR) + "/samples/contacts.tsv";
const std::string kWorkbook = std::string(X2V_SOURCE_DIR) + "/samples/contacts.xls";

class Window : public ::testing::Test {
 protected:
  Window() {
    // Fixed before the window is shown and used, so each written card carries the same
    // time-dependent values on every run and can match the golden file byte for byte.
    form.Conversion().vCard1().Clock = [] { return kRev; };
    form.show();
  }
  // Clicking Button1 runs the window's own open path, which asks the fake chooser for the path set
  // here.
  void Open(const std::string& path) {
    files.workbook = path;
    QTest::mouseClick(form.Button1, Qt::LeftButton);
  }
  // The user picks a column and a label in the drop-down lists and clicks "Ajouter".
  void Pair(const QString& column, const QString& label) {
    // findText returns -1 for a text not in the list, and setting index -1 leaves no selection, so
    // an unknown name makes the click a refusal.
    form.Champs->setCurrentIndex(form.Champs->findText(column));
    form.Carte->setCurrentIndex(form.Carte->findText(label));
    QTest::mouseClick(form.Button2, Qt::LeftButton);
  }
  QStringList Items(QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  }

  TMemoryMessageBox box;
  TFakeFiles files;
  // Declared after the message box and chooser it points to, so both exist before the window is
  // built.
  TForm1 form{&box, &files};
};

TEST_F(Window, StartState) {
  EXPECT_EQ(form.windowTitle(), "Conversion XLS en VCard - By Tobrel - V 1.05");
  EXPECT_EQ(form.size(), QSize(774, 671));
  // Index 1 is V3.0, the default version.
  EXPECT_TRUE(form.VTItems[1]->isChecked());
  for (QWidget* w : form.findChildren<QWidget*>()) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_EQ(form.Champs->count() + form.Carte->count() + form.Memo2->rowCount(), 0);
  EXPECT_EQ(form.Champs->currentIndex(), -1);
  // A fresh grid model has one row and eight columns before any sheet is loaded.
  EXPECT_EQ(form.SheetGrid->model()->rowCount(), 1);
  EXPECT_EQ(form.SheetGrid->model()->columnCount(), 8);
  // Both path fields are read-only; only the dialogs and the window itself set them.
  EXPECT_TRUE(form.Edit1->isReadOnly());
  EXPECT_TRUE(form.Sauver->isReadOnly());
  QTest::mouseClick(form.Button3, Qt::LeftButton);
  EXPECT_EQ(box.messages, std::vector<std::string>{"La grille est vide : Rien à exporter !"});
}

TEST_F(Window, CaptionsHintsAndTabOrder) {
  struct Control {
    const char *name, *caption, *hint;
  };
  const Control controls[] = {
      {"SheetGrid", "", ""},
      {"Button1", "1 - Cliquer ici pour choisir le fichier XLS à convertir :", "Click to open XLS File"},
      {"Champs", "", "Fields in XLS File"},
      {"Carte", "", "Fields in VCard File"},
      {"Button2", "Ajouter", "Add an associate pair"},
      {"Button4", "Retirer", "Remove selected pair from grid"},
      {"Memo2", "", ""},
      {"Edit1", "", "Selected XLS File"},
      {"VT", "Version VCard", "Choose VCard version before adding any field"},
      {"Button3", "5 - Exporter", "Export to VCard File"},
      {"Sauver", "", "Path to the VCard File"},
      {"Label6", "2 - Choisir la version VCard :", ""},
      {"Label7", "3 - Associer les champs :", ""},
      {"Label2", "Champs du fichiers XLS :", ""},
      {"Label3", "Champs VCard :", ""},
      {"Label4", "4 - Choisr le nom du fichier VCard et son dossier de destination :", ""},
  };
  for (const auto& c : controls) {
    auto* w = form.findChild<QWidget*>(c.name);
    ASSERT_TRUE(w) << c.name;
    QString caption;
    // Each control's caption is read from the type it turns out to be; any other type compares as
    // an empty caption.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) caption = b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) caption = l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) caption = g->title();
    EXPECT_EQ(caption.toStdString(), c.caption) << c.name;
    EXPECT_EQ(w->toolTip().toStdString(), c.hint) << c.name;
  }
  QStringList radios;
  for (auto* r : form.VTItems) radios << r->text();
  EXPECT_EQ(radios, (QStringList{"V2.1", "V3.0", "V4.0"}));
  QStringList titles;
  for (int i = 0; i < 2; ++i) titles << form.Memo2->horizontalHeaderItem(i)->text();
  EXPECT_EQ(titles, (QStringList{"Champ XLS", "Champ VCard"}));

  // Walk the focus chain from the grid, naming each stop by its control (the radio
  // buttons and the browse button belong to VT and Sauver).
  std::vector<std::string> order;
  QWidget* w = form.SheetGrid;
  // The focus chain is circular, so the 200-step cap ends the walk even if fewer than 11 names are
  // found. Stops without tab focus, unnamed widgets and repeats of the previous name are skipped.
  for (int i = 0; i < 200 && order.size() < 11; ++i, w = w->nextInFocusChain()) {
    if (!(w->focusPolicy() & Qt::TabFocus)) continue;
    std::string name = w->objectName().toStdString();
    // The radio buttons, named with the VT prefix, and SauverBrowse count as stops of their own
    // group and field.
    if (name.rfind("VT", 0) == 0) name = "VT";
    if (name == "SauverBrowse") name = "Sauver";
    if (name.empty() || (!order.empty() && order.back() == name)) continue;
    order.push_back(name);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"SheetGrid", "Button1", "Champs", "Carte", "Button2", "Button4", "Memo2",
                                              "Edit1", "VT", "Button3", "Sauver"}));
}

TEST_F(Window, OpeningAFileFillsTheColumnListAndResetsTheVersion) {
  // V4.0 is chosen first, to show that opening a file puts the version back to V3.0.
  form.VTItems[2]->click();
  EXPECT_EQ(form.Conversion().VersionIndex(), 2);
  Open(kSample);
  EXPECT_TRUE(box.messages.empty()) << box.Last();
  EXPECT_EQ(form.Edit1->text().toStdString(), kSample);
  EXPECT_TRUE(form.VTItems[1]->isChecked());
  EXPECT_EQ(form.Conversion().VersionIndex(), 1);
  EXPECT_EQ(Items(form.Champs).size(), 11);
  EXPECT_EQ(Items(form.Champs).first(), "1 - Nom");
  EXPECT_EQ(Items(form.Champs).at(1), "10 - CP") << "sorted as text";
  EXPECT_EQ(form.Champs->currentIndex(), -1);
  EXPECT_EQ(Items(form.Carte).size(), 11);
  // Model row 2 is the first data row (row 1 holds the headers), and column 1 its first cell.
  EXPECT_EQ(form.SheetGrid->model()->data(form.SheetGrid->model()->index(2, 1)).toString(), "Durand");

  // Cancelling the dialog changes nothing.
  files.workbook.reset();
  QTest::mouseClick(form.Button1, Qt::LeftButton);
  EXPECT_EQ(form.Edit1->text().toStdString(), kSample);
}

TEST_F(Window, PairsLockTheVersionFillTheListAndComeBackOut) {
  Open(kSample);
  Pair("1 - Nom", "Nom");
  // The first pair disables the whole version group, so the version can no longer change.
  EXPECT_FALSE(form.VT->isEnabled());
  EXPECT_EQ(form.Memo2->rowCount(), 1);
  EXPECT_EQ(form.Memo2->item(0, 0)->text(), "1 - Nom");
  EXPECT_EQ(form.Memo2->item(0, 1)->text(), "Nom");
  EXPECT_EQ(form.Champs->currentIndex(), -1) << "a paired item leaves no selection behind";

  const char* columns[] = {"2 - Prénom", "3 - Civilité", "4 - Société", "5 - Fonction", "6 - Portable",
                           "7 - Fixe", "8 - Courriel", "9 - Adresse", "10 - CP", "11 - Ville"};
  const char* labels[] = {"Prénom", "Préfixe du nom", "Société", "Catégorie", "N° de Téléphone",
                          "Autre numéro", "Email", "Adresse", "Code Postal", "Ville"};
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(form.Button2->isEnabled()) << i;
    Pair(QString::fromUtf8(columns[i]), QString::fromUtf8(labels[i]));
  }
  EXPECT_TRUE(box.messages.empty()) << box.Last();
  EXPECT_EQ(form.Memo2->rowCount(), 11);
  EXPECT_FALSE(form.Button2->isEnabled());

  // The user picks the fourth pair and removes it.
  QTest::mouseClick(form.Memo2->viewport(), Qt::LeftButton, {},
                    form.Memo2->visualRect(form.Memo2->model()->index(3, 0)).center());
  QTest::mouseClick(form.Button4, Qt::LeftButton);
  EXPECT_EQ(form.Memo2->rowCount(), 10);
  // The removed pair's column and label are the only items back in the lists, yet "Ajouter" stays
  // disabled.
  EXPECT_EQ(Items(form.Champs), QStringList{"4 - Société"});
  EXPECT_EQ(Items(form.Carte), QStringList{"Société"});
  EXPECT_FALSE(form.Button2->isEnabled());
  EXPECT_FALSE(form.VT->isEnabled());

  // Without a click the current row is the first pair: "Retirer" removes it.
  for (int i = 0; i < 10; ++i) QTest::mouseClick(form.Button4, Qt::LeftButton);
  EXPECT_EQ(form.Memo2->rowCount(), 0);
  EXPECT_TRUE(box.messages.empty());
  QTest::mouseClick(form.Button4, Qt::LeftButton);
  EXPECT_EQ(box.Last(), "Rien à retirer !");
}

// The workbook and the text file hold the same contacts: both give the golden file.
class WindowExport : public Window, public ::testing::WithParamInterface<std::string> {};

TEST_P(WindowExport, WritesTheGoldenFileAndStartsOver) {
  const std::string sample = GetParam() == "xls" ? kWorkbook : kSample;
  Open(sample);
  ASSERT_TRUE(box.messages.empty()) << box.Last();
  EXPECT_EQ(form.Edit1->text().toStdString(), sample);
  Pair("1 - Nom", "Nom");
  Pair("2 - Prénom", "Prénom");
  Pair("6 - Portable", "N° de Téléphone");
  Pair("8 - Courriel", "Email");
  Pair("9 - Adresse", "Adresse");
  Pair("10 - CP", "Code Postal");
  Pair("11 - Ville", "Ville");
  const fs::path out = Dir() / "contacts.vcf";
  files.target = out.string();
  QTest::mouseClick(form.SauverBrowse, Qt::LeftButton);
  // The suggestion is the source file's folder and base name with a .vcf extension, as
  // DefaultTargetPath gives.
  EXPECT_EQ(files.suggested, (fs::path(sample).parent_path() / "contacts.vcf").string())
      << "the workbook's folder and name are offered";
  EXPECT_EQ(form.Sauver->text().toStdString(), out.string());
  QTest::mouseClick(form.Button3, Qt::LeftButton);
  ASSERT_EQ(box.messages, std::vector<std::string>{"Fichier enregistré."});

  const fs::path golden = fs::path(X2V_GOLDEN_DIR) / "window_sample.v30.vcf";
  // The golden file is rewritten only from the text sample's run, and only when X2V_UPDATE_GOLDEN
  // is set. Both runs then compare against it.
  if (std::getenv("X2V_UPDATE_GOLDEN") && GetParam() == "tsv")
    fs::copy_file(out, golden, fs::copy_options::overwrite_existing);
  EXPECT_EQ(ReadFile(out), ReadFile(golden));

  // A successful export starts over: no pairs, the full column list, and "Ajouter" and the version
  // enabled again.
  EXPECT_EQ(form.Memo2->rowCount(), 0);
  EXPECT_EQ(form.Champs->count(), 11);
  EXPECT_TRUE(form.Button2->isEnabled());
  EXPECT_TRUE(form.VT->isEnabled());
  EXPECT_EQ(form.SheetGrid->selectionModel()->selectedRows().value(0).row(), form.SheetGrid->model()->rowCount() - 1)
      << "the last data row";
}

// The parameter itself ("tsv" or "xls") names each case.
INSTANTIATE_TEST_SUITE_P(Samples, WindowExport, ::testing::Values("tsv", "xls"),
                         [](const auto& info) { return info.param; });

TEST_F(Window, AFailedImportShowsItsMessageAndKeepsEverything) {
  Open(kSample);
  Pair("1 - Nom", "Nom");
  const int rows = form.SheetGrid->model()->rowCount();
  const fs::path bad = Dir() / "broken.xls";
  // Eight fixed leading bytes followed by text that cannot be read as a workbook. The loop also
  // opens a path that does not exist.
  std::ofstream(bad, std::ios::binary) << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << "not a workbook";
  for (const std::string& path : {bad.string(), (Dir() / "missing.tsv").string()}) {
    box.messages.clear();
    Open(path);
    ASSERT_EQ(box.messages.size(), 1u) << path;
    EXPECT_FALSE(box.Last().empty());
    EXPECT_EQ(form.Edit1->text().toStdString(), kSample);
    EXPECT_EQ(form.Memo2->rowCount(), 1);
    // Ten items: the eleven columns less the one still paired.
    EXPECT_EQ(form.Champs->count(), 10);
    EXPECT_FALSE(form.VT->isEnabled());
    // The grid keeps the earlier sheet's row count and cells.
    EXPECT_EQ(form.SheetGrid->model()->rowCount(), rows);
    EXPECT_EQ(form.SheetGrid->model()->data(form.SheetGrid->model()->index(2, 1)).toString(), "Durand");
  }
}

TEST_F(Window, DroppingAFileOpensIt) {
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(kWorkbook))});
  // Entering with a local file URL is accepted, and the drop then opens the file just as Button1
  // does.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &drop);
  EXPECT_EQ(form.Edit1->text().toStdString(), kWorkbook);
  EXPECT_EQ(form.Champs->count(), 11);

  QMimeData text;
  text.setText("not a file");
  QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  // Marked refused beforehand, so only an accept by the window could make the check fail.
  refused.setAccepted(false);
  QApplication::sendEvent(&form, &refused);
  EXPECT_FALSE(refused.isAccepted());
}

// An importer that spends wait_ms on each of its 100 rows, telling its progress, and
// notes whether the window's progress dialog came on screen and with which text.
class TPacedImporter final : public IGridImporter {
 public:
  TPacedImporter(QWidget& form, int wait_ms) : form_(form), wait_ms_(wait_ms) {}
  void Import(const std::string&, grid::TSheetGrid& grid) const override { Fill(grid); }
  // Reports progress before each of its 100 rows and records whether the window's dialog named
  // "Progress" is visible with its text. The members are mutable because the method is const.
  void ImportWithProgress(const std::string&, grid::TSheetGrid& grid, const TProgress& progress) const override {
    for (int row = 0; row < 100; ++row) {
      if (progress) progress(row, 100);
      if (auto* dialog = form_.findChild<QProgressDialog*>(QStringLiteral("Progress")); dialog && dialog->isVisible()) {
        shown = true;
        label = dialog->labelText();
      }
      // qWait keeps processing events during the wait, which lets the window show and update its
      // dialog while the import runs.
      if (wait_ms_ > 0) QTest::qWait(wait_ms_);
    }
    if (progress) progress(100, 100);
    Fill(grid);
  }
  mutable bool shown = false;
  mutable QString label;

 private:
  static void Fill(grid::TSheetGrid& grid) {
    grid.SetColCount(2);
    grid.SetRowCount(3);
    grid.SetCells(1, 1, "Nom");
    grid.SetCells(1, 2, "Durand");
  }
  QWidget& form_;
  int wait_ms_;
};

TEST_F(Window, OnlyALongImportShowsItsProgress) {
  // With 0 ms the dialog must never appear; at 12 ms a row, 100 rows take 1.2 s, and the dialog
  // must come up.
  for (const int wait_ms : {0, 12}) {  // no time at all; 1.2 s in all
    TPacedImporter importer(form, wait_ms);
    // Whatever path the window opens, it gets this importer.
    form.SetImporterChoice([&importer](const std::string&) -> const IGridImporter& { return importer; });
    box.messages.clear();
    Open(kSample);
    EXPECT_EQ(importer.shown, wait_ms > 0) << wait_ms;
    if (importer.shown) {
      EXPECT_EQ(importer.label.toStdString(), "Ouverture du fichier…");
    }
    // The dialog goes with the job, and the job's result shows as any import's does.
    EXPECT_EQ(form.findChild<QProgressDialog*>(QStringLiteral("Progress")), nullptr);
    EXPECT_TRUE(box.messages.empty());
    EXPECT_EQ(form.SheetGrid->model()->data(form.SheetGrid->model()->index(2, 1)).toString(), "Durand");
  }
}

TEST(FileDialogs, SaveAsksBeforeReplacingAndFiltersIgnoreCase) {
  QFileDialog save;
  ConfigureSaveDialog(save, "/tmp/dossier/Contacts.vcf");
  EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
  EXPECT_FALSE(save.testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_TRUE(save.testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_EQ(save.defaultSuffix(), "vcf");
  EXPECT_EQ(save.nameFilters(), QStringList{"Fichier Vcard (*.vcf *.VCF)"});

  QFileDialog open;
  ConfigureOpenDialog(open);
  EXPECT_EQ(open.fileMode(), QFileDialog::ExistingFile);
  EXPECT_TRUE(open.testOption(QFileDialog::DontUseNativeDialog));
  // The first filter, the one in force, shows all three kinds of input.
  const QString all = open.nameFilters().first();
  // The trailing space keeps "*.xls " from matching inside "*.xlsx", and it also requires "*.csv "
  // not to end the list.
  for (const char* pattern : {"*.xls ", "*.xlsx ", "*.csv "}) EXPECT_TRUE(all.contains(pattern)) << pattern;
  EXPECT_TRUE(open.nameFilters().contains("Fichier Excel XLS (*.xls *.XLS)"));
}

// The widgets under the same cases as the core's lists: what the widget shows must be
// what the list holds, whatever the widget would do of its own accord.
class ComboMirrorsPickList : public ::testing::TestWithParam<list_cases::TCase> {};

TEST_P(ComboMirrorsPickList, ShowsTheListState) {
  QComboBox combo;
  TPickList list;
  TComboPickListView view(combo, list);
  // Applies the case's steps to the list. The callback sets the combo index as a user would, to
  // show that the list's state, not the widget's own, is what ends up shown.
  list_cases::Apply(list, GetParam(), [&](int i) { combo.setCurrentIndex(i); });
  QStringList expected;
  for (const auto& s : GetParam().items) expected << QString::fromStdString(s);
  QStringList shown;
  for (int i = 0; i < combo.count(); ++i) shown << combo.itemText(i);
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(combo.currentIndex(), GetParam().current);
  EXPECT_EQ(list.ItemIndex(), GetParam().current);
}

INSTANTIATE_TEST_SUITE_P(Cases, ComboMirrorsPickList, ::testing::ValuesIn(list_cases::kPickCases),
                         [](const auto& info) { return std::string(info.param.name); });

class TableMirrorsPairList : public ::testing::TestWithParam<list_cases::TCase> {};

TEST_P(TableMirrorsPairList, ShowsTheListState) {
  QTableWidget table;
  TPairList list;
  TTablePairListView view(table, list);
  list_cases::Apply(list, GetParam(), [&](int r) { table.setCurrentCell(r, 1); });
  ASSERT_EQ(table.rowCount(), static_cast<int>(GetParam().items.size()));
  for (int r = 0; r < table.rowCount(); ++r) {
    EXPECT_EQ(table.item(r, 0)->text().toStdString(), GetParam().items[r]);
    // The test expects column 1 to show each item prefixed with "=".
    EXPECT_EQ(table.item(r, 1)->text().toStdString(), "=" + GetParam().items[r]);
  }
  EXPECT_EQ(list.Row(), GetParam().current);
  // An empty table has no current row (-1), whatever the case's current value.
  EXPECT_EQ(table.currentRow(), table.rowCount() ? GetParam().current : -1);
}

INSTANTIATE_TEST_SUITE_P(Cases, TableMirrorsPairList, ::testing::ValuesIn(list_cases::kPairCases),
                         [](const auto& info) { return std::string(info.param.name); });

// At its start size nothing is cut: every caption gets the width it asks for.
TEST_F(Window, NothingIsClippedAtTheStartSize) {
  Open(kSample);
  QApplication::processEvents();
  ASSERT_EQ(form.size(), QSize(774, 671));
  for (QWidget* w : form.findChildren<QWidget*>()) {
    // Only visible, named labels, buttons and group boxes are checked. Each must get its hinted
    // width and minimum height and lie wholly inside the window.
    if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QGroupBox*>(w)) continue;
    if (!w->isVisible() || w->objectName().isEmpty()) continue;
    EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString();
    EXPECT_GE(w->height(), w->minimumSizeHint().height()) << w->objectName().toStdString();
    EXPECT_TRUE(form.rect().contains(QRect(w->mapTo(&form, QPoint(0, 0)), w->size()))) << w->objectName().toStdString();
  }
  EXPECT_GT(form.SheetGrid->height(), 250) << "the grid keeps most of the room";
}

double Luminance(const QColor& c) {
  // Each channel is linearised, then weighted. Pure white gives 1 and pure black 0.
  auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}
double Contrast(const QColor& a, const QColor& b) {
  double x = Luminance(a), y = Luminance(b);
  // Ratio of the lighter luminance plus 0.05 to the darker plus 0.05. White on black gives 1.05 /
  // 0.05 = 21; equal colours give 1.
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// A dark desktop theme must not leave dark text on a dark field anywhere.
TEST(Style, ReadableOnADarkDesktopTheme) {
  QPalette dark;
  for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
    dark.setColor(role, QColor(0x20, 0x20, 0x20));
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) dark.setColor(role, Qt::white);
  const QPalette before = QApplication::palette();
  // A dark theme is set for the whole application before ApplyStyle and the window, as a desktop
  // theme would be.
  QApplication::setPalette(dark);
  ApplyStyle(*qApp);
  TMemoryMessageBox box;
  TForm1 form(&box);
  form.show();
  QApplication::processEvents();
  const QPalette p = form.palette();
  EXPECT_GE(Contrast(p.color(QPalette::WindowText), p.color(QPalette::Window)), 7.0);
  EXPECT_GE(Contrast(p.color(QPalette::Text), p.color(QPalette::Base)), 7.0);
  EXPECT_GE(Contrast(p.color(QPalette::ButtonText), p.color(QPalette::Button)), 7.0);
  EXPECT_EQ(form.Label4->palette().color(QPalette::WindowText), kStepPurple);
  EXPECT_TRUE(form.Label4->font().bold());
  EXPECT_GE(Contrast(kStepPurple, p.color(QPalette::Window)), 4.5);
  EXPECT_EQ(form.SheetGrid->palette().color(QPalette::Base), kCream);
  EXPECT_GE(Contrast(form.SheetGrid->palette().color(QPalette::Text), kCream), 7.0);
  // Reached even when a check fails, since only EXPECTs precede it, so later tests get the
  // original palette back.
  QApplication::setPalette(before);
}

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication is built, since the platform is picked at construction; no display is
  // needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Styled once here, so every test's window has the application style.
  ApplyStyle(app);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
