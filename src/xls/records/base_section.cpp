#include "xls/records/base_section.h"

#include "xls/records/record_reader.h"

namespace xls {

TBOFRecord::TBOFRecord(std::uint16_t aId, std::vector<std::uint8_t> aData) : TBaseRecord(aId, std::move(aData)) {
  if (Data.size() < 2 || GetU16(0) != 0x0600) Fail(kErrInvalidVersion);
}

void TBaseSection::Clear() {
  FBOF.reset();
  FEOF.reset();
}

std::int64_t TBaseSection::TotalSize() const {
  return (FBOF ? FBOF->TotalSize() : 0) + (FEOF ? FEOF->TotalSize() : 0);
}

std::int64_t TBaseSection::TotalRangeSize(int, const TXlsCellRange&) const { return TBaseSection::TotalSize(); }

void TBaseSection::SetEOF(std::unique_ptr<TBaseRecord> aRecord) {
  if (auto* eof = dynamic_cast<TEOFRecord*>(aRecord.get())) {
    aRecord.release();
    FEOF.reset(eof);
  } else {
    FEOF = std::make_unique<TEOFRecord>(aRecord->Id, std::move(aRecord->Data));
  }
}

void TBaseSection::LoadSection(TRecordStream& DataStream, TRecordHeader& RecordHeader,
                               std::unique_ptr<TBOFRecord> First) {
  Clear();
  std::uint16_t id;
  do {
    id = RecordHeader.Id;
    std::unique_ptr<TBaseRecord> record = LoadRecord(DataStream, RecordHeader);
    if (id == kIdBof) Fail(kErrFileInvalid);
    if (dynamic_cast<TIgnoreRecord*>(record.get())) continue;
    Dispatch(std::move(record));
  } while (id != kIdEof);
  FBOF = std::move(First);
}

}  // namespace xls
