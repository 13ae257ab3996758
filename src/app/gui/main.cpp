// xls2vcard-gui: the window. An optional argument names a workbook to open at start.
#include <QApplication>
#include <QScreen>
#include <QStyle>

#include "app/gui/main_window.h"
#include "app/gui/style.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("xls2vcard"));
  QApplication::setApplicationDisplayName(QString::fromUtf8(app::gui::kCaption));
  QApplication::setDesktopFileName(QStringLiteral("xls2vcard-gui"));
  app::gui::ApplyStyle(app);

  app::gui::TForm1 form;
  if (const QScreen* screen = form.screen())
    form.move(screen->availableGeometry().center() - form.rect().center());
  form.show();
  const QStringList args = QApplication::arguments();
  if (args.size() > 1) form.OpenWorkbook(args.at(1).toStdString());
  return app.exec();
}
