/*
 * Presents the grid as a flat Qt table model whose row and column indexes are the grid's own, row
 * 0 and column 0 included. Cells are read as the view asks for them. Pictures are decoded on first
 * request and cached in images_ until Reload, which clears the cache inside a model reset.
 */
#include "app/gui/grid_model.h"

#include <climits>

namespace app::gui {

// A valid parent would be a cell, and a flat table has no children, so it gets no rows.
int TSheetGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_.RowCount(); }

int TSheetGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : grid_.ColCount();
}

QVariant TSheetGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
  const std::string_view text = grid_.Cells(index.column(), index.row());
  // An empty cell gives an empty variant, not an empty string.
  if (text.empty()) return {};
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void TSheetGridModel::Reload() {
  beginResetModel();
  images_.clear();
  endResetModel();
}

const QImage* TSheetGridModel::PictureImage(int col, int row) const {
  const grid::TGridPicture* picture = grid_.Picture(col, row);
  if (!picture) return nullptr;
  // Row in the high 32 bits, column in the low, e.g. row 3, column 5 gives 0x0000000300000005.
  const std::uint64_t key = std::uint64_t(std::uint32_t(row)) << 32 | std::uint32_t(col);
  auto it = images_.find(key);
  if (it == images_.end()) {
    QImage image;
    // Qt picks the reader from the bytes themselves; a metafile, or anything else it
    // has no reader for, leaves the image null.
    if (picture->Type != "wmf" && picture->Type != "emf" && !picture->Data.empty() &&
        picture->Data.size() < std::size_t(INT_MAX))
      image.loadFromData(picture->Data.data(), static_cast<int>(picture->Data.size()));
    // Failed decodes are cached too, so they are not retried on every repaint.
    it = images_.emplace(key, std::move(image)).first;
  }
  return it->second.isNull() ? nullptr : &it->second;
}

}  // namespace app::gui
