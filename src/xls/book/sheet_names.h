// The sheet list of the globals: BOUNDSHEET records in workbook order and the set of
// their names.
#pragma once

#include <string>
#include <vector>

#include "xls/book/globals_records.h"
#include "xls/records/record_list.h"

namespace xls {

struct TWideContainer {
  std::u16string S;
  int n = 0;
};

// Names kept sorted: a shorter text first, texts of equal length by character codes
// (case counts).
class TSheetNameList {
 public:
  std::size_t Count() const { return FList.size(); }
  void Clear() { FList.clear(); }
  bool Contains(std::u16string_view aName) const;
  // Fails with "Sheet name already exists: %s" for a name already present.
  void Add(std::u16string_view aName);
  void Delete(std::u16string_view aName);
  std::u16string AddUniqueName(std::u16string_view aName) const;
  static std::u16string MakeValidSheetName(std::u16string_view aName);

 private:
  static std::u16string Key(const TWideContainer& c);
  bool Find(std::u16string_view aKey, std::size_t& Index) const;
  std::vector<TWideContainer> FList;
};

class TBoundSheetList {
 public:
  TSheetNameList FSheetNames;
  TBoundSheetRecordList FBoundSheets;

  void Clear();
  void Add(std::unique_ptr<TBoundSheetRecord> aRecord);
  std::size_t Count() const { return FBoundSheets.Count(); }
};

}  // namespace xls
