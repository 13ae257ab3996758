// The drawing records of a workbook: one tree of containers and atoms for the drawing
// group of the globals (with the blip store, the picture files) and one for the
// drawing of each worksheet. Records keep their bytes; the few fields read (anchors,
// shape ids, blip references, shape names) are decoded from them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "xls/records/base_record.h"
#include "xls/records/record_list.h"
#include "xls/records/record_stream.h"

namespace xls {

inline constexpr std::string_view kErrEscherLoad = "Error loading Escher record";
inline constexpr std::string_view kErrEscherProcess = "Error processing Escher record";
inline constexpr std::string_view kErrUnsupportedDrawing = "The file has an usupported drawing record";

inline constexpr std::uint16_t kIdMsoDrawingGroup = 0x00EB;
inline constexpr std::uint16_t kIdMsoDrawing = 0x00EC;
inline constexpr std::uint16_t kIdObj = 0x005D;
inline constexpr std::uint16_t kIdTxo = 0x01B6;
inline constexpr std::uint16_t kIdImData = 0x007F;

// Containers deeper than this are refused: real drawings nest a handful of levels.
inline constexpr std::size_t kMaxEscherDepth = 64;

struct TEscherRecordHeader {
  std::uint16_t Pre = 0;  // bits 0-3 version, 4-15 instance
  std::uint16_t Id = 0;
  std::uint32_t Size = 0;

  static TEscherRecordHeader FromBytes(const std::uint8_t* p);
  bool IsContainer() const { return (Pre & 0x000F) == 0x000F; }
  std::uint16_t Instance() const { return static_cast<std::uint16_t>(Pre >> 4); }
};

// Anchor of a drawn object: start and end cells with offsets inside them (columns in
// 1/1024 of the column width, rows in 1/256 of the row height).
struct TClientAnchor {
  std::uint16_t Flag = 0, Col1 = 0, Dx1 = 0, Row1 = 0, Dy1 = 0, Col2 = 0, Dx2 = 0, Row2 = 0, Dy2 = 0;
  bool operator==(const TClientAnchor&) const = default;
};

struct TAbsoluteAnchorRect {
  std::int64_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

enum TXlsImgTypes : std::uint8_t { xli_Emf, xli_Wmf, xli_Jpeg, xli_Png, xli_Bmp, xli_Unknown };

class TEscherRecord;
class TEscherContainerRecord;
class TEscherDgRecord;
class TEscherSolverContainerRecord;
class TEscherSpgrContainerRecord;
class TEscherSPRecord;
class TEscherOPTRecord;
class TEscherClientAnchorRecord;
class TEscherClientDataRecord;
class TEscherBStoreRecord;
class TEscherDggRecord;
class TBaseClientData;
class TWorkbookGlobals;

// Shared by all records of one sheet drawing.
struct TEscherDwgCache {
  bool Destroying = false;
  std::uint16_t MaxObjId = 0;
  TEscherDgRecord* Dg = nullptr;
  TEscherSolverContainerRecord* Solver = nullptr;
  TEscherSpgrContainerRecord* Patriarch = nullptr;
  bool HasLists = true;  // false for the drawing group's own records
  std::vector<TEscherClientAnchorRecord*> Anchor;
  std::vector<TEscherSPRecord*> Shape;
  std::vector<TEscherClientDataRecord*> Obj;
  std::vector<TEscherOPTRecord*> Blip;
  void Reset();
};

struct TEscherDwgGroupCache {
  TEscherBStoreRecord* BStore = nullptr;
  TEscherDggRecord* Dgg = nullptr;
};

class TEscherRecord {
 public:
  TEscherRecord(const TEscherRecordHeader& aHeader, TEscherContainerRecord* aParent, TEscherDwgCache* aDwgCache,
                TEscherDwgGroupCache* aDwgGroupCache);
  virtual ~TEscherRecord() = default;
  TEscherRecord(const TEscherRecord&) = delete;
  TEscherRecord& operator=(const TEscherRecord&) = delete;

  TEscherContainerRecord* FParent;
  TEscherDwgCache* DwgCache;
  TEscherDwgGroupCache* DwgGroupCache;
  std::uint16_t Pre;
  std::uint16_t Id;
  std::uint32_t TotalDataSize;
  std::uint32_t LoadedDataSize = 0;

