/*
 * Sets up Qt's own file dialogs for opening an input file and saving the vCard, and shows the
 * conversion's information messages in a modal box. Each chooser builds its dialog on the stack,
 * configures it with the matching Configure function, and hands it to Run. Run returns the first
 * chosen path, or nothing.
 */
#include "app/gui/file_choosers.h"

#include <QApplication>
#include <QFileInfo>

namespace app::gui {
namespace {

std::optional<std::string> Run(QFileDialog& dialog) {
  // A rejected dialog and an accepted one with no selection both count as cancelled; the chosen
  // path comes back as UTF-8.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

}  // namespace

void ConfigureOpenDialog(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  // Every input the import recognises first, then each kind on its own.
  dialog.setNameFilters({QStringLiteral("Classeur ou fichier CSV (*.xls *.XLS *.xlsx *.XLSX *.csv *.CSV *.tsv *.TSV "
                                        "*.txt *.TXT)"),
                         QStringLiteral("Fichier Excel XLS (*.xls *.XLS)"),
                         QStringLiteral("Classeur Excel XLSX (*.xlsx *.XLSX)"),
                         QStringLiteral("Fichier CSV (*.csv *.CSV)"),
                         QStringLiteral("Fichier texte tabulé (*.tsv *.TSV *.txt *.TXT)")});
  // A name typed without an extension gets .xls appended.
  dialog.setDefaultSuffix(QStringLiteral("xls"));
}

void ConfigureSaveDialog(QFileDialog& dialog, const std::string& suggested) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // Passing false clears the option, so the dialog asks before replacing an existing file.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters({QStringLiteral("Fichier Vcard (*.vcf *.VCF)")});
  dialog.setDefaultSuffix(QStringLiteral("vcf"));
  // An empty suggestion leaves the dialog's default folder; otherwise it opens in the suggestion's
  // folder with its file name already filled in.
  if (!suggested.empty()) {
    const QFileInfo info(QString::fromStdString(suggested));
    dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
  }
}

std::optional<std::string> TDialogFileChooser::ChooseWorkbook(QWidget* parent) {
  QFileDialog dialog(parent, QStringLiteral("Ouvrir"));
  ConfigureOpenDialog(dialog);
  return Run(dialog);
}

std::optional<std::string> TDialogFileChooser::ChooseTarget(QWidget* parent, const std::string& suggested) {
  QFileDialog dialog(parent, QStringLiteral("Enregistrer sous"));
  ConfigureSaveDialog(dialog, suggested);
  return Run(dialog);
}

void TQtMessageBox::ShowMessage(const std::string& text) {
  // The parent is held through a QPointer, so if that widget has been destroyed the box opens with
  // no parent.
  QMessageBox::information(parent_, QApplication::applicationDisplayName(), QString::fromStdString(text));
}

}  // namespace app::gui
