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

// Reads the next 4-byte header, or supplies an empty EOF header when fewer than 4
// bytes are left.
void ReadRecordHeader(TRecordStream& DataStream, TRecordHeader& RecordHeader);

}  // namespace xls
