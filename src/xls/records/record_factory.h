// The record factory and the record reader every section loads through.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "xls/records/base_record.h"
#include "xls/records/record_stream.h"

namespace xls {

using TRecordMaker = std::unique_ptr<TBaseRecord> (*)(std::uint16_t aId, std::vector<std::uint8_t> aData);

struct TRecordFactoryEntry {
  std::uint16_t Id;
  TRecordMaker Make;
};

// Builds the record class bound to aId (TBaseRecord for an id the table lacks).
std::unique_ptr<TBaseRecord> MakeRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);

// Reads the body of the record whose header is in RecordHeader, builds it, joins the
// CONTINUE records and companion records that follow, and leaves the header of the
// next record in RecordHeader. A FILEPASS record stops the load.
std::unique_ptr<TBaseRecord> LoadRecord(TRecordStream& DataStream, TRecordHeader& RecordHeader);

// Reads the next 4-byte header, or supplies an empty EOF header when fewer than 4
// bytes are left.
void ReadRecordHeader(TRecordStream& DataStream, TRecordHeader& RecordHeader);

}  // namespace xls
