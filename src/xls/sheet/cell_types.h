// The cell records that hold a value in their own bytes (BLANK, NUMBER, RK, BOOLERR),
// the MULRK and MULBLANK records that loading splits into single cells, and the
// column and merged-range records the worksheet expands.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "xls/records/base_record.h"
#include "xls/records/cell_value.h"

namespace xls {

inline constexpr std::uint16_t kIdBlank = 0x0201;
inline constexpr std::uint16_t kIdNumber = 0x0203;
inline constexpr std::uint16_t kIdRK = 0x027E;
inline constexpr std::uint16_t kIdBoolErr = 0x0205;
inline constexpr std::uint16_t kIdMulRK = 0x00BD;
inline constexpr std::uint16_t kIdMulBlank = 0x00BE;
inline constexpr std::uint16_t kIdColInfo = 0x007D;
inline constexpr std::uint16_t kIdMergedCells = 0x00E5;

class TBlankRecord : public TCellRecord {
 public:
  TBlankRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);
};

class TNumberRecord : public TCellRecord {
 public:
  TNumberRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);
  TCellVariant GetValue() const override { return GetF64(6); }
};

class TRKRecord : public TCellRecord {
 public:
  TRKRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);
  TCellVariant GetValue() const override { return DecodeRK(GetU32(6)); }
};

class TBoolErrRecord : public TCellRecord {
 public:
  TBoolErrRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);
  // A Boolean, or the text of the error code ("#NULL!" for an unknown code).
  TCellVariant GetValue() const override;
};

// MULRK and MULBLANK: a run of cells of one row from a first column on.
class TMultipleValueRecord : public TBaseRecord {
 public:
  TMultipleValueRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);
  std::uint16_t GetRow() const { return GetU16(0); }
  std::uint16_t GetFirstColumn() const { return GetU16(2); }
  // Whether entry i lies past the record's entries.
  virtual bool Eof(int i) const = 0;
  // A single cell record for entry i.
  virtual std::unique_ptr<TCellRecord> ExtractOneRecord(int i) const = 0;
};

class TMulRKRecord : public TMultipleValueRecord {
 public:
  using TMultipleValueRecord::TMultipleValueRecord;
  bool Eof(int i) const override { return 6 * std::int64_t(i) + 10 >= std::int64_t(Data.size()); }
  std::unique_ptr<TCellRecord> ExtractOneRecord(int i) const override;
};

class TMulBlankRecord : public TMultipleValueRecord {
 public:
  using TMultipleValueRecord::TMultipleValueRecord;
  bool Eof(int i) const override { return 2 * std::int64_t(i) + 6 >= std::int64_t(Data.size()); }
  std::unique_ptr<TCellRecord> ExtractOneRecord(int i) const override;
};

// COLINFO, read through its fields; loading turns it into one TColInfo per column.
struct TColInfoDat {
  std::uint16_t FirstColumn, LastColumn, Width, XF, Options, Reserved;
};

class TColInfoRecord : public TBaseRecord {
 public:
  TColInfoRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);
  TColInfoDat D() const;
};

// MERGEDCELLS: a count and that many ranges (first row, last row, first column,
// last column).
class TCellMergingRecord : public TBaseRecord {
 public:
  TCellMergingRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);
  // The ranges in file order; fails with "Error reading record" when the count
  // promises more ranges than the body holds.
  std::vector<TXlsCellRange> Ranges() const;
};

}  // namespace xls
