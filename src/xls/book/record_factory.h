// The record factory: which class stands for each record id. Record streams are built
// with MakeRecord as their maker.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "xls/records/base_record.h"
#include "xls/records/record_reader.h"

namespace xls {

struct TRecordFactoryEntry {
  std::uint16_t Id;
  TRecordMaker Make;
};

// Builds the record class bound to aId (TBaseRecord for an id the table lacks).
std::unique_ptr<TBaseRecord> MakeRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);

}  // namespace xls
