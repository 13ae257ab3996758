#include "xls/records/record_bytes.h"

namespace xls {

namespace {
void IncCount(std::uint8_t* data, std::size_t size, std::size_t pos, int delta, int width) {
  const std::int64_t max = width == 1 ? 0xFF : 0xFFFF;
  const std::int64_t old = width == 1 ? GetU8(data, size, pos) : GetU16(data, size, pos);
  const std::int64_t now = old + delta;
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

std::string ToUtf8(std::u16string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    std::uint32_t c = s[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string FromUtf8(std::string_view s) {
  std::u16string out;
  for (std::size_t i = 0; i < s.size();) {
    auto b = static_cast<std::uint8_t>(s[i]);
    std::uint32_t c;
    std::size_t n;
    if (b < 0x80) c = b, n = 1;
    else if ((b & 0xE0) == 0xC0) c = b & 0x1F, n = 2;
    else if ((b & 0xF0) == 0xE0) c = b & 0x0F, n = 3;
    else if ((b & 0xF8) == 0xF0) c = b & 0x07, n = 4;
    else c = 0xFFFD, n = 1;
    if (n > 1) {
      if (i + n > s.size()) {
        c = 0xFFFD, n = 1;
      } else {
        for (std::size_t k = 1; k < n; ++k) c = c << 6 | (static_cast<std::uint8_t>(s[i + k]) & 0x3F);
      }
    }
    i += n;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

}  // namespace xls
