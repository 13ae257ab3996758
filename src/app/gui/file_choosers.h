// Choosing the workbook and the target file. The window asks through this interface so
// tests can answer without a dialog; the real choosers use Qt's own dialogs (the
// platform's keep a history of recent files and do not work offscreen).
#pragma once

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <optional>
#include <string>

#include "app/controls.h"

namespace app::gui {

class IFileChooser {
 public:
  virtual ~IFileChooser() = default;
  // The workbook to open; nothing when the user cancelled.
  virtual std::optional<std::string> ChooseWorkbook(QWidget* parent) = 0;
  // The file to write, starting from the suggested one; nothing when cancelled.
  virtual std::optional<std::string> ChooseTarget(QWidget* parent, const std::string& suggested) = 0;
};

// The open dialog: existing files only, workbooks first, extensions in either case.
void ConfigureOpenDialog(QFileDialog& dialog);
// The save dialog: asks before replacing a file, adds .vcf to a bare name.
void ConfigureSaveDialog(QFileDialog& dialog, const std::string& suggested);

class TDialogFileChooser final : public IFileChooser {
 public:
  std::optional<std::string> ChooseWorkbook(QWidget* parent) override;
  std::optional<std::string> ChooseTarget(QWidget* parent, const std::string& suggested) override;
};

// A modal information box with an OK button.
class TQtMessageBox final : public IMessageBox {
 public:
  explicit TQtMessageBox(QWidget* parent) : parent_(parent) {}
  void ShowMessage(const std::string& text) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace app::gui
