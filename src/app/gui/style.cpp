/*
 * Sets Qt's Fusion style, a fixed light palette and a style sheet on the application. It runs in
 * main before the window is made. Every colour group gets the same colours except the disabled
 * one, which gets grey text and a paler highlight. The style sheet keys on the object names given
 * in main_window.cpp and on the stepTitle property.
 */
#include "app/gui/style.h"

#include <QPalette>
#include <QStyleFactory>

namespace app::gui {

void ApplyStyle(QApplication& app) {
  // If Fusion cannot be created, the platform's style stays in place.
  if (QStyle* fusion = QStyleFactory::create("Fusion")) app.setStyle(fusion);  // the application owns it

  // Every role is set, for every colour group: a role left out would come from the
  // desktop theme, which may be dark.
  const QColor window(0xEC, 0xE9, 0xE2), text(0x1A, 0x1A, 0x1A), disabled(0x80, 0x80, 0x80);
  QPalette p;
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    // The disabled group greys the three text roles and pales the highlight; all other roles match
    // the active group.
    const bool off = group == QPalette::Disabled;
    p.setColor(group, QPalette::Window, window);
    p.setColor(group, QPalette::WindowText, off ? disabled : text);
    p.setColor(group, QPalette::Base, Qt::white);
    p.setColor(group, QPalette::AlternateBase, kCream);
    p.setColor(group, QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    p.setColor(group, QPalette::ToolTipText, text);
    p.setColor(group, QPalette::PlaceholderText, disabled);
    p.setColor(group, QPalette::Text, off ? disabled : text);
    p.setColor(group, QPalette::Button, QColor(0xE3, 0xDF, 0xD6));
    p.setColor(group, QPalette::ButtonText, off ? disabled : text);
    p.setColor(group, QPalette::BrightText, Qt::white);
    p.setColor(group, QPalette::Light, Qt::white);
    p.setColor(group, QPalette::Midlight, QColor(0xF4, 0xF2, 0xEE));
    p.setColor(group, QPalette::Mid, QColor(0xB8, 0xB3, 0xA8));
    p.setColor(group, QPalette::Dark, QColor(0x9A, 0x95, 0x8A));
    p.setColor(group, QPalette::Shadow, QColor(0x50, 0x50, 0x50));
    p.setColor(group, QPalette::Highlight, off ? QColor(0xC8, 0xB8, 0xD0) : QColor(0x7A, 0x3E, 0x9D));
    p.setColor(group, QPalette::HighlightedText, Qt::white);
    p.setColor(group, QPalette::Link, kStepPurple);
    p.setColor(group, QPalette::LinkVisited, kStepPurple);
  }
  app.setPalette(p);

  // #800080, #FFFBE8 and #FFDAB9 are kStepPurple, kCream and kPeach written out; disabled
  // step-title buttons get a paler purple, and hovered sheet cells a darker cream.
  app.setStyleSheet(QStringLiteral(
      "*[stepTitle=\"true\"] { color: #800080; font-weight: bold; }"
      "QPushButton[stepTitle=\"true\"]:disabled { color: #a080a0; }"
      "QTableView#SheetGrid, QTableWidget#Memo2 { background-color: #FFFBE8; color: #1A1A1A;"
      " gridline-color: #D9D0B0; selection-background-color: #7A3E9D; selection-color: white; }"
      "QTableView#SheetGrid::item:hover { background-color: #F3E6C4; }"
      "QTableWidget#Memo2 QHeaderView::section { color: #1A1A1A; font-weight: bold; padding: 2px;"
      " border: 1px solid #D9B89A; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
      " stop:0 #FFF0E2, stop:1 #FFDAB9); }"));
}

}  // namespace app::gui
