#include "xls/sheet/worksheet.h"

#include "xls/records/record_factory.h"
#include "xls/sheet/sst.h"

namespace xls {

namespace {
constexpr std::uint16_t kIdWindow2 = 0x023E;
constexpr std::uint16_t kIdObj = 0x005D;
}  // namespace

void TWorkSheet::Clear() {
  TSheet::Clear();
  FMiscRecords1.Clear();
  FMiscRecords2.Clear();
  FEmbeddedCharts.clear();
  FAfterWindow2 = false;
}

std::int64_t TWorkSheet::TotalSize() const {
  return TSheet::TotalSize() + FMiscRecords1.TotalSize() + FMiscRecords2.TotalSize();
}

void TWorkSheet::LoadFromStream(TRecordStream& DataStream, TRecordHeader& RecordHeader,
                                std::unique_ptr<TBOFRecord> First, TSST& SST) {
  Clear();
  FLoadSST = &SST;
  std::uint16_t id;
  std::uint16_t lastId = 0;
  do {
    id = RecordHeader.Id;
    std::unique_ptr<TBaseRecord> record = LoadRecord(DataStream, RecordHeader);
    if (id == kIdBof) {
      // A chart embedded in the drawing follows its OBJ record as a substream of its
      // own; anywhere else a BOF is damage.
      auto* bof = dynamic_cast<TBOFRecord*>(record.get());
      if (lastId != kIdObj || !bof || bof->GetBOFType() != kBofChart) Fail(kErrFileInvalid);
      record.release();
      auto chart = std::make_unique<TVntChart>(FWorkbookGlobals);
      chart->LoadFromStream(DataStream, RecordHeader, std::unique_ptr<TBOFRecord>(bof), SST);
      FEmbeddedCharts.push_back(std::move(chart));
      lastId = id;
      continue;
    }
    lastId = id;
    if (dynamic_cast<TIgnoreRecord*>(record.get())) continue;
    Dispatch(std::move(record));
  } while (id != kIdEof);
  FBOF = std::move(First);
}

void TWorkSheet::Dispatch(std::unique_ptr<TBaseRecord> aRecord) {
  if (auto* label = dynamic_cast<TLabelSSTRecord*>(aRecord.get())) label->AttachToSST(*FLoadSST);
  if (aRecord->Id == kIdEof) {
    SetEOF(std::move(aRecord));
    return;
  }
  if (aRecord->Id == kIdWindow2) FAfterWindow2 = true;
  (FAfterWindow2 ? FMiscRecords2 : FMiscRecords1).Add(std::move(aRecord));
}

void TWorkSheet::SaveToStream(TStream& DataStream) const {
  if (FBOF) FBOF->SaveToStream(DataStream);
  FMiscRecords1.SaveToStream(DataStream);
  FMiscRecords2.SaveToStream(DataStream);
  if (FEOF) FEOF->SaveToStream(DataStream);
}

void TWorkSheet::SaveRangeToStream(TStream& DataStream, int, const TXlsCellRange&) const { SaveToStream(DataStream); }

}  // namespace xls
