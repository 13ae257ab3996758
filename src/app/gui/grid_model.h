// The display-free grid as a Qt table model: cells are read when a view asks for
// them, so only what is on screen is ever turned into Qt text, and a cell's picture is
// decoded the first time it is drawn.
#pragma once

#include <QAbstractTableModel>
#include <QImage>
#include <cstdint>
#include <unordered_map>

#include "grid/sheet_grid.h"

namespace app::gui {

class TSheetGridModel final : public QAbstractTableModel {
 public:
  explicit TSheetGridModel(const grid::TSheetGrid& grid, QObject* parent = nullptr)
      : QAbstractTableModel(parent), grid_(grid) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // The grid now holds another sheet; the pictures decoded so far are dropped.
  void Reload();

  const grid::TSheetGrid& Grid() const { return grid_; }
  // The cell's picture as an image, decoded on first use and kept until the next
  // Reload; null when the cell has no picture or its bytes are not an image Qt can
  // read (metafiles among them).
  const QImage* PictureImage(int col, int row) const;
  // How many pictures have been decoded (or tried) since the last Reload.
  int DecodedPictures() const { return static_cast<int>(images_.size()); }

 private:
  const grid::TSheetGrid& grid_;
  // Cell -> its decoded picture; a null image records bytes that could not be read.
  mutable std::unordered_map<std::uint64_t, QImage> images_;
};

}  // namespace app::gui
