// The display-free grid as a Qt table model: cells are read when a view asks for
// them, so only what is on screen is ever turned into Qt text.
#pragma once

#include <QAbstractTableModel>

#include "grid/sheet_grid.h"

namespace app::gui {

class TSheetGridModel final : public QAbstractTableModel {
 public:
  explicit TSheetGridModel(const grid::TSheetGrid& grid, QObject* parent = nullptr)
      : QAbstractTableModel(parent), grid_(grid) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // The grid now holds another sheet.
  void Reload();

 private:
  const grid::TSheetGrid& grid_;
};

}  // namespace app::gui
