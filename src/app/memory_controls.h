// In-memory implementations of the conversion's controls, for the command line and
// for tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/controls.h"

namespace app {

class TMemoryPickList final : public IPickList {
 public:
  void Clear() override;
  void Add(const std::string& item) override;
  void Delete(int index) override;
  int Count() const override { return static_cast<int>(items_.size()); }
  std::string Item(int index) const override;
  int ItemIndex() const override { return selected_; }
  void SetItemIndex(int index) override;
  // Selects the item with exactly this text; false (nothing selected) if absent.
  bool Select(const std::string& text);
  const std::vector<std::string>& Items() const { return items_; }

 private:
  std::vector<std::string> items_;
  int selected_ = -1;
};

class TMemoryPairList final : public IPairList {
 public:
  void Clear() override;
  void InsertRow(const std::string& key, const std::string& value, bool append) override;
  bool DeleteRow(int row) override;
  std::string Keys(int row) const override;
  std::string Values(const std::string& key) const override;
  int Row() const override { return row_; }
  int PairCount() const override { return static_cast<int>(rows_.size()); }
  void SetRow(int row) { row_ = row; }
  const std::vector<std::pair<std::string, std::string>>& Rows() const { return rows_; }

 private:
  std::vector<std::pair<std::string, std::string>> rows_;
  int row_ = 0;
};

// Keeps every message shown, in order.
class TMemoryMessageBox final : public IMessageBox {
 public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  std::string Last() const { return messages.empty() ? std::string() : messages.back(); }
  std::vector<std::string> messages;
};

}  // namespace app
