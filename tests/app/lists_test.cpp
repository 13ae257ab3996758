/*
 * Runs the shared list cases against TPickList and TPairList, each with a recording view attached,
 * and checks that the list's own state and the state the view rebuilt from its notifications both
 * equal the case's expected items and selection. Two further tests cover what DeleteRow returns,
 * duplicate keys in Values, and a view attached after the list already holds items.
 */
#include "app/lists.h"

#include <gtest/gtest.h>

#include "list_cases.h"

namespace {

using namespace app;
using list_cases::TCase;

// Records what a view is told and rebuilds the list from it, as a widget would.
class TRecordingView final : public IPickListView, public IPairListView {
 public:
  void ItemsCleared() override { items.clear(); }
  // The copy stays in the list's order only if each insert index is given in the post-insert
  // order, e.g. Add("b") then Add("a") must report index 0 for "a".
  void ItemInserted(int index, const std::string& item) override { items.insert(items.begin() + index, item); }
  void ItemDeleted(int index) override { items.erase(items.begin() + index); }
  void SelectionChanged(int index) override { current = index; }
  void RowsCleared() override { items.clear(); }
  // The value is dropped because pair cases list only keys; values are checked on the list itself
  // through Pairs.
  void RowInserted(int row, const std::string& key, const std::string&) override {
    items.insert(items.begin() + row, key);
  }
  void RowDeleted(int row) override { items.erase(items.begin() + row); }
  void CurrentRowChanged(int row) override { current = row; }

  std::vector<std::string> items;
  // Starts at -2, which no case expects, so a case expecting -1 or 0 (such as NewListHasRowZero)
  // passes only if the list actually told the view its selection.
  int current = -2;
};

class PickListRules : public ::testing::TestWithParam<TCase> {};

TEST_P(PickListRules, LeaveItemsAndSelection) {
  TPickList list;
  TRecordingView view;
  list.SetView(&view);
  // With no widget, a user pick goes straight to SetItemIndex, so kPick and kSet take the same
  // path here.
  list_cases::Apply(list, GetParam(), [&](int i) { list.SetItemIndex(i); });
  EXPECT_EQ(list.Items(), GetParam().items);
  EXPECT_EQ(list.ItemIndex(), GetParam().current);
  EXPECT_EQ(view.items, GetParam().items) << "the view is told every change";
  EXPECT_EQ(view.current, GetParam().current);
}

INSTANTIATE_TEST_SUITE_P(Cases, PickListRules, ::testing::ValuesIn(list_cases::kPickCases),
                         [](const auto& info) { return std::string(info.param.name); });

class PairListRules : public ::testing::TestWithParam<TCase> {};

TEST_P(PairListRules, LeaveRowsAndCurrentRow) {
  TPairList list;
  TRecordingView view;
  list.SetView(&view);
  list_cases::Apply(list, GetParam(), [&](int r) { list.SetRow(r); });
  // Pairs rebuilds each value as "=" plus the key, the same value Apply inserted.
  EXPECT_EQ(list.Rows(), list_cases::Pairs(GetParam()));
  EXPECT_EQ(list.Row(), GetParam().current);
  EXPECT_EQ(view.items, GetParam().items);
  EXPECT_EQ(view.current, GetParam().current);
}

INSTANTIATE_TEST_SUITE_P(Cases, PairListRules, ::testing::ValuesIn(list_cases::kPairCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two rows share a key; Values returns the first row's value, and an absent key or out-of-range
// index gives an empty string. DeleteRow(2) on two rows is false, DeleteRow(1) true.
TEST(PairList, DeleteAnswersWhetherARowWentAndValuesFindTheFirstKey) {
  TPairList list;
  EXPECT_FALSE(list.DeleteRow(0));
  list.InsertRow("1 - a", "Nom", true);
  list.InsertRow("1 - a", "Ville", true);
  EXPECT_EQ(list.Values("1 - a"), "Nom");
  EXPECT_EQ(list.Values("2 - b"), "");
  EXPECT_EQ(list.Keys(2), "");
  EXPECT_FALSE(list.DeleteRow(2));
  EXPECT_TRUE(list.DeleteRow(1));
}

TEST(PickList, AViewAttachedLateIsBroughtUpToDate) {
  TPickList list;
  list.Add("b");
  list.Add("a");
  list.SetItemIndex(1);
  TRecordingView view;
  // The stale item passes only if SetView clears the view before replaying the sorted items and
  // the selection.
  view.items = {"stale"};
  list.SetView(&view);
  EXPECT_EQ(view.items, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(view.current, 1);
}

}  // namespace
