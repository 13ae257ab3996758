/*
 * Loads a workbook from a record stream. The globals section and each sheet section start with a
 * BOF record whose type decides what reads the rest. Loading stops once as many sheets as
 * BOUNDSHEET records are loaded, or when the stream ends. TOle2RecordStream sits between the
 * compound file and the record reader: it buffers reads ahead and hands out both copies and direct
 * pointers into its buffer. Each sheet gets a pointer to the globals and loads into the globals'
 * shared string table, which is sorted once loading ends.
 */
#include "xls/book/workbook.h"

#include <algorithm>
#include <cstring>

#include "base/downcast.h"
#include "xls/book/record_factory.h"
#include "xls/sheet/worksheet.h"
#include "xls/storage/ole2_file.h"

namespace xls {

TOle2RecordStream::TOle2RecordStream(TOle2File& f) : TRecordStream(MakeRecord), f_(f) {}
void TOle2RecordStream::ReadMem(void* Dest, std::size_t Count) {
  auto* dest = static_cast<std::uint8_t*>(Dest);
  // The bytes of buf_ from at_ onward are read but not yet handed out. A request that fits within
  // them is served by a plain copy.
  const std::size_t have = buf_.size() - at_;
  if (Count <= have) {
    if (Count > 0) std::memcpy(dest, buf_.data() + at_, Count);
    at_ += Count;
    return;
  }
  // The rest of the request comes from the container, with what follows it; the
  // position does not move when the stream ends first.
  const std::size_t need = Count - have;
  const std::int64_t left = f_.Length() - f_.Position();
  if (static_cast<std::int64_t>(need) > left) Fail(kErrEndOfStream, {static_cast<std::int64_t>(need) - left});
  constexpr std::size_t kPiece = 1 << 16;
  // The piece is the larger of 64 KiB and the shortfall, capped at what the container has left.
  // Example: with 10 bytes buffered, Count 30 and 100000 left, need is 20 and 65536 bytes are
  // read.
  next_.resize(static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(std::max(kPiece, need)))));
  try {
    f_.ReadMem(next_.data(), next_.size());
  } catch (const EExcelException&) {
    // A damaged stretch further on must fail only once a record reaches it: read just
    // what was asked for, as if there were no read-ahead.
    f_.ReadMem(dest + have, need);
    if (have > 0) std::memcpy(dest, buf_.data() + at_, have);
    buf_.clear();
    at_ = 0;
    return;
  }
  if (have > 0) std::memcpy(dest, buf_.data() + at_, have);
  std::memcpy(dest + have, next_.data(), need);
  // Swapping keeps the old buffer's storage for reuse as the next piece.
  buf_.swap(next_);
  at_ = need;
}

const std::uint8_t* TOle2RecordStream::Take(std::size_t Count) {
  // The pointer points into buf_, so a later ReadMem that refills the buffer can overwrite it. A
  // request larger than the buffered bytes returns null without reading from the container.
  if (Count > buf_.size() - at_) return nullptr;
  const std::uint8_t* p = buf_.data() + at_;
  at_ += Count;
  return p;
}

bool TOle2RecordStream::NextEof(int Count) const { return f_.Length() - Position() <= Count; }

std::int64_t TOle2RecordStream::Position() const {
  // The reader's position is the container's position minus the bytes buffered but not yet handed
  // out.
  return f_.Position() - static_cast<std::int64_t>(buf_.size() - at_);
}

TWorkbook::TWorkbook() : FGlobals(std::make_unique<TWorkbookGlobals>()) {}

TWorkbook::~TWorkbook() {
  // Sheets hold references into the globals' string table: free them first.
  FSheets.Clear();
}

void TWorkbook::LoadFromStream(TOle2File& DataStream) {
  TOle2RecordStream s(DataStream);
  LoadFromRecordStream(s);
}

void TWorkbook::LoadFromRecordStream(TRecordStream& DataStream) {
  FSheets.Clear();
  FGlobals->Clear();
  TRecordHeader header;
  ReadRecordHeader(DataStream, header);
  // Loading stops when 3 or fewer bytes remain or a header with id 0 is read.
  while (!DataStream.NextEof(3) && header.Id != 0) {
    const std::uint16_t id = header.Id;
    std::unique_ptr<TBaseRecord> record = LoadRecord(DataStream, header);
    // Every section must open with BOF. Any other record at this level except EOF fails the load.
    if (id == kIdBof) {
      std::unique_ptr<TBOFRecord> first = TakeAs<TBOFRecord>(record);
      if (!first) Fail(kErrFileInvalid);
      const std::uint16_t type = first->GetBOFType();
      if (type == kBofGlobals) {
        // A second globals section would empty the string table that the sheets
        // already loaded point into.
        if (FGlobals->FBOF) Fail(kErrFileInvalid);
        FGlobals->LoadFromStream(DataStream, header, std::move(first), FGlobals->FSST);
      } else {
        std::unique_ptr<TSheet> sheet;
        if (type == kBofWorksheet) {
          auto ws = std::make_unique<TWorkSheet>(FGlobals.get());
          // Worksheets get a pointer to the drawing group kept in the globals.
          ws->FDrawing.FDrawingGroup = &FGlobals->FDrawingGroup;
          sheet = std::move(ws);
        } else if (type == kBofChart)
          sheet = std::make_unique<TVntChart>(FGlobals.get());
        else
          sheet = std::make_unique<TVntUnsupportedSheet>(FGlobals.get());
        TSheet* s = sheet.get();
        FSheets.Add(std::move(sheet));
        s->LoadFromStream(DataStream, header, std::move(first), FGlobals->FSST);
      }
    } else if (id != kIdEof) {
      Fail(kErrFileInvalid);
    }
    const std::size_t expected = FGlobals->GetSheetCount();
    // With a nonzero sheet count, records after the last expected sheet are not read. With a count
    // of zero, loading runs to the end of the stream.
    if (expected > 0 && FSheets.Count() >= expected) break;
  }
  FGlobals->FSST.Sort();
}

void TWorkbook::SetActiveSheet(int Value) {
  // The sheets' selected flags live in their WINDOW2 records.
  for (std::size_t i = 0; i < FSheets.Count(); ++i)
    if (TWindow2Record* w2 = FSheets[i]->FWindow2; w2 && w2->DataSize() >= 2)
      w2->SetSelected(static_cast<int>(i) == Value);
  FGlobals->SetActiveSheet(Value);
}

bool TWorkbook::IsWorksheet(std::size_t Index) const {
  // Returns false both for an index out of range and for sheets that are not worksheets, such as
  // charts.
  return Index < FSheets.Count() && dynamic_cast<TWorkSheet*>(FSheets[Index]) != nullptr;
}

TWorkSheet* TWorkbook::GetWorkSheets(std::size_t Index) const {
  if (Index >= FSheets.Count())
    FailIndex(static_cast<std::int64_t>(Index), "WorkSheets", 0, static_cast<std::int64_t>(FSheets.Count()) - 1);
  auto* ws = dynamic_cast<TWorkSheet*>(FSheets[Index]);
  if (!ws) Fail(kErrInvalidTypecast);
  return ws;
}

void LoadWorkbookFile(const std::string& aPath, TWorkbook& aWorkbook) {
  TFileStream in(aPath, TFileStream::Mode::ReadOnly);
  TOle2File ole(in);
  ole.SelectStream("Workbook");
  aWorkbook.LoadFromStream(ole);
}

}  // namespace xls
