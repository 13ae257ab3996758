/*
 * Builds the drawing record tree from byte chunks that may be split anywhere, using
 * TEscherTreeLoader. Each record's constructor runs when only its header is known and registers
 * the record in the drawing cache (shapes, anchors, client data, blip tables) or the group cache
 * (blip store, Dgg); data is read from those pointers later. TDrawingGroup feeds the
 * workbook-level group records. TDrawing reads a sheet's MSODRAWING records interleaved with OBJ
 * and TXO client data, and the loader pauses whenever a client data or text box record waits for
 * its data. After loading, shapes are sorted and rule references resolved, and pictures are pulled
 * from blip store entries with optional inflation and a rebuilt BMP header.
 */
#include "xls/sheet/escher.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "xls/records/record_reader.h"
#include "xls/sheet/drawing_objects.h"

namespace xls {

namespace {

// Failure text for internal consistency checks, such as Loaded and Opt.
constexpr std::string_view kErrLogical = "Vantrel: Logical Error";

// Returns 0 instead of failing when fewer than 4 bytes remain; testing pos <= size first keeps
// size - pos from wrapping.
std::uint32_t U32At(const std::vector<std::uint8_t>& d, std::size_t pos) {
  return pos <= d.size() && d.size() - pos >= 4 ? GetU32(d.data(), d.size(), pos) : 0;
}
std::uint16_t U16At(const std::vector<std::uint8_t>& d, std::size_t pos) {
  return pos <= d.size() && d.size() - pos >= 2 ? GetU16(d.data(), d.size(), pos) : 0;
}

}  // namespace

// The 8-byte header holds Pre at 0, Id at 2 and Size at 4, all little-endian; p must point at 8
// readable bytes.
TEscherRecordHeader TEscherRecordHeader::FromBytes(const std::uint8_t* p) {
  TEscherRecordHeader h;
  h.Pre = static_cast<std::uint16_t>(p[0] | p[1] << 8);
  h.Id = static_cast<std::uint16_t>(p[2] | p[3] << 8);
  h.Size = GetU32(p, 8, 4);
  return h;
}

// HasLists and Destroying are not touched and keep their values.
void TEscherDwgCache::Reset() {
  MaxObjId = 0;
  Dg = nullptr;
  Solver = nullptr;
  Patriarch = nullptr;
  Anchor.clear();
  Shape.clear();
  Obj.clear();
  Blip.clear();
}

// ---- records ----

TEscherRecord::TEscherRecord(const TEscherRecordHeader& aHeader, TEscherContainerRecord* aParent,
                             TEscherDwgCache* aDwgCache, TEscherDwgGroupCache* aDwgGroupCache)
    : FParent(aParent),
      DwgCache(aDwgCache),
      DwgGroupCache(aDwgGroupCache),
      Pre(aHeader.Pre),
      Id(aHeader.Id),
      TotalDataSize(aHeader.Size) {}

bool TEscherRecord::Loaded() const {
  // Feed never copies past what is missing and rejects children that do not fit, so more loaded
  // than declared means the loader itself went wrong.
  if (LoadedDataSize > TotalDataSize) Fail(kErrLogical);
  return LoadedDataSize == TotalDataSize;
}

// Only the client data records override this; any other record given client data fails the load.
void TEscherRecord::AssignClientData(std::unique_ptr<TBaseClientData>) { Fail(kErrEscherLoad); }

TEscherContainerRecord::~TEscherContainerRecord() {
  // Children are freed from a work list, so a deep tree cannot exhaust the stack.
  std::vector<std::unique_ptr<TEscherRecord>> pending = std::move(FContainedRecords);
  while (!pending.empty()) {
    std::unique_ptr<TEscherRecord> r = std::move(pending.back());
    pending.pop_back();
    // Grandchildren are moved into the work list before r is destroyed at the end of the
    // iteration, so r's own destructor finds an empty list.
    if (auto* c = dynamic_cast<TEscherContainerRecord*>(r.get()))
      for (auto& child : c->FContainedRecords) pending.push_back(std::move(child));
  }
}

TEscherBStoreRecord::TEscherBStoreRecord(const TEscherRecordHeader& h, TEscherContainerRecord* p,
                                         TEscherDwgCache* d, TEscherDwgGroupCache* g)
    : TEscherContainerRecord(h, p, d, g) {
  // Only one blip store per group cache; a second one fails the load.
  if (g->BStore) Fail("Error loading Escher record. Duplicated BStore");
  g->BStore = this;
}

TEscherSpgrContainerRecord::TEscherSpgrContainerRecord(const TEscherRecordHeader& h, TEscherContainerRecord* p,
                                                       TEscherDwgCache* d, TEscherDwgGroupCache* g)
    : TEscherContainerRecord(h, p, d, g) {
  // The first shape group becomes the patriarch; nested groups constructed later do not replace
  // it.
  if (!d->Patriarch) d->Patriarch = this;
}

TEscherSolverContainerRecord::TEscherSolverContainerRecord(const TEscherRecordHeader& h, TEscherContainerRecord* p,
                                                           TEscherDwgCache* d, TEscherDwgGroupCache* g)
    : TEscherContainerRecord(h, p, d, g) {
  // Unlike the store, Dgg and Dg, a later solver container simply replaces the earlier one.
  d->Solver = this;
}

TEscherDggRecord::TEscherDggRecord(const TEscherRecordHeader& h, TEscherContainerRecord* p, TEscherDwgCache* d,
                                   TEscherDwgGroupCache* g)
    : TEscherDataRecord(h, p, d, g) {
  if (g->Dgg) Fail("Error loading Escher record. Duplicated Dgg");
  g->Dgg = this;
}

// Four 32-bit fields at 0, 4, 8 and 12; any field past the loaded data reads as 0.
TDgg TEscherDggRecord::FDgg() const { return {U32At(Data, 0), U32At(Data, 4), U32At(Data, 8), U32At(Data, 12)}; }

TEscherDgRecord::TEscherDgRecord(const TEscherRecordHeader& h, TEscherContainerRecord* p, TEscherDwgCache* d,
                                 TEscherDwgGroupCache* g)
    : TEscherDataRecord(h, p, d, g) {
  // One Dg per drawing cache; a second one fails the load.
  if (d->Dg) Fail("Error loading Escher record. Duplicated Dg");
  d->Dg = this;
}

TDg TEscherDgRecord::Dg() const { return {U32At(Data, 0), U32At(Data, 4)}; }

TEscherSPRecord::TEscherSPRecord(const TEscherRecordHeader& h, TEscherContainerRecord* p, TEscherDwgCache* d,
                                 TEscherDwgGroupCache* g)
    : TEscherDataRecord(h, p, d, g) {
  // The shape list is kept only in caches with HasLists, which the drawing group turns off.
  if (d->HasLists) d->Shape.push_back(this);
  if (auto* sp = dynamic_cast<TEscherSpContainerRecord*>(p)) sp->SP = this;
}

// The first 32-bit word; 0 when the data is not yet there.
std::uint32_t TEscherSPRecord::ShapeId() const { return U32At(Data, 0); }

TEscherOPTRecord::TEscherOPTRecord(const TEscherRecordHeader& h, TEscherContainerRecord* p, TEscherDwgCache* d,
                                   TEscherDwgGroupCache* g)
    : TEscherDataRecord(h, p, d, g) {
  if (auto* sp = dynamic_cast<TEscherSpContainerRecord*>(p)) sp->Opt = this;
}

void TEscherOPTRecord::AfterCreate() {
  // Called from Completed once all data is in. Each of the Instance() entries is 6 bytes: a
  // property word, in which bits 0..13 are the id, bit 14 marks a blip reference and bit 15 marks
  // a complex value, and then a 32-bit value.
  if (!DwgCache->HasLists) return;
  const std::uint64_t count = Instance();
  const std::uint64_t size = Data.size();
  // The entry table alone must fit in the data; complex extra data is then read from just after
  // it.
  if (count * 6 > size) Fail(kErrEscherLoad);
  // Extra data of complex properties follows the entries, in entry order. Sums are
  // kept in 64 bits, so no length in the file can wrap them.
  std::uint64_t extra = count * 6;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::size_t at = std::size_t(i * 6);
    const std::uint16_t word = U16At(Data, at);
    const std::uint32_t value = U32At(Data, at + 2);
    const std::uint16_t prop = word & 0x3FFF;
    const bool complex = word & 0x8000;
    if (!complex && (word & 0x4000)) {
      // Only the first blip property adds this record to the drawing's blip list, so each OPT
      // appears there once.
      if (BlipPtr.empty()) DwgCache->Blip.push_back(this);
      TEscherBSERecord* bse = nullptr;
      // The value is a 1-based index into the blip store; 0, an index past the end, or a child
      // that is not a BSE gives a null entry, which still takes a slot.
      if (DwgGroupCache && DwgGroupCache->BStore && value >= 1 &&
          value <= DwgGroupCache->BStore->FContainedRecords.size())
        bse = dynamic_cast<TEscherBSERecord*>(DwgGroupCache->BStore->FContainedRecords[value - 1].get());
      BlipPtr.push_back(bse);
      // BlipPos records the offset of the value within Data, matched by index to BlipPtr.
      BlipPos.push_back(std::uint32_t(at + 2));
    }
    if (complex) {
      // The name: 16-bit characters up to the first zero or the end of its extra data,
      // and never past the record; a bad length gives no name rather than a failure.
      if (prop == 0x0380 && extra < size) {
        // Example: 3 entries in a 30-byte record put extra data at 18; a name property with value
        // 10 reads bytes 18..27, at most 5 characters, and the next complex value starts at 28.
        const std::uint64_t end = std::min<std::uint64_t>(size, extra + value);
        std::u16string name;
        for (std::uint64_t p = extra; p + 1 < end; p += 2) {
          const char16_t c = static_cast<char16_t>(Data[std::size_t(p)] | Data[std::size_t(p + 1)] << 8);
          if (c == 0) break;
          name += c;
        }
        FShapeName = std::move(name);
      }
      extra += value;
    }
  }
}

