// Qt widgets that show the conversion's lists. They hold no rule of their own: they
// repeat what the list tells them and hand the user's choice back to the list.
#pragma once

#include <QComboBox>
#include <QTableWidget>

#include "app/lists.h"

namespace app::gui {

// A non-editable drop-down list showing a TPickList.
class TComboPickListView final : public IPickListView {
 public:
  TComboPickListView(QComboBox& combo, TPickList& list);
  ~TComboPickListView() override;
  TComboPickListView(const TComboPickListView&) = delete;
  TComboPickListView& operator=(const TComboPickListView&) = delete;

  void ItemsCleared() override;
  void ItemInserted(int index, const std::string& item) override;
  void ItemDeleted(int index) override;
  void SelectionChanged(int index) override;

 private:
  QComboBox& combo_;
  TPickList& list_;
  QMetaObject::Connection user_choice_;
  // Set while the list changes the widget, so that the widget's own reactions (a
  // first item selecting itself, a neighbour taking over a deleted selection) are
  // not taken for the user's choice.
  bool mirroring_ = false;
};

// A two-column table showing a TPairList, one pair a row, the current row selected.
class TTablePairListView final : public IPairListView {
 public:
  TTablePairListView(QTableWidget& table, TPairList& list);
  ~TTablePairListView() override;
  TTablePairListView(const TTablePairListView&) = delete;
  TTablePairListView& operator=(const TTablePairListView&) = delete;

  void RowsCleared() override;
  void RowInserted(int row, const std::string& key, const std::string& value) override;
  void RowDeleted(int row) override;
  void CurrentRowChanged(int row) override;

 private:
  QTableWidget& table_;
  TPairList& list_;
  QMetaObject::Connection user_choice_;
  bool mirroring_ = false;
};

}  // namespace app::gui
