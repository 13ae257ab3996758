/*
 * Loads the client data that interrupts a sheet's drawing stream. That is either an OBJ, with its
 * sub-records and any chart substream or IMDATA after it, or a TXO, whose text and formatting runs
 * are decoded from its CONTINUE records. The CONTINUE records left after that data are handed back
 * as RemainingData for the drawing loader. NOTE records are held per row and linked to their
 * comment shapes once the drawing is loaded, and picture positions are grouped by row in sorted
 * order.
 */
#include "xls/sheet/drawing_objects.h"

#include <algorithm>

#include "base/downcast.h"
#include "xls/records/base_section.h"
#include "xls/records/record_reader.h"
#include "xls/sheet/escher.h"
#include "xls/sheet/sheet.h"

namespace xls {

namespace {

template <typename T>
std::unique_ptr<T> AsClass(std::unique_ptr<TBaseRecord> r) {
  // A record that already has type T is reused; otherwise a T is built from the same id and bytes,
  // and it takes over the CONTINUE chain.
  if (auto p = TakeAs<T>(r)) return p;
  auto made = std::make_unique<T>(r->Id, std::move(r->Data));
  made->Continue = std::move(r->Continue);
  return made;
}

// Detaches the chain that starts after `last` (or the whole chain when last is the head).
std::unique_ptr<TContinueRecord> DetachAfter(TBaseRecord& head, const TBaseRecord* last) {
  // Returns nullptr and leaves the chain intact when last is not in it.
  for (TBaseRecord* r = &head; r; r = r->Continue.get())
    if (r == last) return std::move(r->Continue);
  return nullptr;
}

}  // namespace

// ---- OBJ ----

TMsObj::TMsObj() = default;
TMsObj::~TMsObj() = default;

std::uint16_t TMsObj::ObjRecord() const { return kIdObj; }

void TMsObj::LoadFromStream(TRecordStream& DataStream, TRecordHeader& RecordHeader, TSST& SST,
                            std::unique_ptr<TBaseRecord> First) {
  FObjRecord = AsClass<TObjRecord>(std::move(First));
  // The OBJ's CONTINUE records are drawing data and are not part of the object.
  RemainingData = std::move(FObjRecord->Continue);
  const std::uint16_t type = FObjRecord->CmoType();
  if (type == 5) {
    // An embedded chart: its substream follows the OBJ record.
    if (RecordHeader.Id != kIdBof) Fail(kErrFileInvalid);
    // After the OBJ, RecordHeader already describes the next record, which for a chart must be a
    // chart BOF.
    std::unique_ptr<TBOFRecord> bof = TakeAs<TBOFRecord>(LoadRecord(DataStream, RecordHeader));
    if (!bof || bof->GetBOFType() != kBofChart) Fail(kErrFileInvalid);
    FChart = std::make_unique<TVntChart>(FGlobals);
    FChart->LoadFromStream(DataStream, RecordHeader, std::move(bof), SST);
    // The chart's leftover drawing data is used only when the OBJ itself carried none.
    if (!RemainingData) RemainingData = std::move(FChart->RemainingData);
  } else if (type == 8 && RecordHeader.Id == kIdImData) {
    FImData = LoadRecord(DataStream, RecordHeader);
  }
  // Sub-records: a type 9 (picture formula) is noted; the walk stops at the end
  // sub-record or where a length runs past the record.
  const auto& d = FObjRecord->Data;
  std::size_t pos = 0;
  // Each sub-record has a 16-bit type and a 16-bit length before its body; testing the size first
  // keeps size - 4 from wrapping.
  while (d.size() >= 4 && pos <= d.size() - 4) {
    const std::uint16_t ft = GetU16(d.data(), d.size(), pos);
    const std::uint16_t cb = GetU16(d.data(), d.size(), pos + 2);
    if (ft == 9) HasPictFmla = true;
    if (ft == 0) break;
    if (cb > d.size() - pos - 4) break;
    pos += 4 + cb;
  }
}

// ---- TXO ----

std::uint16_t TTXO::ObjRecord() const { return kIdTxo; }

void TTXO::LoadFromStream(TRecordStream&, TRecordHeader&, TSST&, std::unique_ptr<TBaseRecord> First) {
  FTxoRecord = AsClass<TTXORecord>(std::move(First));
  std::u16string text;
  // Decoding is done here only to find where the text and runs end; a null result (no CONTINUE, or
  // the text cut short) leaves the whole chain on the TXO.
  const TContinueRecord* rest = Decode(text, nullptr);
  if (rest) {
    // Find the record before `rest` and cut the chain there.
    const TBaseRecord* before = FTxoRecord.get();
    while (before && before->Continue.get() != rest) before = before->Continue.get();
    // When rest is the first CONTINUE (empty text), before is the TXO itself, and the whole chain
    // is detached.
    if (before) RemainingData = DetachAfter(*FTxoRecord, before);
  }
}

const TContinueRecord* TTXO::Decode(std::u16string& Text, std::vector<TTXORun>* Runs) const {
  Text.clear();
  if (!FTxoRecord) return nullptr;
  const TContinueRecord* first = FTxoRecord->Continue.get();
  if (!first) return nullptr;
  const std::uint16_t length = FTxoRecord->TextLength();
  if (length == 0) return first;
  if (first->Data.empty()) return nullptr;

  // The first CONTINUE starts with an options byte whose bit 0 selects 16-bit characters. The
  // characters follow from byte 1 and may run on into later CONTINUE records, and rec is left at
  // the record where they end.
  const TBaseRecord* rec = first;
  std::int64_t pos = 1;
  std::uint8_t option = first->Data[0];
  std::uint8_t wideState = (option & 1) ? 1 : 0;
  std::string shortText;
  std::u16string wideText;
  std::uint16_t read = 0;
  bool whole = true;
  try {
    ReadContinuedStr(rec, pos, shortText, length, read, option, wideState, wideText);
  } catch (const EExcelException&) {
    // A length longer than the records that hold the text: keep what is there.
    whole = false;
  }
  // wideState after the read says which buffer holds the text.
  Text = (wideState & 1) ? wideText : ShortToWide(shortText);
  if (!whole) return nullptr;

  // The runs sit in the record after the text, 8 bytes each. The count is limited by both
  // RunsLength and that record's size, so RunsLength 24 in a 16-byte record gives 2 runs.
  const TContinueRecord* runsRec = rec->Continue.get();
  const std::size_t runBytes = FTxoRecord->RunsLength();
  if (runBytes == 0 || !runsRec) return runsRec;
  const std::size_t count = std::min<std::size_t>(runBytes / 8, runsRec->Data.size() / 8);
  // Runs is cleared and filled only on this path; the earlier returns leave it as it was passed.
  if (Runs) {
    Runs->clear();
    for (std::size_t i = 0; i < count; ++i)
      Runs->push_back({GetU16(runsRec->Data.data(), runsRec->Data.size(), i * 8),
                       GetU16(runsRec->Data.data(), runsRec->Data.size(), i * 8 + 2)});
  }
  return runsRec->Continue.get();
}

std::u16string TTXO::GetText(std::vector<TTXORun>* Runs) const {
  std::u16string text;
  Decode(text, Runs);
  return text;
}

// ---- NOTE ----

std::u16string TNoteRecord::GetText() const {
  // The text is found by following a chain: the NOTE's client data record, its top-level shape
  // under the patriarch, that shape's client text box, and the box's TXO. Any missing link gives
  // empty text.
  TEscherRecord* top = PatriarchChild(Dwg);
  auto* container = dynamic_cast<TEscherContainerRecord*>(top);
  if (!container) return {};
  auto* box = container->FindRec<TEscherClientTextBoxRecord>();
  if (!box) return {};
  auto* txo = dynamic_cast<TTXO*>(box->ClientData.get());
  return txo ? txo->GetText() : std::u16string();
}

void TNoteList::AddRecord(std::unique_ptr<TNoteRecord> aRecord) {
  const std::size_t row = aRecord->GetRow();
  // Growing fills every new slot with an empty list, so each index below Count holds a list, which
  // Row and Find rely on.
  if (row >= FList.size()) {
    const std::size_t old = FList.size();
    FList.resize(row + 1);
    for (std::size_t i = old; i < FList.size(); ++i) FList[i] = std::make_unique<TNoteRecordList>();
  }
  FList[row]->Add(std::move(aRecord));
}

void TNoteList::FixDwgIds(const TDrawing& Drawing) {
  for (const auto& row : FList)
    for (std::size_t i = 0; i < row->Count(); ++i) {
      TNoteRecord* n = (*row)[i];
      // Id 0 is what client text boxes report; a note with it has no shape.
      n->Dwg = n->ObjId() == 0 ? nullptr : Drawing.FindObjId(n->ObjId());
    }
}

TNoteRecord* TNoteList::Find(int aRow, int aCol) const {
  // Negative rows and rows past the end give nullptr; the column is located by the row list's own
  // Find.
  if (aRow < 0 || std::size_t(aRow) >= FList.size()) return nullptr;
  std::size_t index = 0;
  if (!FList[std::size_t(aRow)]->Find(aCol, index)) return nullptr;
  return (*FList[std::size_t(aRow)])[index];
}

// ---- pictures by row ----

void TRowComments::Add(int aRow, std::int32_t aPos) {
  // lower_bound keeps FList sorted by row: a new row is inserted in its place, and the positions
  // for one row keep call order.
  auto it = std::lower_bound(FList.begin(), FList.end(), aRow,
                             [](const TCommentRowPos& e, int r) { return e.Row < r; });
  if (it == FList.end() || it->Row != aRow) it = FList.insert(it, TCommentRowPos{aRow, {}});
  it->Items.push_back(aPos);
}

const TCommentRowPos& TRowComments::GetItems(int aRow) const {
  auto it = std::lower_bound(FList.begin(), FList.end(), aRow,
                             [](const TCommentRowPos& e, int r) { return e.Row < r; });
  // A row with no entry gets EmptySlot, whose Row is 0 and whose Items is empty, so callers should
  // test Items rather than Row.
  return it != FList.end() && it->Row == aRow ? *it : EmptySlot;
}

}  // namespace xls
