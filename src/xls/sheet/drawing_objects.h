// The BIFF records that carry a drawing's client data (OBJ, TXO), the comments (NOTE)
// that point at comment shapes, and the pictures-by-row list of the access layer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xls/records/base_record.h"
#include "xls/records/record_list.h"
#include "xls/records/record_stream.h"

namespace xls {

class TSST;
class TVntChart;
class TDrawing;
class TEscherClientDataRecord;
class TWorkbookGlobals;

// OBJ: a sequence of sub-records, the first one being the common object data.
class TObjRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  std::uint16_t ObjId() const { return Data.size() >= 2 ? GetU16(0) : 0; }  // first sub-record's type
  // Object type (5 chart, 8 picture, ...) and object id of the common object data;
  // 0 when the first sub-record is not the common object data.
  std::uint16_t CmoType() const { return IsCmo() ? GetU16(4) : 0; }
  std::uint16_t CmoId() const { return IsCmo() ? GetU16(6) : 0; }
  bool IsCmo() const { return Data.size() >= 8 && GetU16(0) == 0x15; }
};

// TXO: a text box's options and text; the text and its runs sit in CONTINUE records.
class TTXORecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  std::uint16_t TextLength() const { return Data.size() >= 12 ? GetU16(10) : 0; }
  std::uint16_t RunsLength() const { return Data.size() >= 14 ? GetU16(12) : 0; }
};

class TBaseClientData {
 public:
  virtual ~TBaseClientData() = default;
  std::unique_ptr<TContinueRecord> RemainingData;  // drawing data that follows the client data
  virtual std::uint16_t GetId() const { return 0; }
  virtual void LoadFromStream(TRecordStream& DataStream, TRecordHeader& RecordHeader, TSST& SST,
                              std::unique_ptr<TBaseRecord> First) = 0;
  virtual std::uint16_t ObjRecord() const = 0;  // the BIFF record id it is read from
};

class TMsObj : public TBaseClientData {
 public:
  TMsObj();
  ~TMsObj() override;
  std::unique_ptr<TObjRecord> FObjRecord;
  std::unique_ptr<TVntChart> FChart;
  std::unique_ptr<TBaseRecord> FImData;
  bool HasPictFmla = false;
  TWorkbookGlobals* FGlobals = nullptr;  // handed to an embedded chart, not owned

  std::uint16_t GetId() const override { return FObjRecord ? FObjRecord->CmoId() : 0; }
  void LoadFromStream(TRecordStream& DataStream, TRecordHeader& RecordHeader, TSST& SST,
                      std::unique_ptr<TBaseRecord> First) override;
  std::uint16_t ObjRecord() const override;
};

struct TTXORun {
  std::uint16_t FirstChar = 0;
  std::uint16_t FontIndex = 0;
};

class TTXO : public TBaseClientData {
 public:
  std::unique_ptr<TTXORecord> FTxoRecord;
  void LoadFromStream(TRecordStream& DataStream, TRecordHeader& RecordHeader, TSST& SST,
                      std::unique_ptr<TBaseRecord> First) override;
  std::uint16_t ObjRecord() const override;
  // The text, decoded from the CONTINUE records on each call; Runs receives the
  // formatting runs when given.
  std::u16string GetText(std::vector<TTXORun>* Runs = nullptr) const;

 private:
  // Decodes the text and returns the first CONTINUE record after text and runs.
  const TContinueRecord* Decode(std::u16string& Text, std::vector<TTXORun>* Runs) const;
};

// NOTE: a cell comment; the text sits in the comment shape the object id names.
class TNoteRecord : public TBaseRowColRecord {
 public:
  using TBaseRowColRecord::TBaseRowColRecord;
  std::uint16_t Options() const { return Data.size() >= 6 ? GetU16(4) : 0; }
  std::uint16_t ObjId() const { return Data.size() >= 8 ? GetU16(6) : 0; }
  TEscherClientDataRecord* Dwg = nullptr;  // the comment shape's client data, not owned
  std::u16string GetText() const;
};

class TNoteRecordList : public TBaseRowColRecordList {
 public:
  TNoteRecord* operator[](std::size_t i) const { return static_cast<TNoteRecord*>(TBaseRowColRecordList::operator[](i)); }
};

// NOTE records by row, each row in file order until first searched.
class TNoteList {
 public:
  std::size_t Count() const { return FList.size(); }  // rows held
  TNoteRecordList* Row(std::size_t aRow) const { return aRow < FList.size() ? FList[aRow].get() : nullptr; }
  void AddRecord(std::unique_ptr<TNoteRecord> aRecord);
  void Clear() { FList.clear(); }
  // Links every NOTE to the comment shape with its object id (none for id 0).
  void FixDwgIds(const TDrawing& Drawing);
  // The first comment on the cell, or nullptr.
  TNoteRecord* Find(int aRow, int aCol) const;

 private:
  std::vector<std::unique_ptr<TNoteRecordList>> FList;
};

// Picture positions by row, in increasing row order.
struct TCommentRowPos {
  int Row = 0;
  std::vector<std::int32_t> Items;
};

class TRowComments {
 public:
  void Add(int aRow, std::int32_t aPos);
  const TCommentRowPos& GetItems(int aRow) const;
  std::size_t Count() const { return FList.size(); }
  void Clear() { FList.clear(); }

 private:
  std::vector<TCommentRowPos> FList;
  TCommentRowPos EmptySlot;
};

}  // namespace xls
