/*
 * Reads a record stream held whole in memory, moving a single position forward through the byte
 * vector.
 */
#include "xls/records/record_stream.h"

#include <cstring>

#include "base/excel_exception.h"

namespace xls {

void TMemoryRecordStream::ReadMem(void* Dest, std::size_t Count) {
  const std::size_t left = data_.size() - pos_;
  // The shortfall, Count minus the bytes left, goes into the message.
  if (Count > left) Fail(kErrEndOfStream, {Count - left});
  if (Count > 0) std::memcpy(Dest, data_.data() + pos_, Count);
  pos_ += Count;
}

const std::uint8_t* TMemoryRecordStream::Take(std::size_t Count) {
  if (Count > data_.size() - pos_) return nullptr;
  const std::uint8_t* p = data_.data() + pos_;
  pos_ += Count;
  return p;
}

bool TMemoryRecordStream::NextEof(int Count) const {
  // With exactly 3 bytes left NextEof(3) is true, so a 4-byte header is never read in part.
  return static_cast<std::int64_t>(data_.size() - pos_) <= Count;
}

}  // namespace xls