TEscherClientAnchorRecord::TEscherClientAnchorRecord(const TEscherRecordHeader& h, TEscherContainerRecord* p,
                                                     TEscherDwgCache* d, TEscherDwgGroupCache* g)
    : TEscherDataRecord(h, p, d, g) {
  if (d->HasLists) d->Anchor.push_back(this);
  if (auto* sp = dynamic_cast<TEscherSpContainerRecord*>(p)) sp->ClientAnchor = this;
}

TClientAnchor TEscherClientAnchorRecord::Anchor() const {
  // Shorter data gives an all-zero anchor rather than a partial one.
  if (Data.size() < 18) return {};
  // Nine 16-bit fields in order from offset 0.
  return {U16At(Data, 0),  U16At(Data, 2),  U16At(Data, 4),  U16At(Data, 6), U16At(Data, 8),
          U16At(Data, 10), U16At(Data, 12), U16At(Data, 14), U16At(Data, 16)};
}

TEscherClientDataRecord::TEscherClientDataRecord(const TEscherRecordHeader& h, TEscherContainerRecord* p,
                                                 TEscherDwgCache* d, TEscherDwgGroupCache* g)
    : TEscherDataRecord(h, p, d, g) {
  // Every client data record in a drawing is listed in Obj in creation order; FindObjId indexes
  // that list.
  if (d->HasLists) d->Obj.push_back(this);
}

