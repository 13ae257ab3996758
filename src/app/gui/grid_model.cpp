#include "app/gui/grid_model.h"

namespace app::gui {

int TSheetGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_.RowCount(); }

int TSheetGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : grid_.ColCount();
}

QVariant TSheetGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  const std::string& text = grid_.Cells(index.column(), index.row());
  if (text.empty()) return {};
  return QString::fromStdString(text);
}

void TSheetGridModel::Reload() {
  beginResetModel();
  endResetModel();
}

}  // namespace app::gui
