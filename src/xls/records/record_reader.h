// The record reader every section loads through: a body, its CONTINUE records and the
// companion records that travel with it, built by the stream's record maker.
#pragma once

#include <memory>

#include "xls/records/base_record.h"
#include "xls/records/record_stream.h"

namespace xls {

// Reads the body of the record whose header is in RecordHeader, builds it, joins the
// CONTINUE records and companion records that follow, and leaves the header of the
// next record in RecordHeader. A FILEPASS record stops the load.
std::unique_ptr<TBaseRecord> LoadRecord(TRecordStream& DataStream, TRecordHeader& RecordHeader);

// The two halves of LoadRecord for a reader that keeps some records without building
// an object for them. ReadRecordBody reads the body of the record whose header is in
// RecordHeader into Body (whose storage is reused) and leaves the next header in
// RecordHeader. A record whose next header is neither a CONTINUE nor a companion record
// stands alone and is whole; any other is given to FinishRecord, which builds it and
// joins what follows, as LoadRecord does.
void ReadRecordBody(TRecordStream& DataStream, TRecordHeader& RecordHeader, std::vector<std::uint8_t>& Body);
// The same without copying the body where the stream holds it and the next header in
// memory: the result points at the body, in the stream's buffer (valid until the next
// read) or in Body.
const std::uint8_t* ReadRecordBodyInPlace(TRecordStream& DataStream, TRecordHeader& RecordHeader,
                                          std::vector<std::uint8_t>& Body);
inline bool StandsAlone(const TRecordHeader& Next) { return Next.Id != kIdContinue && !IsCompanionId(Next.Id); }
std::unique_ptr<TBaseRecord> FinishRecord(TRecordStream& DataStream, TRecordHeader& RecordHeader, std::uint16_t aId,
                                          std::vector<std::uint8_t> aBody);

// Reads the next 4-byte header, or supplies an empty EOF header when fewer than 4
// bytes are left.
void ReadRecordHeader(TRecordStream& DataStream, TRecordHeader& RecordHeader);

}  // namespace xls