TEscherClientDataRecord::~TEscherClientDataRecord() = default;

std::uint16_t TEscherClientDataRecord::WaitingClientData() const {
  // The record waits for an OBJ only until it gets one, and only in a cache with lists; in the
  // drawing group nothing ever waits, so group loads never pause.
  return ClientData || !DwgCache->HasLists ? 0 : kIdObj;
}

std::uint16_t TEscherClientTextBoxRecord::WaitingClientData() const {
  return ClientData || !DwgCache->HasLists ? 0 : kIdTxo;
}

void TEscherClientDataRecord::AssignClientData(std::unique_ptr<TBaseClientData> aData) {
  // The client data must come from the record kind this record waits for; a record that waits for
  // nothing accepts none.
  if (!aData || aData->ObjRecord() != WaitingClientData()) Fail(kErrEscherLoad);
  ClientData = std::move(aData);
}

// 0 until client data is assigned.
std::uint16_t TEscherClientDataRecord::ObjId() const { return ClientData ? ClientData->GetId() : 0; }

TConnectorRule TEscherConnectorRuleRecord::Rule() const {
  // Six 32-bit fields from offset 0; ShapeIds takes the three shape ids, which Finish turns into
  // shape pointers.
  return {U32At(Data, 0), U32At(Data, 4), U32At(Data, 8), U32At(Data, 12), U32At(Data, 16), U32At(Data, 20)};
}
std::vector<std::uint32_t> TEscherConnectorRuleRecord::ShapeIds() const {
  const TConnectorRule r = Rule();
  return {r.SpIdA, r.SpIdB, r.SpIdC};
}
TAlignRule TEscherAlignRuleRecord::Rule() const { return {U32At(Data, 0), U32At(Data, 4), U32At(Data, 8)}; }
TArcRule TEscherArcRuleRecord::Rule() const { return {U32At(Data, 0), U32At(Data, 4)}; }
std::vector<std::uint32_t> TEscherArcRuleRecord::ShapeIds() const { return {Rule().SpId}; }
TCalloutRule TEscherCalloutRuleRecord::Rule() const { return {U32At(Data, 0), U32At(Data, 4)}; }
std::vector<std::uint32_t> TEscherCalloutRuleRecord::ShapeIds() const { return {Rule().SpId}; }

// ---- loading ----

std::unique_ptr<TEscherRecord> TEscherTreeLoader::Create(const TEscherRecordHeader& h, TEscherContainerRecord* p) {
  // Containers and atoms are chosen by id; ids not listed still get a generic record, so their
  // bytes are kept and counted against the parent.
  TEscherDwgCache* d = FDwgCache;
  TEscherDwgGroupCache* g = FGroupCache;
  if (h.IsContainer()) {
    switch (h.Id) {
      case 0xF001: return std::make_unique<TEscherBStoreRecord>(h, p, d, g);
      case 0xF003: return std::make_unique<TEscherSpgrContainerRecord>(h, p, d, g);
      case 0xF004: return std::make_unique<TEscherSpContainerRecord>(h, p, d, g);
      case 0xF005: return std::make_unique<TEscherSolverContainerRecord>(h, p, d, g);
      default: return std::make_unique<TEscherContainerRecord>(h, p, d, g);
    }
  }
  switch (h.Id) {
    case 0xF006: return std::make_unique<TEscherDggRecord>(h, p, d, g);
    case 0xF007: return std::make_unique<TEscherBSERecord>(h, p, d, g);
    case 0xF008: return std::make_unique<TEscherDgRecord>(h, p, d, g);
    case 0xF00A: return std::make_unique<TEscherSPRecord>(h, p, d, g);
    case 0xF00B: return std::make_unique<TEscherOPTRecord>(h, p, d, g);
    case 0xF00D: return std::make_unique<TEscherClientTextBoxRecord>(h, p, d, g);
    case 0xF010: return std::make_unique<TEscherClientAnchorRecord>(h, p, d, g);
    case 0xF011: return std::make_unique<TEscherClientDataRecord>(h, p, d, g);
    case 0xF012: return std::make_unique<TEscherConnectorRuleRecord>(h, p, d, g);
    case 0xF013: return std::make_unique<TEscherAlignRuleRecord>(h, p, d, g);
    case 0xF014: return std::make_unique<TEscherArcRuleRecord>(h, p, d, g);
    case 0xF017: return std::make_unique<TEscherCalloutRuleRecord>(h, p, d, g);
    case 0xF11E: return std::make_unique<TEscherSplitMenuRecord>(h, p, d, g);
    default: return std::make_unique<TEscherDataRecord>(h, p, d, g);
  }
}

