// The record layer: one object per BIFF8 record, holding its body exactly as read
// plus the CONTINUE records that carry the rest of it. Fields are decoded on demand.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/byte_stream.h"
#include "xls/records/cell_value.h"
#include "xls/records/record_bytes.h"

namespace xls {

inline constexpr std::uint16_t kIdContinue = 0x003C;
inline constexpr std::uint16_t kIdEof = 0x000A;
inline constexpr std::uint16_t kIdBof = 0x0809;
inline constexpr std::uint16_t kIdFilePass = 0x002F;

// Records that only ever come right after a particular record: the text result of a
// formula (STRING), the array or data table of a formula (ARRAY, TABLE) and the screen
// tip of a hyperlink (HLINKTOOLTIP).
inline constexpr std::uint16_t kIdString = 0x0207;
inline constexpr std::uint16_t kIdArray = 0x0221;
inline constexpr std::uint16_t kIdTable = 0x0236;
inline constexpr std::uint16_t kIdScreenTip = 0x0800;
bool IsCompanionId(std::uint16_t aId);

// What a record does with a companion record that comes right after it: refuses it as
// damage, lets it follow as a record of its own, or takes it over.
enum class TCompanion { Refuse, Follows, Attach };

struct TRecordHeader {
  std::uint16_t Id = 0;
  std::uint16_t Size = 0;
};

class TContinueRecord;
class TBaseRecordList;
class TBaseRecord;

// Builds the record object for an id and its body. The layer that knows every record
// class supplies it; an id it does not know gets a plain TBaseRecord.
using TRecordMaker = std::unique_ptr<TBaseRecord> (*)(std::uint16_t aId, std::vector<std::uint8_t> aData);

class TBaseRecord {
 public:
  TBaseRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);
  virtual ~TBaseRecord();
  TBaseRecord(const TBaseRecord&) = delete;
  TBaseRecord& operator=(const TBaseRecord&) = delete;

  std::uint16_t Id;
  std::vector<std::uint8_t> Data;  // the body as read; empty for a 0-byte record
  std::unique_ptr<TContinueRecord> Continue;

  std::uint16_t DataSize() const { return static_cast<std::uint16_t>(Data.size()); }
  // Fails with "Record with ID 0x%x is invalid" when the body is shorter than aMinimum,
  // the fixed part every record class checks once when it is built.
  void RequireSize(std::size_t aMinimum) const;

  // A deep copy of the same class with a copy of the continuation chain. The default
  // rebuilds the record through aMaker from its id, which picks the same class for
  // every record that maker made.
  virtual std::unique_ptr<TBaseRecord> DoCopyTo(TRecordMaker aMaker) const;
  virtual void SaveToStream(TStream& Workbook) const;
  virtual std::int64_t TotalSize() const;
  virtual std::int64_t TotalSizeNoHeaders() const;

  void AddContinue(std::unique_ptr<TContinueRecord> aContinue);
  static std::unique_ptr<TBaseRecord> CopyTo(const TBaseRecord* aRecord, TRecordMaker aMaker);

  // The companion rule: how this record takes the companion record aNextId (one of the
  // IsCompanionId ids) that comes right after it. Refused by default.
  virtual TCompanion AcceptCompanion(std::uint16_t aNextId) const;
  // Receives the companion record loaded after it when AcceptCompanion said Attach.
  virtual void AttachCompanion(std::unique_ptr<TBaseRecord> aCompanion);
  void SaveDataToStream(TStream& Workbook, const std::vector<std::uint8_t>& aData) const;

  // Checked field access at byte offsets of the body.
  std::uint8_t GetU8(std::size_t pos) const { return xls::GetU8(Data.data(), Data.size(), pos); }
  std::uint16_t GetU16(std::size_t pos) const { return xls::GetU16(Data.data(), Data.size(), pos); }
  std::uint32_t GetU32(std::size_t pos) const { return xls::GetU32(Data.data(), Data.size(), pos); }
  double GetF64(std::size_t pos) const { return TByteCursor(Data.data(), Data.size(), pos).F64(); }
  void SetU8(std::size_t pos, std::uint8_t v) { xls::SetU8(Data.data(), Data.size(), pos, v); }
  void SetU16(std::size_t pos, std::uint16_t v) { xls::SetU16(Data.data(), Data.size(), pos, v); }
  void SetU32(std::size_t pos, std::uint32_t v) { xls::SetU32(Data.data(), Data.size(), pos, v); }
  TByteCursor Cursor(std::size_t pos = 0) const { return TByteCursor(Data.data(), Data.size(), pos); }

