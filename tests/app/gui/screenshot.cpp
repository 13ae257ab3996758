// Draws the window with a workbook open and a few pairs made, into a PNG:
//   gui_screenshot WORKBOOK OUT.png
// Run offscreen (QT_QPA_PLATFORM=offscreen); scripts/screenshot.sh does it.
#include <QApplication>
#include <QPixmap>
#include <cstdio>

#include "app/gui/main_window.h"
#include "app/gui/style.h"
#include "app/memory_controls.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: gui_screenshot WORKBOOK OUT.png\n");
    return 2;
  }
  QApplication::setApplicationDisplayName(QString::fromUtf8(app::gui::kCaption));
  app::gui::ApplyStyle(app);
  app::TMemoryMessageBox messages;
  app::gui::TForm1 form(&messages);
  form.show();
  form.OpenWorkbook(argv[1]);
  app::TConversion& c = form.Conversion();
  c.SetVersionIndex(2);
  for (const char* label : {"Nom", "Prénom", "N° de Téléphone"}) {
    const int column = label[0] == 'N' && label[1] == 'o' ? 1 : label[0] == 'P' ? 2 : 6;
    for (int i = 0; i < form.Champs->count(); ++i)
      if (form.Champs->itemText(i).startsWith(QString::number(column) + " - ")) form.Champs->setCurrentIndex(i);
    form.Carte->setCurrentIndex(form.Carte->findText(QString::fromUtf8(label)));
    form.Button2Click();
  }
  form.Champs->setCurrentIndex(form.Champs->findText(QStringLiteral("4 - Société")));
  c.SetTargetPath("/home/utilisateur/Documents/contacts.vcf");
  if (!messages.messages.empty()) {
    std::fprintf(stderr, "%s\n", messages.Last().c_str());
    return 1;
  }
  QApplication::processEvents();
  if (!form.grab().save(QString::fromLocal8Bit(argv[2]))) return 1;
  std::printf("%dx%d written to %s\n", form.width(), form.height(), argv[2]);
  return 0;
}
