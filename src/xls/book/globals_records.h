// Records of the workbook globals: the sheet list, external references and names.
#pragma once

#include <string>

#include "xls/records/base_record.h"
#include "xls/records/record_list.h"

namespace xls {

enum class TXlsSheetVisible { sv_Visible, sv_Hidden, sv_VeryHidden };

// BOUNDSHEET: stream position of the sheet's BOF at 0, options at 4, name at 6.
class TBoundSheetRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  std::u16string GetSheetName() const;
  std::uint16_t GetOptionFlags() const { return GetU16(4); }
  TXlsSheetVisible GetSheetVisible() const;
};

// EXTERNNAME: length at 6, option byte at 7, characters from 8.
class TExternNameRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  std::u16string Name() const;
};

// SUPBOOK: this workbook, add-in functions, or another workbook with its sheet names.
class TSupBookRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  TTypedRecordList<TExternNameRecord> FExternNameList;

  std::uint16_t SheetCount() const { return GetU16(0); }
  bool IsLocal() const { return Data.size() == 4 && GetU16(2) == 0x0401; }
  bool IsAddIn() const { return Data.size() == 4 && GetU16(2) == 0x3A01; }
  // The stored book name, still encoded.
  std::u16string StoredBookName() const;
  // The book name decoded into a path; empty for a local or add-in SUPBOOK.
  std::u16string BookName() const;
  // Sheet name n stored in an external SUPBOOK; empty outside the sheet count.
  std::u16string SheetName(int n) const;
};

// EXTERNSHEET: count at 0, then (SUPBOOK index, first sheet, last sheet) entries.
class TExternSheetRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
};

class TReferences;

// NAME: a defined name and the formula it stands for.
class TNameRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  std::u16string Name() const;
  int RangeSheet() const { return static_cast<int>(GetU16(8)) - 1; }
  int RefersToSheet(const TReferences& References) const;
  int GetR1() const;
  int GetR2() const;
  int GetC1() const;
  int GetC2() const;

 private:
  // Offset of the formula tokens, and the first token when the formula is a 3-D
  // area or reference (0 otherwise).
  std::size_t FormulaStart() const;
  std::uint8_t RefToken() const;
  int Field(int areaPos, int refPos, bool lowByte) const;
};

using TBoundSheetRecordList = TTypedRecordList<TBoundSheetRecord>;
using TSupBookRecordList = TTypedRecordList<TSupBookRecord>;
using TNameRecordList = TTypedRecordList<TNameRecord>;

class TTemplateRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
};

class TObProjRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
};

}  // namespace xls
