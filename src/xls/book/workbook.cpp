#include "xls/book/workbook.h"

#include "base/downcast.h"
#include "xls/book/record_factory.h"
#include "xls/sheet/worksheet.h"
#include "xls/storage/ole2_file.h"

namespace xls {

TOle2RecordStream::TOle2RecordStream(TOle2File& f) : TRecordStream(MakeRecord), f_(f) {}
void TOle2RecordStream::ReadMem(void* Dest, std::size_t Count) { f_.ReadMem(Dest, Count); }
bool TOle2RecordStream::NextEof(int Count) const { return f_.NextEof(Count); }
std::int64_t TOle2RecordStream::Position() const { return f_.Position(); }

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
  while (!DataStream.NextEof(3) && header.Id != 0) {
    const std::uint16_t id = header.Id;
    std::unique_ptr<TBaseRecord> record = LoadRecord(DataStream, header);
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