// The root is complete when it exists, no container is open and no atom is still filling.
bool TEscherTreeLoader::RootLoaded() const { return FRoot && FOpen.empty() && !FAtom; }

void TEscherTreeLoader::Completed(TEscherRecord* r) {
  // Completion climbs: a child that ends may end its container too.
  while (true) {
    // AfterCreate runs once per record, right after its last byte, so records such as OPT can
    // parse their data.
    r->AfterCreate();
    if (r->WaitingClientData() != 0) FWaiting = r;
    TEscherContainerRecord* parent = r->FParent;
    if (!parent) return;
    // Each finished child adds its size to its parent, and the parent is FOpen.back(); when that
    // fills the parent, the parent is popped and completed in turn, which can close several levels
    // at once.
    parent->LoadedDataSize += static_cast<std::uint32_t>(r->TotalSizeNoSplit());
    if (!parent->Loaded()) return;
    FOpen.pop_back();
    r = parent;
  }
}

std::size_t TEscherTreeLoader::Feed(const std::uint8_t* Data, std::size_t Size) {
  std::size_t pos = 0;
  // Returns the bytes used; it stops early while client data is due or once the root is complete,
  // so callers must check Waiting and RootLoaded rather than expect Size back.
  while (pos < Size && !FWaiting && !(FRoot && RootLoaded())) {
    if (FAtom) {
      // Bytes are appended as they arrive: a size in a header reserves nothing.
      const std::size_t missing = FAtom->TotalDataSize - FAtom->LoadedDataSize;
      const std::size_t n = std::min(missing, Size - pos);
      FAtom->Data.insert(FAtom->Data.end(), Data + pos, Data + pos + n);
      FAtom->LoadedDataSize += static_cast<std::uint32_t>(n);
      pos += n;
      if (FAtom->Loaded()) {
        TEscherDataRecord* done = FAtom;
        FAtom = nullptr;
        Completed(done);
      }
      continue;
    }
    // A header split across chunks is collected in FHeader; an incomplete one ends this call, and
    // the next call continues it.
    const std::size_t n = std::min<std::size_t>(8 - FHeaderLen, Size - pos);
    std::memcpy(FHeader + FHeaderLen, Data + pos, n);
    FHeaderLen += n;
    pos += n;
    if (FHeaderLen < 8) break;
    FHeaderLen = 0;
    const TEscherRecordHeader h = TEscherRecordHeader::FromBytes(FHeader);
    TEscherContainerRecord* parent = FOpen.empty() ? nullptr : FOpen.back();
    if (parent) {
      // A child must fit in what its container has left.
      const std::uint64_t left = std::uint64_t(parent->TotalDataSize) - parent->LoadedDataSize;
      // Example: with 100 bytes declared and 90 loaded, 10 are left, so a child header declaring 4
      // bytes (12 in all) fails.
      if (8 + std::uint64_t(h.Size) > left) Fail(kErrEscherLoad);
      // The depth cap applies only to new containers, so atoms may sit one level below it; this
      // bounds the walk in PatriarchChild.
      if (FOpen.size() >= kMaxEscherDepth && h.IsContainer()) Fail(kErrEscherLoad);
    }
    std::unique_ptr<TEscherRecord> rec = Create(h, parent);
    TEscherRecord* r = rec.get();
    // The parent owns the record from here, and r stays valid for the rest of the step.
    if (parent) parent->FContainedRecords.push_back(std::move(rec));
    else FRoot = std::move(rec);
    // A record with no data is complete at once; a nonempty container opens a level, and a
    // nonempty atom becomes the one being filled.
    if (r->TotalDataSize == 0) {
      Completed(r);
    } else if (r->IsContainer()) {
      FOpen.push_back(static_cast<TEscherContainerRecord*>(r));
    } else {
      FAtom = static_cast<TEscherDataRecord*>(r);
    }
  }
  return pos;
}

// ---- drawing group ----

TDrawingGroup::TDrawingGroup() : FLoader(&FOwnCache, &FRecordCache) { FOwnCache.HasLists = false; }

// The loader is rebuilt on the same caches, so a new group can be loaded from scratch.
void TDrawingGroup::Clear() {
  FDggContainer.reset();
  FRecordCache = {};
  FRecords.Clear();
  FLoader = TEscherTreeLoader(&FOwnCache, &FRecordCache);
  FBlipOrder.clear();
}

// True once bytes have been fed but the tree is not yet complete.
bool TDrawingGroup::Loading() const { return FLoader.Started() && !FLoader.RootLoaded(); }

void TDrawingGroup::AddRecord(std::unique_ptr<TBaseRecord> aRecord) {
  // No record is accepted once the tree is complete.
  if (FDggContainer || (FLoader.Started() && FLoader.RootLoaded())) Fail(kErrFileInvalid);
  for (const TBaseRecord* r = aRecord.get(); r; r = r->Continue.get()) {
    std::size_t used = 0;
    while (used < r->Data.size() && !FLoader.RootLoaded()) used += FLoader.Feed(r->Data.data() + used, r->Data.size() - used);
  }
  // The record is kept even when the tree ended inside it; bytes after the end are not fed.
  FRecords.Add(std::move(aRecord));
  if (FLoader.RootLoaded()) {
    FDggContainer = FLoader.TakeRoot();
    if (FRecordCache.BStore)
      for (auto& e : FRecordCache.BStore->FContainedRecords) FBlipOrder.push_back(dynamic_cast<TEscherBSERecord*>(e.get()));
  }
}