  virtual bool IsContainer() const { return false; }
  // Called once the record is fully read.
  virtual void AfterCreate() {}
  bool Loaded() const;
  std::int64_t TotalSizeNoSplit() const { return 8 + std::int64_t(TotalDataSize); }
  // The BIFF record id of the client data this complete record still waits for, or 0.
  virtual std::uint16_t WaitingClientData() const { return 0; }
  virtual void AssignClientData(std::unique_ptr<TBaseClientData> aData);
  std::uint16_t Instance() const { return static_cast<std::uint16_t>(Pre >> 4); }
};

class TEscherDataRecord : public TEscherRecord {
 public:
  using TEscherRecord::TEscherRecord;
  std::vector<std::uint8_t> Data;  // grows as bytes arrive, never beyond TotalDataSize
};

class TEscherContainerRecord : public TEscherRecord {
 public:
  using TEscherRecord::TEscherRecord;
  ~TEscherContainerRecord() override;
  std::vector<std::unique_ptr<TEscherRecord>> FContainedRecords;
  bool IsContainer() const override { return true; }
  // The first direct child of class T, or nullptr.
  template <typename T>
  T* FindRec() const {
    for (const auto& r : FContainedRecords)
      if (auto* t = dynamic_cast<T*>(r.get())) return t;
    return nullptr;
  }
};

class TEscherBStoreRecord : public TEscherContainerRecord {
 public:
  TEscherBStoreRecord(const TEscherRecordHeader& h, TEscherContainerRecord* p, TEscherDwgCache* d,
                      TEscherDwgGroupCache* g);
};

class TEscherSpgrContainerRecord : public TEscherContainerRecord {
 public:
  TEscherSpgrContainerRecord(const TEscherRecordHeader& h, TEscherContainerRecord* p, TEscherDwgCache* d,
                             TEscherDwgGroupCache* g);
};

class TEscherSpContainerRecord : public TEscherContainerRecord {
 public:
  using TEscherContainerRecord::TEscherContainerRecord;
  TEscherSPRecord* SP = nullptr;
  TEscherOPTRecord* Opt = nullptr;
  TEscherClientAnchorRecord* ClientAnchor = nullptr;
};

class TEscherSolverContainerRecord : public TEscherContainerRecord {
 public:
  TEscherSolverContainerRecord(const TEscherRecordHeader& h, TEscherContainerRecord* p, TEscherDwgCache* d,
                               TEscherDwgGroupCache* g);
  std::uint32_t MaxRuleId = 0;
};

struct TDgg {
  std::uint32_t MaxShapeId = 0, FIDclCount = 0, ShapesSaved = 0, DwgSaved = 0;
};
struct TDg {
  std::uint32_t ShapeCount = 0, MaxSpId = 0;
};

class TEscherDggRecord : public TEscherDataRecord {
 public:
  TEscherDggRecord(const TEscherRecordHeader& h, TEscherContainerRecord* p, TEscherDwgCache* d,
                   TEscherDwgGroupCache* g);
  TDgg FDgg() const;
};

class TEscherBSERecord : public TEscherDataRecord {
 public:
  using TEscherDataRecord::TEscherDataRecord;
  std::int32_t BStorePos = 0;
  std::uint8_t BlipTypeWin32() const { return Data.empty() ? 0 : Data[0]; }
};

class TEscherDgRecord : public TEscherDataRecord {
 public:
  TEscherDgRecord(const TEscherRecordHeader& h, TEscherContainerRecord* p, TEscherDwgCache* d,
                  TEscherDwgGroupCache* g);
  TDg Dg() const;
};

class TEscherSPRecord : public TEscherDataRecord {
 public:
  TEscherSPRecord(const TEscherRecordHeader& h, TEscherContainerRecord* p, TEscherDwgCache* d,
                  TEscherDwgGroupCache* g);
  std::uint32_t ShapeId() const;
};

class TEscherOPTRecord : public TEscherDataRecord {
 public:
  TEscherOPTRecord(const TEscherRecordHeader& h, TEscherContainerRecord* p, TEscherDwgCache* d,
                   TEscherDwgGroupCache* g);
  std::vector<TEscherBSERecord*> BlipPtr;  // nullptr for a reference that names no stored picture
  std::vector<std::uint32_t> BlipPos;
  std::u16string FShapeName;
  void AfterCreate() override;
};

class TEscherClientAnchorRecord : public TEscherDataRecord {
 public:
  TEscherClientAnchorRecord(const TEscherRecordHeader& h, TEscherContainerRecord* p, TEscherDwgCache* d,
                            TEscherDwgGroupCache* g);
  TClientAnchor Anchor() const;  // zeros where the data is short
  TAbsoluteAnchorRect SaveRect;
};

class TEscherClientDataRecord : public TEscherDataRecord {
 public:
  TEscherClientDataRecord(const TEscherRecordHeader& h, TEscherContainerRecord* p, TEscherDwgCache* d,
                          TEscherDwgGroupCache* g);
  ~TEscherClientDataRecord() override;
  std::unique_ptr<TBaseClientData> ClientData;
  std::uint16_t WaitingClientData() const override;
  void AssignClientData(std::unique_ptr<TBaseClientData> aData) override;
  std::uint16_t ObjId() const;  // 0 without client data
};

class TEscherClientTextBoxRecord : public TEscherClientDataRecord {
 public:
  using TEscherClientDataRecord::TEscherClientDataRecord;
  std::uint16_t WaitingClientData() const override;
};

class TRuleRecord : public TEscherDataRecord {
 public:
  using TEscherDataRecord::TEscherDataRecord;
  // Shape ids this rule names, resolved to shape atoms after loading (nullptr when absent).
  std::vector<TEscherSPRecord*> Shapes;
  virtual std::vector<std::uint32_t> ShapeIds() const { return {}; }
};

struct TConnectorRule {
  std::uint32_t RuleId = 0, SpIdA = 0, SpIdB = 0, SpIdC = 0, CpA = 0, CpB = 0;
};
struct TAlignRule {
  std::uint32_t RuleId = 0, Align = 0, nProxies = 0;
};
struct TArcRule {
  std::uint32_t RuleId = 0, SpId = 0;
};
struct TCalloutRule {
  std::uint32_t RuleId = 0, SpId = 0;
};

class TEscherConnectorRuleRecord : public TRuleRecord {
 public:
  using TRuleRecord::TRuleRecord;
  TConnectorRule Rule() const;
  std::vector<std::uint32_t> ShapeIds() const override;
};
class TEscherAlignRuleRecord : public TRuleRecord {
 public:
  using TRuleRecord::TRuleRecord;
  TAlignRule Rule() const;
};
class TEscherArcRuleRecord : public TRuleRecord {
 public:
  using TRuleRecord::TRuleRecord;
  TArcRule Rule() const;
  std::vector<std::uint32_t> ShapeIds() const override;
};
class TEscherCalloutRuleRecord : public TRuleRecord {
 public:
  using TRuleRecord::TRuleRecord;
  TCalloutRule Rule() const;
  std::vector<std::uint32_t> ShapeIds() const override;
};
class TEscherSplitMenuRecord : public TEscherDataRecord {
 public:
  using TEscherDataRecord::TEscherDataRecord;
};

// Builds one record tree from bytes that arrive in pieces (the bodies of a BIFF record
// and its CONTINUE records, then of the following records). Works without recursion:
// the open containers sit on a stack whose depth is capped.
class TEscherTreeLoader {
 public:
  TEscherTreeLoader(TEscherDwgCache* aDwgCache, TEscherDwgGroupCache* aGroupCache)
      : FDwgCache(aDwgCache), FGroupCache(aGroupCache) {}

