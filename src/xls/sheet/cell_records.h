// Formula cells and the records that travel with a formula.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "xls/records/base_record.h"

namespace xls {

inline constexpr std::uint16_t kIdFormula = 0x0006;

// A formula's text result may follow any record that holds formula tokens.
TCompanion StringMayFollow(std::uint16_t aNextId);

// ARRAY: the formula of an array of cells, kept with the FORMULA before it.
class TArrayRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  TCompanion AcceptCompanion(std::uint16_t aNextId) const override { return StringMayFollow(aNextId); }
};

// TABLE: a data table, kept with the FORMULA before it.
class TTableRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  TCompanion AcceptCompanion(std::uint16_t aNextId) const override { return StringMayFollow(aNextId); }
};

class TFormulaRecord : public TCellRecord {
 public:
  // Fails with "Record with ID 0x%x is invalid" below the 22 bytes that precede the
  // tokens. Decodes the cached result and sets the calculate-on-load flag.
  TFormulaRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);

  // The cached result: a number, a Boolean, an error text, or a string (empty until
  // the STRING record that follows the formula fills it in); empty for an
  // empty-string result or an unknown type or error code.
  TCellVariant FormulaValue;
  std::unique_ptr<TArrayRecord> FArrayRecord;  // owned, or none
  std::unique_ptr<TTableRecord> FTableRecord;  // owned, or none

  TArrayRecord* ArrayRecord() const { return FArrayRecord.get(); }
  TTableRecord* TableRecord() const { return FTableRecord.get(); }
  void SetArrayRecord(std::unique_ptr<TArrayRecord> aRecord) { FArrayRecord = std::move(aRecord); }
  void SetTableRecord(std::unique_ptr<TTableRecord> aRecord) { FTableRecord = std::move(aRecord); }
  // The STRING after a formula follows on its own; an ARRAY or TABLE is kept here.
  TCompanion AcceptCompanion(std::uint16_t aNextId) const override;
  void AttachCompanion(std::unique_ptr<TBaseRecord> aCompanion) override;

  std::uint16_t OptionFlags() const { return GetU16(14); }
  // The token array (offset 22, length at offset 20) and the bytes after it.
  std::vector<std::uint8_t> Tokens() const;
  std::vector<std::uint8_t> ExtraData() const;

  TCellVariant GetValue() const override { return FormulaValue; }
  std::unique_ptr<TBaseRecord> DoCopyTo(TRecordMaker aMaker) const override;
  void SaveToStream(TStream& Workbook) const override;
  std::int64_t TotalSize() const override;

  static TCellVariant DecodeCachedResult(const TBaseRecord& aRecord);
};

// SHRFMLA: a formula shared by a block of cells.
class TShrFmlaRecord : public TBaseRecord {
 public:
  // Fails with "Record with ID 0x%x is invalid" below the 10 bytes before the tokens.
  TShrFmlaRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);
  std::int32_t Key = 0;  // column * 65536 + row of the FORMULA read just before it
  TCompanion AcceptCompanion(std::uint16_t aNextId) const override { return StringMayFollow(aNextId); }
};

// The shared formulas of one sheet load, searched by Key.
class TShrFmlaRecordList {
 public:
  void Add(std::unique_ptr<TShrFmlaRecord> aRecord);
  const TShrFmlaRecord* Find(std::int32_t aKey);
  std::size_t Count() const { return FList.size(); }

 private:
  bool Sorted = true;
  std::vector<std::unique_ptr<TShrFmlaRecord>> FList;
};

// STRING: the text result of the formula before it; the formula writes it back.
class TStringRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  std::u16string Value() const;
  void SaveToStream(TStream&) const override {}
  std::int64_t TotalSize() const override { return 0; }
};

}  // namespace xls