TEscherBSERecord* TDrawingGroup::BlipByIndex(std::uint32_t aIndex) const {
  // The index is 1-based, as in the property tables, so 0 gives nullptr.
  if (aIndex < 1 || aIndex > FBlipOrder.size()) return nullptr;
  return FBlipOrder[aIndex - 1];
}

void TDrawingGroup::SortBStore() {
  if (!FRecordCache.BStore) return;
  auto& list = FRecordCache.BStore->FContainedRecords;
  // Entries are ordered by data size and then by the 16 bytes at offset 2. Entries shorter than 18
  // bytes with equal sizes count as equal, and the stable sort keeps their file order.
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    if (a->TotalDataSize != b->TotalDataSize) return a->TotalDataSize < b->TotalDataSize;
    const auto* x = dynamic_cast<const TEscherDataRecord*>(a.get());
    const auto* y = dynamic_cast<const TEscherDataRecord*>(b.get());
    if (!x || !y || x->Data.size() < 18 || y->Data.size() < 18) return false;
    return std::memcmp(x->Data.data() + 2, y->Data.data() + 2, 16) < 0;
  });
  // BStorePos gives each BSE its new place; FBlipOrder and BlipByIndex keep the file order.
  for (std::size_t i = 0; i < list.size(); ++i)
    if (auto* b = dynamic_cast<TEscherBSERecord*>(list[i].get())) b->BStorePos = std::int32_t(i);
}

// ---- sheet drawing ----

TDrawing::TDrawing() = default;
// Destroying is set before any member is destroyed, so records freed with the drawing can see it.
TDrawing::~TDrawing() { FRecordCache.Destroying = true; }

void TDrawing::Clear() {
  FDgContainer.reset();
  FRecordCache.Reset();
  FRecords.Clear();
  FObjIndex.clear();
  FObjIndexed = 0;
}

void TDrawing::FeedChain(TEscherTreeLoader& loader, const TBaseRecord* first) {
  // Every byte of the chain must go into the tree; the loop fails rather than leave bytes when the
  // loader pauses or finishes early.
  for (const TBaseRecord* r = first; r; r = r->Continue.get()) {
    std::size_t used = 0;
    while (used < r->Data.size()) {
      if (loader.Waiting() || loader.RootLoaded()) {
        // Client data is due, or the drawing is complete, while this chain still has
        // bytes: the records do not line up.
        Fail(kErrFileInvalid);
      }
      used += loader.Feed(r->Data.data() + used, r->Data.size() - used);
    }
  }
}

void TDrawing::LoadFromStream(TRecordStream& DataStream, TRecordHeader& RecordHeader, TSST& SST,
                              std::unique_ptr<TBaseRecord> First) {
  // A drawing loads once; a second MSODRAWING sequence for the same object fails.
  if (FDgContainer) Fail(kErrFileInvalid);
  Clear();
  // The group's blip store decides what the property tables refer to; without a group
  // the references stay empty.
  FGroupView = FDrawingGroup ? FDrawingGroup->FRecordCache : TEscherDwgGroupCache{};
  TEscherTreeLoader loader(&FRecordCache, &FGroupView);
  FeedChain(loader, First.get());
  FRecords.Add(std::move(First));
  while (true) {
    TEscherRecord* waiting = loader.Waiting();
    if (!waiting) {
      if (loader.RootLoaded()) break;
      // When nothing waits and the tree is unfinished, the next record must be another MSODRAWING
      // piece of the same tree.
      if (RecordHeader.Id != kIdMsoDrawing) Fail(kErrFileInvalid);
      std::unique_ptr<TBaseRecord> next = LoadRecord(DataStream, RecordHeader);
      FeedChain(loader, next.get());
      FRecords.Add(std::move(next));
      continue;
    }
    const std::uint16_t expected = waiting->WaitingClientData();
    // The record that follows must be the OBJ or TXO the paused record waits for; any other record
    // means the drawing cannot be read.
    if (RecordHeader.Id != expected) Fail(kErrUnsupportedDrawing);
    std::unique_ptr<TBaseRecord> next = LoadRecord(DataStream, RecordHeader);
    std::unique_ptr<TBaseClientData> data;
    if (expected == kIdObj) {
      auto obj = std::make_unique<TMsObj>();
      obj->FGlobals = FGlobals;
      data = std::move(obj);
    } else {
      data = std::make_unique<TTXO>();
    }
    // The client data may read further records itself, such as a chart substream or IMDATA, and it
    // leaves RecordHeader at the record after them.
    data->LoadFromStream(DataStream, RecordHeader, SST, std::move(next));
    FRecordCache.MaxObjId = std::max(FRecordCache.MaxObjId, data->GetId());
    TBaseClientData* held = data.get();
    waiting->AssignClientData(std::move(data));
    // The loader is resumed before the leftover CONTINUE data is fed, since FeedChain fails on a
    // loader that still waits.
    loader.ClientDataAssigned();
    if (held->RemainingData) FeedChain(loader, held->RemainingData.get());
  }
  FDgContainer = loader.TakeRoot();
  Finish();
}

