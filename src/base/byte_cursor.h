// The one checked little-endian reader. Every field of every block taken from a file
// is read and written through it, so a short or damaged block can only ever end in the
// block owner's message (by default "Error reading record"), never in a read outside
// the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/excel_exception.h"
#include "base/messages.h"

namespace xls {

// Appends count 16-bit little-endian characters starting at p (2 * count bytes that
// the caller has checked).
inline void AppendUtf16LE(std::u16string& out, const std::uint8_t* p, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) out += static_cast<char16_t>(p[2 * i] | p[2 * i + 1] << 8);
}

// A read position over one block of bytes. The check compares against what is left,
// so it cannot overflow, and a failed read leaves the position where it was.
class TByteCursor {
 public:
  TByteCursor(const std::uint8_t* data, std::size_t size, std::size_t pos = 0,
              std::string_view failure = kErrReadingRecord)
      : data_(data), size_(size), pos_(pos), failure_(failure) {}

  std::size_t Pos() const { return pos_; }
  std::size_t Size() const { return size_; }
  std::size_t Left() const { return pos_ <= size_ ? size_ - pos_ : 0; }
  void Seek(std::size_t pos) {
    if (pos > size_) Fail(failure_);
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
  std::uint32_t U32() { return static_cast<std::uint32_t>(Le(4)); }
  double F64() {
    const std::uint64_t v = Le(8);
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
  // count 16-bit characters.
  std::u16string Utf16(std::size_t count) {
    if (count > Left() / 2) Fail(failure_);
    std::u16string out;
    out.reserve(count);
    AppendUtf16LE(out, Bytes(count * 2), count);
    return out;
  }

 private:
  void Need(std::size_t count) const {
    if (pos_ > size_ || count > size_ - pos_) Fail(failure_);
  }
  std::uint64_t Le(std::size_t width) {
    Need(width);
    std::uint64_t v = 0;
    for (std::size_t i = width; i-- > 0;) v = v << 8 | data_[pos_ + i];
    pos_ += width;
    return v;
  }
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_;
  std::string_view failure_;
};

// Little-endian fields at a byte offset of a block; same checks as the cursor.
inline std::uint8_t GetU8(const std::uint8_t* data, std::size_t size, std::size_t pos,
                          std::string_view failure = kErrReadingRecord) {
  return TByteCursor(data, size, pos, failure).U8();
}
inline std::uint16_t GetU16(const std::uint8_t* data, std::size_t size, std::size_t pos,
                            std::string_view failure = kErrReadingRecord) {
  return TByteCursor(data, size, pos, failure).U16();
}
inline std::uint32_t GetU32(const std::uint8_t* data, std::size_t size, std::size_t pos,
                            std::string_view failure = kErrReadingRecord) {
  return TByteCursor(data, size, pos, failure).U32();
}
inline void SetLE(std::uint8_t* data, std::size_t size, std::size_t pos, std::uint64_t v, std::size_t width,
                  std::string_view failure = kErrReadingRecord) {
  if (pos > size || width > size - pos) Fail(failure);
  for (std::size_t i = 0; i < width; ++i) data[pos + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void SetU8(std::uint8_t* data, std::size_t size, std::size_t pos, std::uint8_t v,
                  std::string_view failure = kErrReadingRecord) {
  SetLE(data, size, pos, v, 1, failure);
}
inline void SetU16(std::uint8_t* data, std::size_t size, std::size_t pos, std::uint16_t v,
                   std::string_view failure = kErrReadingRecord) {
  SetLE(data, size, pos, v, 2, failure);
}
inline void SetU32(std::uint8_t* data, std::size_t size, std::size_t pos, std::uint32_t v,
                   std::string_view failure = kErrReadingRecord) {
  SetLE(data, size, pos, v, 4, failure);
}

}  // namespace xls
