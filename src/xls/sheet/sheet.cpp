#include "xls/sheet/sheet.h"

#include "xls/sheet/sst.h"

namespace xls {

namespace {
void SaveSection(const TBaseSection& s, const TBaseRecordList& records, TStream& DataStream) {
  if (s.FBOF) s.FBOF->SaveToStream(DataStream);
  records.SaveToStream(DataStream);
  if (s.FEOF) s.FEOF->SaveToStream(DataStream);
}
}  // namespace

void TVntChart::Clear() {
  TSheet::Clear();
  FChartRecords.Clear();
  RemainingData.reset();
}

std::int64_t TVntChart::TotalSize() const { return TSheet::TotalSize() + FChartRecords.TotalSize(); }

void TVntChart::LoadFromStream(TRecordStream& DataStream, TRecordHeader& RecordHeader,
                               std::unique_ptr<TBOFRecord> First, TSST& SST) {
  FLoadSST = &SST;
  LoadSection(DataStream, RecordHeader, std::move(First));
}

void TVntChart::Dispatch(std::unique_ptr<TBaseRecord> aRecord) {
  if (auto* label = dynamic_cast<TLabelSSTRecord*>(aRecord.get())) {
    label->AttachToSST(*FLoadSST);
    return;
  }
  if (aRecord->Id == kIdEof) {
    // CONTINUE records after a chart's EOF belong to the drawing that holds the chart.
    RemainingData = std::move(aRecord->Continue);
    SetEOF(std::move(aRecord));
    return;
  }
  FChartRecords.Add(std::move(aRecord));
}

void TVntChart::SaveToStream(TStream& DataStream) const { SaveSection(*this, FChartRecords, DataStream); }

void TVntChart::SaveRangeToStream(TStream& DataStream, int, const TXlsCellRange&) const {
  SaveToStream(DataStream);
}

void TVntUnsupportedSheet::Clear() {
  TSheet::Clear();
  FSheetRecords.Clear();
}

std::int64_t TVntUnsupportedSheet::TotalSize() const { return TSheet::TotalSize() + FSheetRecords.TotalSize(); }

void TVntUnsupportedSheet::LoadFromStream(TRecordStream& DataStream, TRecordHeader& RecordHeader,
                                          std::unique_ptr<TBOFRecord> First, TSST& SST) {
  FLoadSST = &SST;
  LoadSection(DataStream, RecordHeader, std::move(First));
}

void TVntUnsupportedSheet::Dispatch(std::unique_ptr<TBaseRecord> aRecord) {
  if (auto* label = dynamic_cast<TLabelSSTRecord*>(aRecord.get())) label->AttachToSST(*FLoadSST);
  if (aRecord->Id == kIdEof) {
    SetEOF(std::move(aRecord));
    return;
  }
  FSheetRecords.Add(std::move(aRecord));
}

void TVntUnsupportedSheet::SaveToStream(TStream& DataStream) const {
  SaveSection(*this, FSheetRecords, DataStream);
}

void TVntUnsupportedSheet::SaveRangeToStream(TStream& DataStream, int, const TXlsCellRange&) const {
  SaveToStream(DataStream);
}

}  // namespace xls
