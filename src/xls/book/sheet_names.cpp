/*
 * Keeps sheet names in a vector sorted by length and then by code units, searches it by binary
 * search, and makes names unique or valid. TBoundSheetList adds each BOUNDSHEET's name to this set
 * before storing the record. A repeated name therefore fails before its record is kept.
 */
#include "xls/book/sheet_names.h"

namespace xls {

namespace {
bool Less(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}
}  // namespace

// A nonzero n is appended in decimal; for example, {"Sheet", 2} gives "Sheet2". Add always stores
// n as 0, so keys equal the plain names.
std::u16string TSheetNameList::Key(const TWideContainer& c) {
  if (c.n == 0) return c.S;
  const std::string digits = std::to_string(c.n);
  return c.S + std::u16string(digits.begin(), digits.end());
}

bool TSheetNameList::Find(std::u16string_view aKey, std::size_t& Index) const {
  std::size_t lo = 0, hi = FList.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (Less(Key(FList[mid]), aKey))
      lo = mid + 1;
    else
      hi = mid;
  }
  Index = lo;
  // Index is the insertion point even on a miss, and Add inserts there so the order holds.
  return lo < FList.size() && Key(FList[lo]) == aKey;
}

bool TSheetNameList::Contains(std::u16string_view aName) const {
  std::size_t i;
  return Find(aName, i);
}

void TSheetNameList::Add(std::u16string_view aName) {
  std::size_t i;
  if (Find(aName, i)) Fail(kErrSheetNameExists, {ToUtf8(aName)});
  FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(i), TWideContainer{std::u16string(aName), 0});
}

void TSheetNameList::Delete(std::u16string_view aName) {
  std::size_t i;
  if (Find(aName, i)) FList.erase(FList.begin() + static_cast<std::ptrdiff_t>(i));
}

std::u16string TSheetNameList::AddUniqueName(std::u16string_view aName) const {
  std::size_t i;
  if (!Find(aName, i)) return std::u16string(aName);
  // At most Count() names can be taken, so this ends within Count() + 1 steps.
  for (int k = FList[i].n + 1;; ++k) {
    const std::string digits = std::to_string(k);
    std::u16string candidate = std::u16string(aName) + std::u16string(digits.begin(), digits.end());
    if (!Contains(candidate)) return candidate;
  }
}

std::u16string TSheetNameList::MakeValidSheetName(std::u16string_view aName) {
  // The name is cut to 31 code units first. Each replacement is one character for one character,
  // so the length stays within that limit.
  std::u16string out(aName.substr(0, 31));
  for (char16_t& c : out) {
    switch (c) {
      case u'/': case u'\\': case u'?': case u'[': case u']': case u'*': c = u'_'; break;
      case u':': c = u'.'; break;
      default: break;
    }
  }
  return out;
}

void TBoundSheetList::Clear() {
  FSheetNames.Clear();
  FBoundSheets.Clear();
}

void TBoundSheetList::Add(std::unique_ptr<TBoundSheetRecord> aRecord) {
  FSheetNames.Add(aRecord->GetSheetName());
  FBoundSheets.Add(std::move(aRecord));
}

}  // namespace xls
