// The worksheet's cell store: ROW records and cell records indexed by row, the cells
// of a row searched by column; column settings and merged ranges.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "xls/records/base_record.h"
#include "xls/records/cell_value.h"
#include "xls/records/record_list.h"
#include "xls/sheet/strings.h"

namespace xls {

class TWorkbookGlobals;

inline constexpr std::uint16_t kIdRow = 0x0208;
inline constexpr int kMaxRow = 65535;
inline constexpr int kMaxCol = 255;

// The cells of one row, in file order until the first lookup sorts them by column.
class TCellRecordList : public TBaseRowColRecordList {
 public:
  TCellRecord* operator[](std::size_t i) const { return static_cast<TCellRecord*>(FList.at(i).get()); }
  TCellRecord* Items(std::size_t i) const { return operator[](i); }
};

// ROW records by row number; a position holds the record of that row or nothing.
class TRowRecordList {
 public:
  std::size_t Count() const { return FList.size(); }
  bool HasRow(int aRow) const;
  // The ROW record of aRow; fails with "Missing ROW Record for row %d" when it has none.
  TRowRecord* operator[](int aRow) const;
  // Stores the record at its row; a row that already has a record keeps the first.
  void AddRecord(std::unique_ptr<TRowRecord> aRecord);
  // A standard row record: height 255, option byte 13 set to 1, XF 15, rest 0.
  void AddStandardRow(int aRow);
  void Clear() { FList.clear(); }

  // Fields of a ROW record.
  // Bit 15 of the height word is a flag, not part of the height.
  static std::uint16_t Height(const TRowRecord& r) { return r.GetU16(6) & 0x7FFF; }
  static std::uint8_t Options(const TRowRecord& r) { return r.GetU8(12); }
  static bool Hidden(const TRowRecord& r) { return Options(r) & 0x20; }
  static bool HasOwnFormat(const TRowRecord& r) { return Options(r) & 0x80; }
  static int Format(const TRowRecord& r) { return HasOwnFormat(r) ? (r.GetU16(14) & 0x0FFF) : 15; }

 private:
  std::vector<std::unique_ptr<TRowRecord>> FList;
};

struct TColInfo {
  std::uint16_t Column = 0, Width = 0, XF = 0, Options = 0;
};

class TColInfoRecord;

// One TColInfo per column, sorted by column on the first lookup.
class TColInfoList {
 public:
  bool Sorted = false;
  std::size_t Count() const { return FList.size(); }
  const TColInfo& operator[](std::size_t i) const { return *FList.at(i); }
  void Add(std::unique_ptr<TColInfo> aItem);
  // Expands a COLINFO record into one entry per column it covers (columns past the
  // last sheet column are not stored).
  void AddRecord(const TColInfoRecord& aRecord);
  void Sort();
  bool Find(int aColumn, std::size_t& Index);
  // The entry of aColumn, or nullptr.
  const TColInfo* Get(int aColumn);
  void Clear() { FList.clear(); }

 private:
  std::vector<std::unique_ptr<TColInfo>> FList;
};

// An entry of a sheet's range list: merged ranges or a conditional format.
class TRangeEntry {
 public:
  virtual ~TRangeEntry() = default;
};

// The ranges of one MERGEDCELLS record, in file order.
class TMergedCells : public TRangeEntry {
 public:
  std::vector<TXlsCellRange> Ranges;
};

class TRangeList {
 public:
  std::size_t Count() const { return FList.size(); }
  TRangeEntry* operator[](std::size_t i) const { return FList.at(i).get(); }
  void Add(std::unique_ptr<TRangeEntry> aEntry) { FList.push_back(std::move(aEntry)); }
  void Clear() { FList.clear(); }
  auto begin() const { return FList.begin(); }
  auto end() const { return FList.end(); }

 private:
  std::vector<std::unique_ptr<TRangeEntry>> FList;
};

// Cell record lists by row; every position below Count holds a list.
class TCellList {
 public:
  const TWorkbookGlobals* FGlobals = nullptr;  // not owned
  TRowRecordList* FRowRecordList = nullptr;    // not owned
  TColInfoList* FColInfoList = nullptr;        // not owned

  std::size_t Count() const { return FList.size(); }
  TCellRecordList& operator[](std::size_t aRow) const { return *FList.at(aRow); }
  // Appends the record to the list of its row, growing the list as needed.
  void AddRecord(std::unique_ptr<TCellRecord> aRecord);
  void Clear() { FList.clear(); }

  // The value of the cell at (Row, Col), 0-based; RTFRuns, when given, receives the
  // rich-text runs of a text cell. Fails with "Invalid Row (%d)" or
  // "Invalid Column (%d)" outside the sheet.
  void GetValueX2(int Row, int Col, TRTFRunList* RTFRuns, TXlsCellValue& V) const;
  void GetValue(int Row, int Col, TXlsCellValue& V) const { GetValueX2(Row, Col, nullptr, V); }
  // The cell record at (Row, Col), or nullptr.
  TCellRecord* Find(int Row, int Col) const;

 private:
  std::vector<std::unique_ptr<TCellRecordList>> FList;
};

class TCells {
 public:
  TCells();
  TRowRecordList FRowList;
  TCellList FCellList;

  void Clear();
  void AddCell(std::unique_ptr<TCellRecord> aRecord) { FCellList.AddRecord(std::move(aRecord)); }
  void AddRow(std::unique_ptr<TRowRecord> aRecord) { FRowList.AddRecord(std::move(aRecord)); }
  // Gives rows that hold cells a standard ROW record when the row list is shorter
  // than the cell list.
  void FixRows();
};

}  // namespace xls
