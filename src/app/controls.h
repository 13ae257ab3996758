// The controls the conversion logic works through: two sorted pick lists, the
// key/value pair list and the message box. The window implements them with its
// widgets; the command line and the tests with the in-memory versions of
// memory_controls.h.
#pragma once

#include <string>

namespace app {

// A drop-down list that keeps its items sorted as text.
class IPickList {
 public:
  virtual ~IPickList() = default;
  virtual void Clear() = 0;
  // Inserts the item at its sorted place; a selected item stays selected.
  virtual void Add(const std::string& item) = 0;
  // Deletes an item; when it was the selected one nothing is selected afterwards.
  virtual void Delete(int index) = 0;
  virtual int Count() const = 0;
  virtual std::string Item(int index) const = 0;
  // The selected item, -1 for none.
  virtual int ItemIndex() const = 0;
  virtual void SetItemIndex(int index) = 0;
};

// The two-column list of pairs shown to the user (key = column item, value = label).
// Rows are the pairs, counted from 0.
class IPairList {
 public:
  virtual ~IPairList() = default;
  virtual void Clear() = 0;
  virtual void InsertRow(const std::string& key, const std::string& value, bool append) = 0;
  // Deletes a row; false when the list holds no pair to delete.
  virtual bool DeleteRow(int row) = 0;
  // The key of a row; empty when there is no such row.
  virtual std::string Keys(int row) const = 0;
  // The value of the first row with that key; empty when there is none.
  virtual std::string Values(const std::string& key) const = 0;
  // The current row (the one the user picked).
  virtual int Row() const = 0;
  virtual int PairCount() const = 0;
};

class IMessageBox {
 public:
  virtual ~IMessageBox() = default;
  // Shows a modal information message and returns when the user has read it.
  virtual void ShowMessage(const std::string& text) = 0;
};

}  // namespace app
