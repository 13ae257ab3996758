// The rules of the pick lists and the pair list as cases: a few steps and the state
// they must leave. The core's lists run them alone; the window's widgets run the same
// cases and must show exactly that state.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/lists.h"

namespace list_cases {

// kPick is the user choosing an item (or row) in the widget; kSet is the program
// setting it, possibly out of range.
enum TKind { kAdd, kAddFirst, kDelete, kClear, kPick, kSet };

struct TStep {
  TKind kind;
  std::string text;  // kAdd/kAddFirst: the item (pair lists: the key; the value is "=" + key)
  int index = 0;     // kDelete, kPick, kSet
};

inline TStep Add(std::string text) { return {kAdd, std::move(text)}; }
inline TStep AddFirst(std::string text) { return {kAddFirst, std::move(text)}; }
inline TStep Del(int index) { return {kDelete, {}, index}; }
inline TStep Clr() { return {kClear, {}}; }
inline TStep Pick(int index) { return {kPick, {}, index}; }
inline TStep Set(int index) { return {kSet, {}, index}; }

struct TCase {
  const char* name;
  std::vector<TStep> steps;
  std::vector<std::string> items;  // pick list: its items; pair list: the keys
  int current;                     // pick list: the selected item; pair list: the current row
  friend void PrintTo(const TCase& c, std::ostream* os) { *os << c.name; }
};

inline const std::vector<TCase> kPickCases = {
    {"AddingToAnEmptyListSelectsNothing", {Add("b"), Add("a")}, {"a", "b"}, -1},
    {"SortsAsTextWithAsciiCaseIgnored",
     {Add("b"), Add("10 - x"), Add("A"), Add("2 - y"), Add("a"), Add("\xC3\x89tat"), Add("zz")},
     {"10 - x", "2 - y", "A", "a", "b", "zz", "\xC3\x89tat"},
     -1},
    {"SelectionFollowsItsItemOnInsert", {Add("a"), Add("c"), Pick(1), Add("b"), Add("0")}, {"0", "a", "b", "c"}, 3},
    {"DeletingTheSelectedItemSelectsNone", {Add("a"), Add("b"), Add("c"), Pick(1), Del(1)}, {"a", "c"}, -1},
    {"DeletingBeforeTheSelectionKeepsIt", {Add("a"), Add("b"), Add("c"), Pick(2), Del(0)}, {"b", "c"}, 1},
    {"DeletingAfterTheSelectionKeepsIt", {Add("a"), Add("b"), Add("c"), Pick(0), Del(2)}, {"a", "b"}, 0},
    {"DeletingTheLastItemSelectsNone", {Add("a"), Pick(0), Del(0)}, {}, -1},
    {"DeletingOutsideChangesNothing", {Add("a"), Pick(0), Del(3), Del(-1)}, {"a"}, 0},
    {"ClearingDropsTheSelection", {Add("a"), Pick(0), Clr(), Add("b")}, {"b"}, -1},
    {"SettingOutsideSelectsNone", {Add("a"), Add("b"), Pick(1), Set(5)}, {"a", "b"}, -1},
};

inline const std::vector<TCase> kPairCases = {
    {"NewListHasRowZero", {}, {}, 0},
    {"AppendingKeepsTheCurrentRow", {Add("k1"), Add("k2"), Pick(1), Add("k3")}, {"k1", "k2", "k3"}, 1},
    {"DeletingAboveKeepsThePosition", {Add("k1"), Add("k2"), Add("k3"), Add("k4"), Pick(1), Del(0)}, {"k2", "k3", "k4"}, 1},
    {"DeletingTheLastRowMovesUp", {Add("k1"), Add("k2"), Add("k3"), Pick(2), Del(2)}, {"k1", "k2"}, 1},
    {"DeletingTheOnlyPairLeavesRowZero", {Add("k1"), Del(0)}, {}, 0},
    {"DeletingFromAnEmptyListChangesNothing", {Del(0)}, {}, 0},
    {"ClearingGoesBackToRowZero", {Add("k1"), Add("k2"), Pick(1), Clr(), Add("k3")}, {"k3"}, 0},
    {"SettingBeyondTheEndTakesTheLastPair", {Add("k1"), Add("k2"), Set(9)}, {"k1", "k2"}, 1},
    {"InsertingFirst", {Add("k1"), AddFirst("k0")}, {"k0", "k1"}, 0},
};

// Runs the steps; pick is how the user chooses an item (through the widget, or
// straight on the list when there is none).
inline void Apply(app::TPickList& list, const TCase& c, const std::function<void(int)>& pick) {
  for (const TStep& s : c.steps) {
    switch (s.kind) {
      case kAdd:
      case kAddFirst: list.Add(s.text); break;
      case kDelete: list.Delete(s.index); break;
      case kClear: list.Clear(); break;
      case kPick: pick(s.index); break;
      case kSet: list.SetItemIndex(s.index); break;
    }
  }
}

// As above; returns what each delete answered, in order.
inline std::vector<bool> Apply(app::TPairList& list, const TCase& c, const std::function<void(int)>& pick) {
  std::vector<bool> deleted;
  for (const TStep& s : c.steps) {
    switch (s.kind) {
      case kAdd: list.InsertRow(s.text, "=" + s.text, true); break;
      case kAddFirst: list.InsertRow(s.text, "=" + s.text, false); break;
      case kDelete: deleted.push_back(list.DeleteRow(s.index)); break;
      case kClear: list.Clear(); break;
      case kPick: pick(s.index); break;
      case kSet: list.SetRow(s.index); break;
    }
  }
  return deleted;
}

// The keys a pair list must hold, with their values.
inline std::vector<std::pair<std::string, std::string>> Pairs(const TCase& c) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& k : c.items) out.emplace_back(k, "=" + k);
  return out;
}

}  // namespace list_cases