void TDrawing::Finish() {
  auto& shapes = FRecordCache.Shape;
  // Sorting by id lets lower_bound find shapes; the stable sort makes the first shape in file
  // order win among equal ids.
  std::stable_sort(shapes.begin(), shapes.end(),
                   [](const TEscherSPRecord* a, const TEscherSPRecord* b) { return a->ShapeId() < b->ShapeId(); });
  if (!FRecordCache.Solver) return;
  for (const auto& r : FRecordCache.Solver->FContainedRecords) {
    auto* rule = dynamic_cast<TRuleRecord*>(r.get());
    if (!rule) continue;
    rule->Shapes.clear();
    for (std::uint32_t id : rule->ShapeIds()) {
      auto it = std::lower_bound(shapes.begin(), shapes.end(), id,
                                 [](const TEscherSPRecord* s, std::uint32_t v) { return s->ShapeId() < v; });
      // One entry per id, nullptr when no shape has it, so Shapes lines up with ShapeIds.
      rule->Shapes.push_back(it != shapes.end() && (*it)->ShapeId() == id ? *it : nullptr);
    }
  }
}

const TEscherOPTRecord& TDrawing::Opt(std::size_t Index) const {
  // Index counts OPT records with a blip reference, in the order their data completed; an index
  // past the end fails.
  if (Index >= FRecordCache.Blip.size()) Fail(kErrLogical);
  return *FRecordCache.Blip[Index];
}

// Returns the ancestor of r, or r itself, whose parent is the patriarch; it gives nullptr when r
// is not under the patriarch or is the patriarch itself.
TEscherRecord* PatriarchChild(const TEscherRecord* r) {
  if (!r || !r->DwgCache) return nullptr;
  const TEscherRecord* patriarch = r->DwgCache->Patriarch;
  if (!patriarch) return nullptr;
  // Walks up at most the capped depth of the tree.
  while (r && r->FParent && r->FParent != patriarch) r = r->FParent;
  if (!r || r->FParent != patriarch) return nullptr;
  return const_cast<TEscherRecord*>(r);
}

TEscherSpContainerRecord* TDrawing::TopShape(const TEscherRecord* r) const {
  return dynamic_cast<TEscherSpContainerRecord*>(PatriarchChild(r));
}

TClientAnchor TDrawing::GetAnchor(std::size_t Index) const {
  const TEscherSpContainerRecord* sp = TopShape(&Opt(Index));
  // A picture whose top shape has no client anchor gets an all-zero anchor.
  if (!sp || !sp->ClientAnchor) return {};
  return sp->ClientAnchor->Anchor();
}

int TDrawing::GetDrawingRow(std::size_t Index) const { return GetAnchor(Index).Row1; }

std::u16string TDrawing::GetDrawingName(std::size_t Index) const { return Opt(Index).FShapeName; }

void TDrawing::GetDrawingFromStream(std::size_t Index, std::vector<std::uint8_t>& Data, TXlsImgTypes& DataType) const {
  const TEscherOPTRecord& opt = Opt(Index);
  // Exactly one resolved blip reference is required; anything else fails.
  if (opt.BlipPtr.size() != 1 || !opt.BlipPtr[0]) Fail(kErrEscherProcess);
  if (!BlipStoredData(*opt.BlipPtr[0], Data, DataType)) Fail(kErrEscherProcess);
}

TXlsPicture TDrawing::GetPicture(std::size_t Index) const {
  const TEscherOPTRecord& opt = Opt(Index);
  TXlsPicture p;
  p.Anchor = GetAnchor(Index);
  p.Name = opt.FShapeName;
  // Anchor and name are always filled. With no single resolved blip the type and data stay at
  // their defaults, and a blip that cannot be decoded is marked unknown with no data.
  if (opt.BlipPtr.size() == 1 && opt.BlipPtr[0] && !BlipPicture(*opt.BlipPtr[0], p)) {
    p.Type = TXlsImgTypes::xli_Unknown;
    p.TypeName = "unknown";
    p.Data.clear();
  }
  return p;
}

TEscherClientDataRecord* TDrawing::FindObjId(std::uint16_t ObjId) const {
  // An index over the object cache, extended as the cache grows: each record is
  // visited once however many lookups there are. The first record with an id wins.
  const auto& objs = FRecordCache.Obj;
  // A cache that shrank (after Reset) makes the index stale, so it is rebuilt from the start.
  if (FObjIndexed > objs.size()) {
    FObjIndex.clear();
    FObjIndexed = 0;
  }
  for (; FObjIndexed < objs.size(); ++FObjIndexed) {
    TEscherClientDataRecord* r = objs[FObjIndexed];
    if (!r->ClientData) continue;  // no id yet; cannot be found until loaded
    // emplace keeps an existing key, so the first record with an id is the one found.
    FObjIndex.emplace(r->ObjId(), r);
  }
  auto it = FObjIndex.find(ObjId);
  return it == FObjIndex.end() ? nullptr : it->second;
}

