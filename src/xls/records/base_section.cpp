/*
 * Reads one BOF...EOF section: LoadSection clears the section, then hands each record in turn to
 * the plain-record hook, the nested-section hook or the subclass's Dispatch until the EOF.
 * TBOFRecord refuses any stream whose version is not BIFF8.
 */
#include "xls/records/base_section.h"

#include "base/downcast.h"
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
  FEOF = TakeAs<TEOFRecord>(aRecord);
  // A record of another class is rebuilt as an EOF from its id and body; its continuation chain is
  // not carried over.
  if (!FEOF) FEOF = std::make_unique<TEOFRecord>(aRecord->Id, std::move(aRecord->Data));
}

std::unique_ptr<TBaseRecord> TSectionLoad::Next() { return LoadRecord(Stream, Header); }

bool TBaseSection::LoadSubsection(std::unique_ptr<TBOFRecord>, TSectionLoad&) { return false; }

bool TBaseSection::TakePlainRecord(TSectionLoad&) { return false; }

void TBaseSection::LoadSection(TRecordStream& DataStream, TRecordHeader& RecordHeader,
                               std::unique_ptr<TBOFRecord> First) {
  Clear();
  TSectionLoad load{DataStream, RecordHeader};
  std::uint16_t previous = 0;
  while (true) {
    const std::uint16_t id = RecordHeader.Id;
    // PreviousId is set before TakePlainRecord, so plain records count as the previous record too.
    // It is 0 for the first record.
    load.PreviousId = previous;
    previous = id;
    if (TakePlainRecord(load)) continue;
    std::unique_ptr<TBaseRecord> record = LoadRecord(DataStream, RecordHeader);
    if (id == kIdBof) {
      auto bof = TakeAs<TBOFRecord>(record);
      if (!bof || !LoadSubsection(std::move(bof), load)) Fail(kErrFileInvalid);
      continue;
    }
    if (dynamic_cast<TIgnoreRecord*>(record.get())) continue;
    if (id == kIdEof) {
      SetEOF(std::move(record));
      break;
    }
    Dispatch(std::move(record), load);
  }
  // FBOF is set only after the EOF, so it is still null while Dispatch runs; if the load fails,
  // First is freed.
  FBOF = std::move(First);
}

}  // namespace xls
