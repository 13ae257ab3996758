// What the record reader needs from the workbook stream: a read that either delivers
// every byte or fails, and a look at how much is left. The compound file's selected
// stream provides it; tests and tools may read a bare record stream from memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace xls {

class TRecordStream {
 public:
  virtual ~TRecordStream() = default;
  // Fails with "End of stream reached with %d bytes left to read" when fewer than
  // Count bytes remain.
  virtual void ReadMem(void* Dest, std::size_t Count) = 0;
  // True when at most Count bytes remain.
  virtual bool NextEof(int Count) const = 0;
  virtual std::int64_t Position() const = 0;
};

class TMemoryRecordStream final : public TRecordStream {
 public:
  explicit TMemoryRecordStream(std::vector<std::uint8_t> bytes) : data_(std::move(bytes)) {}
  void ReadMem(void* Dest, std::size_t Count) override;
  bool NextEof(int Count) const override;
  std::int64_t Position() const override { return static_cast<std::int64_t>(pos_); }

 private:
  std::vector<std::uint8_t> data_;
  std::size_t pos_ = 0;
};

}  // namespace xls
