#include "xls/records/record_reader.h"

namespace xls {

void ReadRecordHeader(TRecordStream& DataStream, TRecordHeader& RecordHeader) {
  if (DataStream.NextEof(3)) {
    RecordHeader = {kIdEof, 0};
    return;
  }
  std::uint8_t h[4];
  DataStream.ReadMem(h, 4);
  TByteCursor c(h, 4);
  RecordHeader.Id = c.U16();
  RecordHeader.Size = c.U16();
}

namespace {
std::vector<std::uint8_t> ReadBody(TRecordStream& DataStream, std::uint16_t Size) {
  std::vector<std::uint8_t> data(Size);
  if (Size > 0) DataStream.ReadMem(data.data(), Size);
  return data;
}
}  // namespace

void ReadRecordBody(TRecordStream& DataStream, TRecordHeader& RecordHeader, std::vector<std::uint8_t>& Body) {
  Body.resize(RecordHeader.Size);
  if (RecordHeader.Size > 0) DataStream.ReadMem(Body.data(), RecordHeader.Size);
  if (RecordHeader.Id == kIdFilePass) Fail(kErrPasswordProtected);
  ReadRecordHeader(DataStream, RecordHeader);
}

const std::uint8_t* ReadRecordBodyInPlace(TRecordStream& DataStream, TRecordHeader& RecordHeader,
                                          std::vector<std::uint8_t>& Body) {
  const std::size_t size = RecordHeader.Size;
  // With four bytes after the body the next header is read whole, as ReadRecordHeader
  // would.
  if (RecordHeader.Id != kIdFilePass)
    if (const std::uint8_t* p = DataStream.Take(size + 4)) {
      TByteCursor c(p + size, 4);
      RecordHeader.Id = c.U16();
      RecordHeader.Size = c.U16();
      return p;
    }
  ReadRecordBody(DataStream, RecordHeader, Body);
  return Body.data();
}

namespace {

// Joins the CONTINUE records, or the companion record, that follow record; the header
// after it is in RecordHeader.
void JoinFollowers(TRecordStream& DataStream, TRecordHeader& RecordHeader, TBaseRecord& record) {
  if (RecordHeader.Id == kIdContinue) {
    // Each CONTINUE costs at least 4 bytes of the stream, so the chain is bounded by
    // the stream's size.
    TBaseRecord* tail = &record;
    while (RecordHeader.Id == kIdContinue) {
      auto next = std::make_unique<TContinueRecord>(kIdContinue, ReadBody(DataStream, RecordHeader.Size));
      TBaseRecord* added = next.get();
      tail->AddContinue(std::move(next));
      tail = added;
      ReadRecordHeader(DataStream, RecordHeader);
    }
  } else if (IsCompanionId(RecordHeader.Id)) {
    // A companion accepted for attaching is loaded here; it may bring its own (a
    // TABLE's STRING), and none accepts one of its own kind, so the nesting is short.
    switch (record.AcceptCompanion(RecordHeader.Id)) {
      case TCompanion::Refuse:
        Fail(kErrFileInvalid);
      case TCompanion::Attach:
        record.AttachCompanion(LoadRecord(DataStream, RecordHeader));
        break;
      case TCompanion::Follows:
        break;
    }
  }
}

}  // namespace

std::unique_ptr<TBaseRecord> FinishRecord(TRecordStream& DataStream, TRecordHeader& RecordHeader, std::uint16_t aId,
                                          std::vector<std::uint8_t> aBody) {
  std::unique_ptr<TBaseRecord> record = DataStream.Maker()(aId, std::move(aBody));
  JoinFollowers(DataStream, RecordHeader, *record);
  return record;
}

std::unique_ptr<TBaseRecord> LoadRecord(TRecordStream& DataStream, TRecordHeader& RecordHeader) {
  std::vector<std::uint8_t> data = ReadBody(DataStream, RecordHeader.Size);
  if (RecordHeader.Id == kIdFilePass) Fail(kErrPasswordProtected);
  std::unique_ptr<TBaseRecord> record = DataStream.Maker()(RecordHeader.Id, std::move(data));
  ReadRecordHeader(DataStream, RecordHeader);
  JoinFollowers(DataStream, RecordHeader, *record);
  return record;
}

}  // namespace xls
