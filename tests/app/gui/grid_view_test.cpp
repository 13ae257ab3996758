// The window's grid view over an imported sheet: row heights and column widths,
// merged cells as spans, pictures drawn at their cells (decoded only when shown), and
// a second sheet leaving nothing of the first behind.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QTest>
#include <functional>

#include "app/gui/main_window.h"
#include "app/memory_controls.h"

namespace {

using namespace app;
using namespace app::gui;

const std::string kSizedWorkbook = std::string(X2V_SOURCE_DIR) + "/tests/fixtures/access/contacts.xls";

// Fills the grid with whatever the test builds, as an import would.
class TBuiltImporter final : public IGridImporter {
 public:
  explicit TBuiltImporter(std::function<void(grid::TSheetGrid&)> build) : build_(std::move(build)) {}
  void Import(const std::string&, grid::TSheetGrid& g) const override { build_(g); }

 private:
  std::function<void(grid::TSheetGrid&)> build_;
};

std::vector<std::uint8_t> Png(QColor colour, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return {bytes.begin(), bytes.end()};
}

void Place(grid::TSheetGrid& g, int col, int row, std::vector<std::uint8_t> data, const char* type, int w, int h) {
  grid::TGridPicture& p = g.CreatePicture(col, row);
  p.Data = std::move(data);
  p.Type = type;
  p.Width = w;
  p.Height = h;
}

class GridView : public ::testing::Test {
 protected:
  GridView() { form.show(); }
  void Open(std::function<void(grid::TSheetGrid&)> build) {
    form.Conversion().OpenFile("built.xls", TBuiltImporter(std::move(build)));
  }
  // What the grid shows, as the screen would.
  QImage Shown() {
    QCoreApplication::processEvents();
    return form.SheetGrid->viewport()->grab().toImage();
  }
  const TSheetGridModel& Model() { return *static_cast<const TSheetGridModel*>(form.SheetGrid->model()); }
  QRect CellRect(int col, int row) { return form.SheetGrid->visualRect(form.SheetGrid->model()->index(row, col)); }

