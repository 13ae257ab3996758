// External references: the SUPBOOK table and the EXTERNSHEET entries formulas point
// into, and the texts of the sheets and names they stand for.
#pragma once

#include <string>
#include <vector>

#include "xls/book/globals_records.h"
#include "xls/records/record_list.h"

namespace xls {

class TWorkbookGlobals;

struct TExternRef {
  std::uint16_t SupBookRecord = 0;
  std::uint16_t FirstSheet = 0;
  std::uint16_t LastSheet = 0;
};

using TExternRefList = std::vector<TExternRef>;

class TReferences {
 public:
  TSupBookRecordList FSupBooks;
  TExternRefList FExternRefs;
  int LocalSupBook = -1;

  void Clear();
  void AddSupBook(std::unique_ptr<TSupBookRecord> aRecord);
  // Appends the entries of an EXTERNSHEET record, which may run on into CONTINUEs.
  void AddExternSheet(const TExternSheetRecord& aRecord);

  int GetSheet(int SheetRef) const;
  std::u16string GetSheetName(int SheetRef, const TWorkbookGlobals& Globals) const;
  std::u16string GetName(int SheetRef, int NameIndex, const TWorkbookGlobals& Globals) const;

 private:
  const TExternRef& Ref(int SheetRef) const;
  std::u16string SupBookSheetName(const TSupBookRecord& aSupBook, int aSheet, const TWorkbookGlobals& Globals) const;
};

// "The index "%d" of the property "%s" is not in the range %d-%d"
[[noreturn]] void FailIndex(std::int64_t aIndex, const char* aProperty, std::int64_t aLow, std::int64_t aHigh);

}  // namespace xls