  // Reads from Data; returns the bytes taken. Stops early only when a record is
  // complete and waits for its client data, or when the root is complete.
  std::size_t Feed(const std::uint8_t* Data, std::size_t Size);
  bool Started() const { return FRoot != nullptr; }
  bool RootLoaded() const;
  TEscherRecord* Waiting() const { return FWaiting; }
  void ClientDataAssigned() { FWaiting = nullptr; }
  std::unique_ptr<TEscherRecord> TakeRoot() { return std::move(FRoot); }
  TEscherRecord* Root() const { return FRoot.get(); }

 private:
  std::unique_ptr<TEscherRecord> Create(const TEscherRecordHeader& h, TEscherContainerRecord* parent);
  void Completed(TEscherRecord* r);

  TEscherDwgCache* FDwgCache;
  TEscherDwgGroupCache* FGroupCache;
  std::unique_ptr<TEscherRecord> FRoot;
  std::vector<TEscherContainerRecord*> FOpen;  // containers still reading, root first
  TEscherDataRecord* FAtom = nullptr;          // atom still reading
  std::uint8_t FHeader[8] = {};
  std::size_t FHeaderLen = 0;
  TEscherRecord* FWaiting = nullptr;
};

// The workbook's drawing group (MSODRAWINGGROUP records of the globals).
class TDrawingGroup {
 public:
  TDrawingGroup();
  std::unique_ptr<TEscherRecord> FDggContainer;
  TEscherDwgGroupCache FRecordCache;
  TBaseRecordList FRecords;  // the MSODRAWINGGROUP records as read

