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
  form.VTItems[2]->click();
  // A few pairs, made as a user makes them: pick a column and a label, click "Ajouter".
  const char* pairs[][2] = {{"Nom", "Nom"}, {"Prénom", "Prénom"}, {"Portable", "N° de Téléphone"}, {"Courriel", "Email"}};
  for (const auto& [header, label] : pairs) {
    for (int i = 0; i < form.Champs->count(); ++i)
      if (form.Champs->itemText(i).endsWith(" - " + QString::fromUtf8(header))) form.Champs->setCurrentIndex(i);
    form.Carte->setCurrentIndex(form.Carte->findText(QString::fromUtf8(label)));
    if (form.Champs->currentIndex() >= 0) form.Button2Click();
  }
  form.Champs->setCurrentIndex(0);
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
