// What the record reader needs from the workbook stream: a read that either delivers
// every byte or fails, a look at how much is left, and the maker that turns an id and
// a body into a record object. The compound file's selected stream provides it; tests
// and tools may read a bare record stream from memory. The maker comes from the layer
// that knows every record class, so this layer never names them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "xls/records/base_record.h"

namespace xls {

class TRecordStream {
 public:
  explicit TRecordStream(TRecordMaker aMaker) : FMaker(aMaker) {}
  virtual ~TRecordStream() = default;
  // Fails with "End of stream reached with %d bytes left to read" when fewer than
  // Count bytes remain.
  virtual void ReadMem(void* Dest, std::size_t Count) = 0;
  // True when at most Count bytes remain.
  virtual bool NextEof(int Count) const = 0;
  virtual std::int64_t Position() const = 0;
  // The next Count bytes where the stream already holds them, moving past them; nullptr
  // (and nothing read) when they are not all in memory in one piece. The bytes stay
  // valid until the next read. Lets a reader look at a short record without copying it.
  virtual const std::uint8_t* Take(std::size_t) { return nullptr; }
  TRecordMaker Maker() const { return FMaker; }

 private:
  TRecordMaker FMaker;
};

class TMemoryRecordStream final : public TRecordStream {
 public:
  TMemoryRecordStream(std::vector<std::uint8_t> bytes, TRecordMaker aMaker)
      : TRecordStream(aMaker), data_(std::move(bytes)) {}
  void ReadMem(void* Dest, std::size_t Count) override;
  bool NextEof(int Count) const override;
  std::int64_t Position() const override { return static_cast<std::int64_t>(pos_); }
  const std::uint8_t* Take(std::size_t Count) override;

 private:
  std::vector<std::uint8_t> data_;
  std::size_t pos_ = 0;
};

}  // namespace xls