 protected:
  // Copies the continuation chain of this record onto aCopy.
  void CopyContinuesTo(TBaseRecord& aCopy) const;
};

class TContinueRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
};

// Read and then dropped by the sections; never written back.
class TIgnoreRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  void SaveToStream(TStream&) const override {}
  std::int64_t TotalSize() const override { return 0; }
};

// Stands for a whole record list at its position in another list, so that the list is
// written there; the list counts its own size.
class TSubListRecord : public TBaseRecord {
 public:
  static std::unique_ptr<TSubListRecord> CreateAndAssign(const TBaseRecordList* aSubList);
  const TBaseRecordList* FSubList = nullptr;  // not owned

  std::unique_ptr<TBaseRecord> DoCopyTo(TRecordMaker aMaker) const override;
  void SaveToStream(TStream& Workbook) const override;
  std::int64_t TotalSize() const override { return 0; }

 private:
  TSubListRecord() : TBaseRecord(0, {}) {}
};

class TSheetInfo;

// A record whose body opens with its row and column.
class TBaseRowColRecord : public TBaseRecord {
 public:
  TBaseRowColRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);

  std::uint16_t GetRow() const { return GetU16(0); }
  std::uint16_t GetColumn() const { return GetU16(2); }
  void SetRow(std::uint16_t v) { SetU16(0, v); }
  void SetColumn(std::uint16_t v) { SetU16(2, v); }

  virtual void ArrangeInsertRowsAndCols(int aRowPos, int aRowCount, int aColPos, int aColCount,
                                        const TSheetInfo* SheetInfo);
  virtual void ArrangeCopyRowsAndCols(int RowOffset, int ColOffset);
  virtual std::int64_t FixTotalSize(bool NeedsRecalc);
};

class TCellRecord : public TBaseRowColRecord {
 public:
  using TBaseRowColRecord::TBaseRowColRecord;
  // A zeroed body of aDataSize bytes with row, column and XF filled in.
  static std::vector<std::uint8_t> CreateFromData(std::uint16_t aDataSize, std::uint16_t aRow,
                                                  std::uint16_t aCol, std::uint16_t aXF);

  std::uint16_t GetXF() const { return GetU16(4); }
  void SetXF(std::uint16_t v) { SetU16(4, v); }

  virtual TCellVariant GetValue() const { return {}; }
  virtual void SetValue(const TCellVariant&) {}
  virtual bool CanJoinNext(const TCellRecord* NextRecord, int MaxCol) const;
  virtual void SaveFirstMul(TStream& Workbook, std::uint16_t JoinedRecordSize) const;
  virtual void SaveMidMul(TStream& Workbook) const;
  virtual void SaveLastMul(TStream& Workbook) const;
  virtual std::int64_t TotalSizeFirst() const { return TotalSize(); }
  virtual std::int64_t TotalSizeMid() const { return 0; }
  virtual std::int64_t TotalSizeLast() const { return 0; }
};

class TRowRecord : public TBaseRowColRecord {
 public:
  TRowRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);
};

// Copies Count bytes from Record at Pos into Dest (or skips them when Dest is null),
// going on into the continuation chain; Record and Pos end after the last byte read.
void ReadContinuedMem(const TBaseRecord*& Record, std::int64_t& Pos, std::size_t Count,
                      std::uint8_t* Dest);

// Reads the characters of a string that may be split over CONTINUE records; every
// continuation that splits a string opens with the option byte of the rest of it.
// The text collects in ShortText while it is 8-bit and in WideText once WideState
// bit 0 is set.
void ReadContinuedStr(const TBaseRecord*& Record, std::int64_t& Pos, std::string& ShortText,
                      std::uint16_t CharCount, std::uint16_t& CharsRead, std::uint8_t& OptionByte,
                      std::uint8_t& WideState, std::u16string& WideText);

}  // namespace xls