  // Takes the next MSODRAWINGGROUP record of the globals.
  void AddRecord(std::unique_ptr<TBaseRecord> aRecord);
  // True while the group has begun but is not complete.
  bool Loading() const;
  bool HasData() const { return FDggContainer != nullptr || FLoader.Started(); }
  void Clear();
  // Orders the blip store (by data size, then picture identifier); shapes keep their
  // references to the entries.
  void SortBStore();
  TEscherBSERecord* BlipByIndex(std::uint32_t aIndex) const;  // 1-based, nullptr when absent

 private:
  TEscherDwgCache FOwnCache;  // the group's own records keep no lists
  TEscherTreeLoader FLoader;
  std::vector<TEscherBSERecord*> FBlipOrder;  // entries in file order, as shapes number them
};

class TSST;

// Widths and heights as the anchors need them (hidden ones count 0).
class TSheetSizes {
 public:
  virtual ~TSheetSizes() = default;
  virtual std::int64_t ColWidth(int aCol) const = 0;   // 1/256 character
  virtual std::int64_t RowHeight(int aRow) const = 0;  // twips
};

// A picture of a sheet as a reader wants it.
struct TXlsPicture {
  TXlsImgTypes Type = TXlsImgTypes::xli_Unknown;
  std::string TypeName = "unknown";  // jpeg, png, emf, wmf, bmp, pict, tiff or unknown
  std::vector<std::uint8_t> Data;     // a standalone image file; empty when unusable
  TClientAnchor Anchor;
  std::u16string Name;
};

// The drawing of one worksheet (MSODRAWING records with OBJ and TXO records between).
class TDrawing {
 public:
  TDrawing();
  ~TDrawing();
  std::unique_ptr<TEscherRecord> FDgContainer;
  TEscherDwgCache FRecordCache;
  const TDrawingGroup* FDrawingGroup = nullptr;  // the workbook's, set by its loader; not owned
  TWorkbookGlobals* FGlobals = nullptr;          // for embedded charts, not owned
  TBaseRecordList FRecords;  // the BIFF records the drawing was read from

  void Clear();
  bool Loaded() const { return FDgContainer != nullptr; }
  // First is the MSODRAWING record just read; RecordHeader is left after the last record
  // consumed.
  void LoadFromStream(TRecordStream& DataStream, TRecordHeader& RecordHeader, TSST& SST,
                      std::unique_ptr<TBaseRecord> First);

  std::size_t DrawingCount() const { return FRecordCache.Blip.size(); }
  int GetDrawingRow(std::size_t Index) const;
  TClientAnchor GetAnchor(std::size_t Index) const;
  std::u16string GetDrawingName(std::size_t Index) const;
  // The picture's data as stored: for metafiles the 34-byte metafile header and the
  // stored bytes, for bitmaps the file bytes (a DIB with a bitmap file header).
  void GetDrawingFromStream(std::size_t Index, std::vector<std::uint8_t>& Data, TXlsImgTypes& DataType) const;
  // The picture as a standalone image: metafiles inflated; unusable ones come back as
  // unknown with no bytes.
  TXlsPicture GetPicture(std::size_t Index) const;
  TEscherClientDataRecord* FindObjId(std::uint16_t ObjId) const;
  void SaveObjectCoords(const TSheetSizes& aSheet);

 private:
  const TEscherOPTRecord& Opt(std::size_t Index) const;
  TEscherSpContainerRecord* TopShape(const TEscherRecord* r) const;
  void FeedChain(TEscherTreeLoader& loader, const TBaseRecord* first);
  void Finish();
  TEscherDwgGroupCache FGroupView;  // what the records see of the group's caches
  mutable std::unordered_map<std::uint16_t, TEscherClientDataRecord*> FObjIndex;
  mutable std::size_t FObjIndexed = 0;  // how many of the object cache the index covers
};

// The record that holds r and sits directly in the drawing's patriarch group (r
// itself when it sits there), or nullptr.
TEscherRecord* PatriarchChild(const TEscherRecord* r);

// Helpers shared with the tests and the dump tool.
// The picture of a blip store entry: type and standalone bytes; false when unusable.
bool BlipPicture(const TEscherBSERecord& aBse, TXlsPicture& aPicture);
// The blip's data as stored (metafile header kept), the way GetDrawingFromStream hands it.
bool BlipStoredData(const TEscherBSERecord& aBse, std::vector<std::uint8_t>& Data, TXlsImgTypes& DataType);
// A bitmap file header for a DIB: signature, file size and pixel-data offset.
std::vector<std::uint8_t> BmpFromDib(const std::uint8_t* Dib, std::size_t Size);

}  // namespace xls
