// Checked access to record bodies. Every field of every record is read and written
// through these helpers, so a short or damaged body can only ever end in
// "Error reading record", never in a read outside the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/excel_exception.h"

namespace xls {

inline constexpr std::string_view kErrReadingRecord = "Error reading record";
inline constexpr std::string_view kErrFileInvalid = "Error reading Excel records. File invalid";
inline constexpr std::string_view kErrTooManyEntries =
    "Too many entries for this kind of record (%d out of a maximum of %d)";

// A read position over one block of bytes. The check compares against what is left,
// so it cannot overflow, and a failed read leaves the position where it was.
class TByteCursor {
 public:
  TByteCursor(const std::uint8_t* data, std::size_t size, std::size_t pos = 0)
      : data_(data), size_(size), pos_(pos) {}

  std::size_t Pos() const { return pos_; }
  std::size_t Size() const { return size_; }
  std::size_t Left() const { return pos_ <= size_ ? size_ - pos_ : 0; }
  void Seek(std::size_t pos) {
    if (pos > size_) Fail(kErrReadingRecord);
    pos_ = pos;
  }
  void Skip(std::size_t count) { Need(count), pos_ += count; }

  std::uint8_t U8() {
    Need(1);
    return data_[pos_++];
  }
  std::uint16_t U16() {
    Need(2);
    auto v = static_cast<std::uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
    pos_ += 2;
    return v;
  }
  std::uint32_t U32() {
    Need(4);
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | data_[pos_ + static_cast<std::size_t>(i)];
    pos_ += 4;
    return v;
  }
  double F64() {
    Need(8);
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | data_[pos_ + static_cast<std::size_t>(i)];
    pos_ += 8;
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
  }
  const std::uint8_t* Bytes(std::size_t count) {
    Need(count);
    const std::uint8_t* p = data_ + pos_;
    pos_ += count;
    return p;
  }

 private:
  void Need(std::size_t count) const {
    if (pos_ > size_ || count > size_ - pos_) Fail(kErrReadingRecord);
  }
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_;
};

// Little-endian fields at a byte offset of a body; same checks as the cursor.
inline std::uint8_t GetU8(const std::uint8_t* data, std::size_t size, std::size_t pos) {
  if (pos >= size) Fail(kErrReadingRecord);
  return data[pos];
}
inline std::uint16_t GetU16(const std::uint8_t* data, std::size_t size, std::size_t pos) {
  if (pos > size || size - pos < 2) Fail(kErrReadingRecord);
  return static_cast<std::uint16_t>(data[pos] | data[pos + 1] << 8);
}
inline std::uint32_t GetU32(const std::uint8_t* data, std::size_t size, std::size_t pos) {
  if (pos > size || size - pos < 4) Fail(kErrReadingRecord);
  return TByteCursor(data, size, pos).U32();
}
inline void SetU16(std::uint8_t* data, std::size_t size, std::size_t pos, std::uint16_t v) {
  if (pos > size || size - pos < 2) Fail(kErrReadingRecord);
  data[pos] = static_cast<std::uint8_t>(v);
  data[pos + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void SetU32(std::uint8_t* data, std::size_t size, std::size_t pos, std::uint32_t v) {
  if (pos > size || size - pos < 4) Fail(kErrReadingRecord);
  for (std::size_t i = 0; i < 4; ++i) data[pos + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Clamps a value into [lo, hi] and returns it as a 16-bit field value.
inline std::uint16_t ClampU16(std::int64_t v, std::int64_t lo, std::int64_t hi) {
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  return static_cast<std::uint16_t>(v);
}

// Adds delta to the 8- or 16-bit entry count stored at pos; a count that would leave
// its range is refused before anything is written.
void IncCountU8(std::uint8_t* data, std::size_t size, std::size_t pos, int delta);
void IncCountU16(std::uint8_t* data, std::size_t size, std::size_t pos, int delta);

// 8-bit text: character codes 0-255 map one to one to UTF-16 code units.
std::string WideToShort(std::u16string_view s);  // characters above 255 become '?'
std::u16string ShortToWide(std::string_view s);
bool IsWide(std::u16string_view s);  // any character above 255

// UTF-8 for tools and tests.
std::string ToUtf8(std::u16string_view s);
std::u16string FromUtf8(std::string_view s);

}  // namespace xls
