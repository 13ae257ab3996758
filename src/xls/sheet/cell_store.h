// The worksheet's cell store: ROW records and cell records indexed by row, the cells
// of a row searched by column; column settings and merged ranges.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "xls/records/base_record.h"
#include "xls/records/cell_value.h"
#include "xls/records/record_list.h"
#include "xls/render/format_value.h"
#include "xls/sheet/strings.h"

namespace xls {

class TWorkbookGlobals;

inline constexpr std::uint16_t kIdRow = 0x0208;
inline constexpr int kMaxRow = 65535;
inline constexpr int kMaxCol = 255;

class TSST;

// How a cell keeps its value. The common cells (blank, number, RK number, Boolean or
// error, shared string) keep it in place in 8 bytes; any other cell keeps the record it
// was read from: formulas, text stored in the cell, and cell records that came with
// CONTINUE records or a body of an unusual size (so they are written back as read).
enum class TCellKind : std::uint8_t { ckBlank, ckNumber, ckRK, ckBoolErr, ckLabelSST, ckRecord };

// One cell of a row, 12 bytes.
struct TCellEntry {
  std::uint8_t Col = 0;  // a sheet has 256 columns; cells past them are not stored
  TCellKind Kind = TCellKind::ckBlank;
  std::uint16_t XF = 0;
  // ckNumber: the IEEE double's low and high words; ckRK: the RK word in Lo; ckBoolErr:
  // the value byte in Lo's low byte and the error flag in the next; ckLabelSST: the
  // entry's arena offset in Lo and the string index as read in Hi; ckRecord: the
  // record's position among the kept records in Lo.
  std::uint32_t Lo = 0;
  std::uint32_t Hi = 0;

  int GetColumn() const { return Col; }
  int GetXF() const { return XF; }
  double Number() const;
  std::int32_t SSTEntry() const { return static_cast<std::int32_t>(Lo); }
  bool IsError() const { return Kind == TCellKind::ckBoolErr && (Lo >> 8 & 0xFF) != 0; }
};

// The cells of one row, in file order until the first lookup sorts them by column.
// Loading appends a well-formed row in column order already, so the flag is only
// cleared by a cell that comes before the last one.
class TCellRecordList {
 public:
  std::size_t Count() const { return FCells.size(); }
  const TCellEntry& operator[](std::size_t i) const { return FCells.at(i); }
  bool Sorted() const { return FSorted; }
  void Add(const TCellEntry& aCell);
  void Reserve(std::size_t aCount) { FCells.reserve(FCells.size() + aCount); }
  // Stable, so that of two cells with one column the first read is found.
  void Sort() const;
  // Whether a cell has column aCol; Index is its position or where it would go.
  bool Find(int aCol, std::size_t& Index) const;
  auto begin() const { return FCells.begin(); }
  auto end() const { return FCells.end(); }

 private:
  // The order is a cache of the cells' columns, so a const lookup may settle it.
  mutable std::vector<TCellEntry> FCells;
  mutable bool FSorted = true;
};

// ROW records by row number; a position holds the record of that row or nothing. A ROW
// record of the usual 16 bytes that stands alone is kept as its bytes, without a record
// object (a sheet has one per row); the object is made when it is asked for.
class TRowRecordList {
 public:
  std::size_t Count() const { return FList.size(); }
  bool HasRow(int aRow) const;
  // The ROW record of aRow; fails with "Missing ROW Record for row %d" when it has none.
  TRowRecord* operator[](int aRow) const;
  // The first 16 bytes of aRow's ROW record, which its fields are read from, or nullptr
  // when the row has none.
  const std::uint8_t* Bytes(int aRow) const;
  // Stores the record at its row; a row that already has a record keeps the first.
  void AddRecord(std::unique_ptr<TRowRecord> aRecord);
  // The same for the 16-byte body of a ROW record that stands alone.
  void AddPlain(const std::uint8_t* aBody);
  // A standard row record: height 255, option byte 13 set to 1, XF 15, rest 0.
  void AddStandardRow(int aRow);
  void Clear() { FList.clear(); }

  // Fields of a ROW record, from its first 16 bytes.
  // Bit 15 of the height word is a flag, not part of the height.
  static std::uint16_t Height(const std::uint8_t* r) { return U16(r, 6) & 0x7FFF; }
  static std::uint8_t Options(const std::uint8_t* r) { return r[12]; }
  static bool Hidden(const std::uint8_t* r) { return Options(r) & 0x20; }
  static bool HasOwnFormat(const std::uint8_t* r) { return Options(r) & 0x80; }
  static int Format(const std::uint8_t* r) { return HasOwnFormat(r) ? (U16(r, 14) & 0x0FFF) : 15; }
  static std::uint16_t Height(const TRowRecord& r) { return Height(r.Data.data()); }
  static std::uint8_t Options(const TRowRecord& r) { return Options(r.Data.data()); }
  static bool Hidden(const TRowRecord& r) { return Hidden(r.Data.data()); }
  static bool HasOwnFormat(const TRowRecord& r) { return HasOwnFormat(r.Data.data()); }
  static int Format(const TRowRecord& r) { return Format(r.Data.data()); }
  static std::uint16_t U16(const std::uint8_t* r, std::size_t at) {
    return static_cast<std::uint16_t>(r[at] | r[at + 1] << 8);
  }