void TDrawing::SaveObjectCoords(const TSheetSizes& aSheet) {
  std::vector<TEscherClientAnchorRecord*> anchors;
  int maxCol = 0, maxRow = 0;
  for (TEscherClientAnchorRecord* a : FRecordCache.Anchor) {
    const TClientAnchor c = a->Anchor();
    // Anchors whose Flag has neither low bit set are left unchanged and do not widen the tables.
    if ((c.Flag & 3) == 0) continue;
    anchors.push_back(a);
    maxCol = std::max<int>(maxCol, std::max(c.Col1, c.Col2));
    maxRow = std::max<int>(maxRow, std::max(c.Row1, c.Row2));
  }
  if (anchors.empty()) return;
  // Prefix sums: one pass over the columns and rows reached, then each corner is O(1).
  std::vector<std::int64_t> colStart(std::size_t(maxCol) + 2, 0), rowStart(std::size_t(maxRow) + 2, 0);
  for (int c = 0; c <= maxCol; ++c) colStart[std::size_t(c) + 1] = colStart[std::size_t(c)] + aSheet.ColWidth(c);
  for (int r = 0; r <= maxRow; ++r) rowStart[std::size_t(r) + 1] = rowStart[std::size_t(r)] + aSheet.RowHeight(r);
  auto x = [&](int col, int dx) {
    const std::int64_t w = colStart[std::size_t(col) + 1] - colStart[std::size_t(col)];
    // dx is in 1/1024 of the column width, rounded: for a 2048-wide column, dx 512 gives (512 *
    // 2048 + 512) / 1024 = 1024.
    return colStart[std::size_t(col)] + (std::int64_t(dx) * w + 512) / 1024;
  };
  auto y = [&](int row, int dy) {
    const std::int64_t h = rowStart[std::size_t(row) + 1] - rowStart[std::size_t(row)];
    // dy is in 1/255 of the row height, rounded: for a 255-high row, dy 128 gives (128 * 255 * 2 +
    // 255) / 510 = 128.
    return rowStart[std::size_t(row)] + (std::int64_t(dy) * h * 2 + 255) / 510;
  };
  for (TEscherClientAnchorRecord* a : anchors) {
    const TClientAnchor c = a->Anchor();
    // SaveRect is stored as x1, x2, y1, y2.
    a->SaveRect = {x(c.Col1, c.Dx1), x(c.Col2, c.Dx2), y(c.Row1, c.Dy1), y(c.Row2, c.Dy2)};
  }
}

// ---- pictures ----

namespace {

// Where the embedded blip record of a store entry starts: after the entry's name.
bool BlipRecord(const TEscherBSERecord& aBse, TEscherRecordHeader& h, std::size_t& dataStart, std::size_t& dataEnd) {
  // A store entry has a fixed 36-byte head with the name length in byte 33, then the name, and
  // then the embedded blip record's own 8-byte header.
  const auto& d = aBse.Data;
  if (d.size() < 36) return false;
  const std::size_t nameLen = d[33];
  const std::size_t at = 36 + nameLen;
  if (d.size() < at + 8) return false;
  h = TEscherRecordHeader::FromBytes(d.data() + at);
  // Only ids in the blip range are taken as an embedded image.
  if (h.Id < 0xF018 || h.Id > 0xF117) return false;
  dataStart = at + 8;
  // The end is clamped to the bytes the entry really holds, so a larger declared size only
  // shortens what is read.
  dataEnd = dataStart + std::min<std::size_t>(h.Size, d.size() - dataStart);
  return true;
}

// Base instances of the blip kinds; instance + 1 carries a second identifier.
bool HasSecondUid(std::uint16_t instance) {
  // Masking bit 0 lets base and base + 1 share a case; only the odd instance of a listed pair has
  // the second identifier.
  switch (instance & ~1u) {
    case 0x3D4: case 0x216: case 0x542: case 0x46A: case 0x6E2: case 0x6E0: case 0x7A8: case 0x6E4:
      return instance & 1;
    default:
      return false;
  }
}

const char* TypeName(std::uint8_t blipType) {
  switch (blipType) {
    case 2: return "emf";
    case 3: return "wmf";
    case 4: return "pict";
    case 5: return "jpeg";
    case 6: return "png";
    case 7: return "bmp";
    case 0x11: return "tiff";
    default: return "unknown";
  }
}

TXlsImgTypes ImgType(std::uint8_t blipType) {
  switch (blipType) {
    case 2: return TXlsImgTypes::xli_Emf;
    case 3: return TXlsImgTypes::xli_Wmf;
    case 5: return TXlsImgTypes::xli_Jpeg;
    case 6: return TXlsImgTypes::xli_Png;
    case 7: return TXlsImgTypes::xli_Bmp;
    default: return TXlsImgTypes::xli_Unknown;
  }
}

bool IsMetafile(std::uint8_t blipType) { return blipType >= 2 && blipType <= 4; }

// Inflates at most Expected bytes (capped, so a small block cannot ask for gigabytes).
bool Inflate(const std::uint8_t* p, std::size_t n, std::uint32_t expected, std::vector<std::uint8_t>& out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  // The cap is the declared size, or four times the input when none is given, and never more than
  // 64 MiB; for example, no declared size and 1000 input bytes give 4000.
  const std::size_t cap = std::min<std::size_t>(expected ? expected : n * 4, std::size_t(64) << 20);
  out.clear();
  std::uint8_t buf[16384];
  z.next_in = const_cast<Bytef*>(p);
  z.avail_in = static_cast<uInt>(n);
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = buf;
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
    if (out.size() > cap) break;
    // All input used while output space was left means inflate can make no more progress.
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) break;
  }
  inflateEnd(&z);
  if (out.size() > cap) out.resize(cap);
  // A stream cut short still counts as success when it produced some bytes.
  return rc == Z_STREAM_END || !out.empty();
}

}  // namespace

