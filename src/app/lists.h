// The working lists of the conversion: the two sorted pick lists (columns and labels)
// and the pair list. They hold the items, the selection and the current row, and
// every rule about them (sort order, what stays selected after an insert or a delete,
// which row is current). A window shows them through a view that only mirrors what
// it is told; the command line and the tests use them without any view.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace app {

// True when a sorts before b in a pick list: byte order with ASCII letters compared
// without case, which is how a sorted drop-down list orders the texts we put in it.
bool PickListLess(const std::string& a, const std::string& b);

// Told about every change of a pick list, in the order they happen.
class IPickListView {
 public:
  virtual ~IPickListView() = default;
  virtual void ItemsCleared() = 0;
  virtual void ItemInserted(int index, const std::string& item) = 0;
  virtual void ItemDeleted(int index) = 0;
  // Sent after every change, even when the selection stayed where it was, so a widget
  // that moved its own selection on an insert or delete is put back.
  virtual void SelectionChanged(int index) = 0;
};

// A drop-down list that keeps its items sorted.
class TPickList {
 public:
  void Clear();
  // Inserts the item at its sorted place (after equal items); a selected item stays
  // selected, and nothing becomes selected when nothing was.
  void Add(const std::string& item);
  // Deletes an item; when it was the selected one nothing is selected afterwards.
  void Delete(int index);
  int Count() const { return static_cast<int>(items_.size()); }
  // The item at index; empty outside the list.
  std::string Item(int index) const;
  // The selected item, -1 for none.
  int ItemIndex() const { return selected_; }
  // Selects an item; an index outside the list selects none.
  void SetItemIndex(int index);
  // Selects the item with exactly this text; false (nothing selected) if absent.
  bool Select(const std::string& text);
  const std::vector<std::string>& Items() const { return items_; }

  // The view that mirrors the list (none when null); it is brought up to date at once.
  void SetView(IPickListView* view);

 private:
  void Selected();

  std::vector<std::string> items_;
  int selected_ = -1;
  IPickListView* view_ = nullptr;
};

class IPairListView {
 public:
  virtual ~IPairListView() = default;
  virtual void RowsCleared() = 0;
  virtual void RowInserted(int row, const std::string& key, const std::string& value) = 0;
  virtual void RowDeleted(int row) = 0;
  // Sent after every change, as for the pick lists.
  virtual void CurrentRowChanged(int row) = 0;
};

// The two-column list of pairs shown to the user (key = column item, value = label).
// Rows are the pairs, counted from 0. There is always a current row: row 0 when the
// list is new or cleared, and after a delete the same position, moved up to the last
// pair when it fell off the end. The current row may be past the end only when the
// list is empty.
class TPairList {
 public:
  void Clear();
  // Appends the pair, or puts it first when append is false. The current row keeps
  // its number.
  void InsertRow(const std::string& key, const std::string& value, bool append);
  // Deletes a row; false when there is no such row (in particular when the list
  // holds no pair).
  bool DeleteRow(int row);
  // The key of a row; empty when there is no such row.
  std::string Keys(int row) const;
  // The value of the first row with that key; empty when there is none.
  std::string Values(const std::string& key) const;
  int Row() const { return row_; }
  // The user picks a row; a row outside the list is moved to the nearest pair.
  void SetRow(int row);
  int PairCount() const { return static_cast<int>(rows_.size()); }
  const std::vector<std::pair<std::string, std::string>>& Rows() const { return rows_; }

  void SetView(IPairListView* view);

 private:
  std::vector<std::pair<std::string, std::string>> rows_;
  int row_ = 0;
  IPairListView* view_ = nullptr;
};

}  // namespace app