 private:
  struct TSlot {
    std::array<std::uint8_t, 16> Body{};  // a plain record's body
    bool Plain = false;
    // A record kept as an object: every record that is not plain, and a plain one once
    // it was asked for (it then replaces the bytes, which are no longer read).
    mutable std::unique_ptr<TRowRecord> Record;
  };
  // The slot for aRow, or nullptr when the row already has a record.
  TSlot* FreeSlot(std::size_t aRow);
  std::vector<TSlot> FList;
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

// The cells by row; every position below Count holds a list (possibly empty).
class TCellList {
 public:
  TCellList() = default;
  TCellList(const TCellList&) = delete;
  TCellList& operator=(const TCellList&) = delete;
  ~TCellList() { Clear(); }

  const TWorkbookGlobals* FGlobals = nullptr;  // not owned
  TRowRecordList* FRowRecordList = nullptr;    // not owned
  TColInfoList* FColInfoList = nullptr;        // not owned
  // The string table that shared-string cells point into (not owned; it outlives the
  // sheets). Cells hold a reference on their entry while they are stored.
  TSST* FSST = nullptr;

  std::size_t Count() const { return FList.size(); }
  const TCellRecordList& operator[](std::size_t aRow) const { return FList.at(aRow); }

  // Stores a cell read from its record's body: aId and aBody are a BLANK, NUMBER, RK,
  // BOOLERR or LABELSST record of its usual size (a shared-string index outside the
  // table fails with "Error reading Excel records. File invalid").
  void AddPlainCell(std::uint16_t aId, const std::uint8_t* aBody);
  // Splits a MULRK or MULBLANK body into single cells; entries are taken while they lie
  // wholly inside the body, and the body must hold at least the row and first column.
  void AddMultipleCells(std::uint16_t aId, const std::uint8_t* aBody, std::size_t aSize);
  // Keeps a cell record as it was read (formulas and the cells that are not plain).
  // False when the record is dropped instead (a column past the sheet's last).
  bool AddRecord(std::unique_ptr<TCellRecord> aRecord);
  void Clear();

  // The value of the cell at (Row, Col), 0-based; RTFRuns, when given, receives the
  // rich-text runs of a text cell. Fails with "Invalid Row (%d)" or
  // "Invalid Column (%d)" outside the sheet.
  void GetValueX2(int Row, int Col, TRTFRunList* RTFRuns, TXlsCellValue& V) const;
  void GetValue(int Row, int Col, TXlsCellValue& V) const { GetValueX2(Row, Col, nullptr, V); }
  // The value one stored cell holds (empty for a blank).
  TCellVariant CellValue(const TCellEntry& aCell) const;
  // The value, format and formula flag of one stored cell, into V. A text goes into the
  // string V already holds, so a caller that reads cell after cell into one value keeps
  // one buffer.
  void ReadCell(const TCellEntry& aCell, TXlsCellValue& V) const;
  // The value of one stored cell as the renderer takes it: a number, a Boolean, a text
  // (an error as its text) or empty. A text goes into Value's own string, whatever
  // Value held before, so one value read into cell after cell keeps its buffer.
  void ReadCell(const TCellEntry& aCell, TVarValue& Value) const;
  // The cell at (Row, Col), or nullptr.
  const TCellEntry* Find(int Row, int Col) const;
  // The record a cell keeps (ckRecord), or nullptr for a cell kept in place.
  TCellRecord* Record(const TCellEntry& aCell) const;
  // The record kept for the cell at (Row, Col), or nullptr when there is no cell or the
  // cell keeps its value in place.
  TCellRecord* FindRecord(int Row, int Col) const;
  // Every kept record, in the order it was read.
  const std::vector<std::unique_ptr<TCellRecord>>& Records() const { return FRecords; }

  // The record bytes of row aRow's cells, as they are written back: cells kept in place
  // get the record they were read from, a MULRK or MULBLANK entry its single record.
  void SaveRowToStream(TStream& DataStream, std::size_t aRow) const;
  std::int64_t TotalSize() const;

 private:
  void Add(std::size_t aRow, const TCellEntry& aCell);
  std::vector<TCellRecordList> FList;
  std::vector<std::unique_ptr<TCellRecord>> FRecords;
};

class TCells {
 public:
  TCells();
  TRowRecordList FRowList;
  TCellList FCellList;

  void Clear();
  void AddRow(std::unique_ptr<TRowRecord> aRecord) { FRowList.AddRecord(std::move(aRecord)); }
  // Gives rows that hold cells a standard ROW record when the row list is shorter
  // than the cell list.
  void FixRows();
};

}  // namespace xls