std::vector<std::uint8_t> BmpFromDib(const std::uint8_t* Dib, std::size_t Size) {
  // Prepends the 14-byte file header: "BM", the file size at 2 and the pixel data offset at 10.
  std::vector<std::uint8_t> out(14, 0);
  out[0] = 'B';
  out[1] = 'M';
  const std::uint64_t fileSize = 14 + std::uint64_t(Size);
  std::uint64_t offset = 14;
  if (Size >= 4) {
    const std::uint32_t headerSize = GetU32(Dib, Size, 0);
    offset += headerSize;
    if (headerSize >= 40 && Size >= 36) {
      const std::uint16_t bits = GetU16(Dib, Size, 14);
      const std::uint32_t compression = GetU32(Dib, Size, 16);
      std::uint64_t colors = GetU32(Dib, Size, 32);
      if (colors == 0 && bits <= 8) colors = std::uint64_t(1) << bits;
      // Compression 3 or 6 with a 40-byte header adds 12 or 16 bytes of colour masks before the
      // palette.
      if (headerSize == 40 && (compression == 3 || compression == 6)) offset += compression == 3 ? 12 : 16;
      // Example: a 40-byte header at 8 bits with 0 colours gives 256 palette entries and an offset
      // of 14 + 40 + 1024 = 1078.
      offset += colors * 4;
    } else if (headerSize == 12 && Size >= 12) {
      const std::uint16_t bits = GetU16(Dib, Size, 10);
      // A 12-byte core header has 3-byte palette entries instead of 4.
      if (bits <= 8) offset += (std::uint64_t(1) << bits) * 3;
    }
  }
  // The offset is clamped so it never points past the file.
  offset = std::min(offset, fileSize);
  SetU32(out.data(), out.size(), 2, static_cast<std::uint32_t>(std::min<std::uint64_t>(fileSize, 0xFFFFFFFFu)));
  SetU32(out.data(), out.size(), 10, static_cast<std::uint32_t>(offset));
  out.insert(out.end(), Dib, Dib + Size);
  return out;
}

bool BlipStoredData(const TEscherBSERecord& aBse, std::vector<std::uint8_t>& Data, TXlsImgTypes& DataType) {
  Data.clear();
  DataType = ImgType(aBse.BlipTypeWin32());
  TEscherRecordHeader h;
  std::size_t start = 0, end = 0;
  if (!BlipRecord(aBse, h, start, end)) return false;
  const std::uint8_t type = aBse.BlipTypeWin32();
  // Metafiles skip only the identifiers, so the bytes start at the 34-byte header that BlipPicture
  // reads; bitmaps also skip the one byte after them.
  std::size_t skip = (IsMetafile(type) ? 16 : 17) + (HasSecondUid(h.Instance()) ? 16 : 0);
  if (end - start < skip) return false;
  const std::uint8_t* p = aBse.Data.data() + start + skip;
  const std::size_t n = end - start - skip;
  if (DataType == TXlsImgTypes::xli_Bmp) Data = BmpFromDib(p, n);
  else Data.assign(p, p + n);
  return true;
}

bool BlipPicture(const TEscherBSERecord& aBse, TXlsPicture& aPicture) {
  const std::uint8_t type = aBse.BlipTypeWin32();
  aPicture.Type = ImgType(type);
  aPicture.TypeName = TypeName(type);
  aPicture.Data.clear();
  TEscherRecordHeader h;
  std::size_t start = 0, end = 0;
  if (!BlipRecord(aBse, h, start, end)) return false;
  const std::size_t uid = 16 + (HasSecondUid(h.Instance()) ? 16 : 0);
  const std::uint8_t* base = aBse.Data.data() + start;
  const std::size_t n = end - start;
  if (IsMetafile(type)) {
    // Identifier(s), then the 34-byte metafile header: uncompressed size at 0,
    // compressed size at 28, compression flag at 32 (0 deflate, 0xFE none).
    if (n < uid + 34) return false;
    const std::uint8_t* m = base + uid;
    const std::uint32_t full = GetU32(m, 34, 0);
    const std::uint32_t saved = GetU32(m, 34, 28);
    const std::uint8_t compression = m[32];
    const std::size_t avail = n - uid - 34;
    // The stored size is clamped to the bytes present, so a short entry gives a truncated image
    // rather than a failure.
    const std::size_t stored = std::min<std::size_t>(saved, avail);
    if (compression == 0) {
      if (!Inflate(m + 34, stored, full, aPicture.Data)) return false;
    } else {
      aPicture.Data.assign(m + 34, m + 34 + stored);
    }
    return !aPicture.Data.empty();
  }
  if (n < uid + 1) return false;
  // Bitmaps have one byte after the identifiers and then the image; a DIB becomes a full BMP file.
  const std::uint8_t* p = base + uid + 1;
  const std::size_t size = n - uid - 1;
  if (type == 7) aPicture.Data = BmpFromDib(p, size);
  else aPicture.Data.assign(p, p + size);
  return !aPicture.Data.empty();
}

}  // namespace xls
