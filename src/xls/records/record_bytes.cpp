/*
 * Adjusts stored entry counts under a range check, and converts between UTF-16 text and the
 * stream's one-byte-per-character text.
 */
#include "xls/records/record_bytes.h"

namespace xls {

namespace {
void IncCount(std::uint8_t* data, std::size_t size, std::size_t pos, int delta, int width) {
  const std::int64_t max = width == 1 ? 0xFF : 0xFFFF;
  const std::int64_t old = width == 1 ? GetU8(data, size, pos) : GetU16(data, size, pos);
  const std::int64_t now = old + delta;
  // The new count is checked in 64 bits before anything is written: a count of 0xFFFF plus 1 fails
  // with the value and the limit, and the field is left unchanged.
  if (now < 0 || now > max) Fail(kErrTooManyEntries, {now, max});
  if (width == 1)
    data[pos] = static_cast<std::uint8_t>(now);
  else
    SetU16(data, size, pos, static_cast<std::uint16_t>(now));
}
}  // namespace

void IncCountU8(std::uint8_t* data, std::size_t size, std::size_t pos, int delta) {
  IncCount(data, size, pos, delta, 1);
}
void IncCountU16(std::uint8_t* data, std::size_t size, std::size_t pos, int delta) {
  IncCount(data, size, pos, delta, 2);
}

std::string WideToShort(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  // Each code unit above 255, including each half of a surrogate pair, becomes one '?'.
  for (char16_t c : s) out += c > 255 ? '?' : static_cast<char>(static_cast<std::uint8_t>(c));
  return out;
}

std::u16string ShortToWide(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (char c : s) out += static_cast<char16_t>(static_cast<std::uint8_t>(c));
  return out;
}

bool IsWide(std::u16string_view s) {
  for (char16_t c : s)
    if (c > 255) return true;
  return false;
}

}  // namespace xls