  TMemoryMessageBox box;
  TForm1 form{&box};
};

TEST_F(GridView, ShowsTheSheetsSizesAndMergesAsImported) {
  form.OpenWorkbook(kSizedWorkbook);
  ASSERT_TRUE(box.messages.empty()) << box.messages.front();
  const grid::TSheetGrid& g = form.Conversion().Grid();
  const QHeaderView* rows = form.SheetGrid->verticalHeader();
  const QHeaderView* cols = form.SheetGrid->horizontalHeader();
  EXPECT_EQ(rows->defaultSectionSize(), g.DefaultRowHeight());
  EXPECT_EQ(cols->defaultSectionSize(), g.DefaultColWidth());
  int taller = 0, wider = 0;
  for (int r = 1; r < g.RowCount(); ++r) {
    EXPECT_EQ(rows->sectionSize(r), g.RowHeights(r)) << "row " << r;
    taller += g.RowHeights(r) > g.DefaultRowHeight();
  }
  for (int c = 1; c < g.ColCount(); ++c) {
    EXPECT_EQ(cols->sectionSize(c), g.ColWidths(c)) << "column " << c;
    wider += g.ColWidths(c) > g.DefaultColWidth();
  }
  // The fixture has a high row and a wide column, and its title line is merged.
  EXPECT_GE(taller, 1);
  EXPECT_GE(wider, 1);
  EXPECT_EQ(cols->sectionSize(0), kFixedColWidth);
  ASSERT_FALSE(g.MergedCells().empty());
  for (const grid::TMergedCell& m : g.MergedCells()) {
    EXPECT_EQ(form.SheetGrid->columnSpan(m.Row, m.Col), m.SpanX);
    EXPECT_EQ(form.SheetGrid->rowSpan(m.Row, m.Col), m.SpanY);
  }
}

TEST_F(GridView, DrawsPicturesAtTheirCellsAndASecondSheetDropsThem) {
  Open([](grid::TSheetGrid& g) {
    g.SetColCount(6);
    g.SetRowCount(8);
    g.SetCells(1, 1, "Nom");
    g.SetDefaultColWidth(50);
    g.SetDefaultRowHeight(20);
    g.SetRowHeights(3, 45);
    g.SetColWidths(2, 70);
    g.MergeCells(2, 3, 2, 2);
    // A red picture over part of the merged block, a metafile beside it and bytes
    // that are no picture at all.
    Place(g, 2, 3, Png(Qt::red, 8, 8), "png", 90, 50);
    Place(g, 1, 5, {1, 2, 3, 4}, "wmf", 40, 40);
    Place(g, 4, 6, {0x89, 'P', 'N', 'G', 0, 0}, "png", 30, 15);
  });
  EXPECT_EQ(form.SheetGrid->verticalHeader()->sectionSize(3), 45);
  EXPECT_EQ(form.SheetGrid->verticalHeader()->sectionSize(4), 20);
  EXPECT_EQ(form.SheetGrid->horizontalHeader()->sectionSize(2), 70);
  EXPECT_EQ(form.SheetGrid->columnSpan(3, 2), 2);
  EXPECT_EQ(form.SheetGrid->rowSpan(3, 2), 2);
  EXPECT_EQ(Model().DecodedPictures(), 0);  // nothing is decoded before it is drawn

  const QImage shown = Shown();
  const QRect block = CellRect(2, 3);
  // Two columns by two rows, less the grid line.
  EXPECT_EQ(block.width(), 70 + 50 - 1);
  EXPECT_EQ(block.height(), 45 + 20 - 1);
  // The picture is stretched to its own size from the block's corner...
  EXPECT_EQ(shown.pixelColor(block.topLeft() + QPoint(5, 5)), QColor(Qt::red));
  EXPECT_EQ(shown.pixelColor(block.topLeft() + QPoint(85, 45)), QColor(Qt::red));
  // ...and goes no further.
  EXPECT_NE(shown.pixelColor(block.topLeft() + QPoint(100, 55)), QColor(Qt::red));
  ASSERT_NE(Model().PictureImage(2, 3), nullptr);
  EXPECT_EQ(Model().PictureImage(2, 3)->size(), QSize(8, 8));
  EXPECT_EQ(Model().PictureImage(1, 5), nullptr);
  EXPECT_EQ(Model().PictureImage(4, 6), nullptr);
  EXPECT_EQ(Model().DecodedPictures(), 3);
  EXPECT_TRUE(box.messages.empty());

  Open([](grid::TSheetGrid& g) {
    g.SetColCount(5);
    g.SetRowCount(6);
    g.SetCells(1, 1, "Prénom");
  });
  EXPECT_EQ(form.SheetGrid->columnSpan(3, 2), 1);
  EXPECT_EQ(form.SheetGrid->rowSpan(3, 2), 1);
  EXPECT_EQ(form.SheetGrid->verticalHeader()->sectionSize(3), form.SheetGrid->verticalHeader()->defaultSectionSize());
  EXPECT_EQ(Model().DecodedPictures(), 0);
  EXPECT_EQ(Model().PictureImage(2, 3), nullptr);
  EXPECT_NE(Shown().pixelColor(CellRect(2, 3).topLeft() + QPoint(5, 5)), QColor(Qt::red));
}

TEST_F(GridView, AWholeWorksheetIsReadOnlyWhereShown) {
  constexpr int kRows = 65536;
  Open([](grid::TSheetGrid& g) {
    g.SetColCount(256);
    g.SetRowCount(kRows + 1);
    g.SetCells(1, 1, "Nom");
    for (int r = 1; r <= kRows; ++r) g.SetRowHeights(r, r == 40000 ? 60 : g.DefaultRowHeight());
    Place(g, 3, 60000, Png(Qt::blue, 4, 4), "png", 20, 20);
  });
  const QHeaderView* rows = form.SheetGrid->verticalHeader();
  EXPECT_EQ(rows->count(), kRows + 1);
  EXPECT_EQ(rows->sectionSize(40000), 60);
  EXPECT_EQ(rows->sectionSize(39999), rows->defaultSectionSize());
  Shown();
  EXPECT_EQ(Model().DecodedPictures(), 0);  // the picture far down is not on screen
  form.SheetGrid->scrollTo(form.SheetGrid->model()->index(60000, 3));
  const QImage shown = Shown();
  EXPECT_EQ(Model().DecodedPictures(), 1);
  EXPECT_EQ(shown.pixelColor(CellRect(3, 60000).topLeft() + QPoint(10, 10)), QColor(Qt::blue));
}

}  // namespace
