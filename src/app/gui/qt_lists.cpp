/*
 * Each view mirrors one list in one widget: the list calls the view's methods after each change,
 * and the widget's signal hands the user's choice back to the list. Every mirroring call sets
 * mirroring_ through TFlag, so the signals the widget emits meanwhile are ignored. Without it,
 * combo_.clear() would emit index -1 and send SetItemIndex(-1) back into the list. The constructor
 * connects first and then attaches, which fills the widget; the destructor disconnects and
 * detaches.
 */
#include "app/gui/qt_lists.h"

namespace app::gui {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Sets a flag for the duration of a scope.
class TFlag {
 public:
  // Restores the earlier value rather than false, so a nested mirroring call keeps the flag set
  // until the outermost one ends.
  explicit TFlag(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~TFlag() { flag_ = old_; }
  TFlag(const TFlag&) = delete;
  TFlag& operator=(const TFlag&) = delete;

 private:
  bool& flag_;
  bool old_;
};

}  // namespace

TComboPickListView::TComboPickListView(QComboBox& combo, TPickList& list) : combo_(combo), list_(list) {
  combo_.setEditable(false);
  // The connection's context is the combo, so Qt also drops it if the combo is destroyed first.
  user_choice_ = QObject::connect(&combo_, &QComboBox::currentIndexChanged, &combo_, [this](int index) {
    if (!mirroring_) list_.SetItemIndex(index);
  });
  list_.SetView(this);
}

TComboPickListView::~TComboPickListView() {
  QObject::disconnect(user_choice_);
  list_.SetView(nullptr);
}

void TComboPickListView::ItemsCleared() {
  TFlag f(mirroring_);
  combo_.clear();
}

void TComboPickListView::ItemInserted(int index, const std::string& item) {
  TFlag f(mirroring_);
  combo_.insertItem(index, Q(item));
}

void TComboPickListView::ItemDeleted(int index) {
  TFlag f(mirroring_);
  combo_.removeItem(index);
}

void TComboPickListView::SelectionChanged(int index) {
  TFlag f(mirroring_);
  combo_.setCurrentIndex(index);
}

TTablePairListView::TTablePairListView(QTableWidget& table, TPairList& list) : table_(table), list_(list) {
  table_.setColumnCount(2);
  // A row of -1, sent when the current cell is cleared, is ignored.
  user_choice_ = QObject::connect(&table_, &QTableWidget::currentCellChanged, &table_, [this](int row, int, int, int) {
    if (!mirroring_ && row >= 0) list_.SetRow(row);
  });
  list_.SetView(this);
}

TTablePairListView::~TTablePairListView() {
  QObject::disconnect(user_choice_);
  list_.SetView(nullptr);
}

void TTablePairListView::RowsCleared() {
  TFlag f(mirroring_);
  table_.setRowCount(0);
}

void TTablePairListView::RowInserted(int row, const std::string& key, const std::string& value) {
  TFlag f(mirroring_);
  table_.insertRow(row);
  for (int column = 0; column < 2; ++column) {
    auto* item = new QTableWidgetItem(Q(column == 0 ? key : value));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    table_.setItem(row, column, item);  // the table owns its items
  }
}

void TTablePairListView::RowDeleted(int row) {
  TFlag f(mirroring_);
  table_.removeRow(row);
}

void TTablePairListView::CurrentRowChanged(int row) {
  TFlag f(mirroring_);
  // A row outside the table clears the current cell and the selection: an empty TPairList keeps
  // row 0 and sends it here with 0 rows.
  if (row >= 0 && row < table_.rowCount()) {
    table_.setCurrentCell(row, 0);
    table_.selectRow(row);
  } else {
    table_.setCurrentCell(-1, -1);
    table_.clearSelection();
  }
}

}  // namespace app::gui
