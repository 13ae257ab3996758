// Small builders of record bodies for the sheet tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace xls::testing_util {

using Bytes = std::vector<std::uint8_t>;

// Appends little-endian fields.
struct Body {
  Bytes b;
  Body& u8(unsigned v) { b.push_back(std::uint8_t(v)); return *this; }
  Body& u16(unsigned v) { u8(v & 0xFF); return u8((v >> 8) & 0xFF); }
  Body& u32(std::uint32_t v) { u16(v & 0xFFFF); return u16(v >> 16); }
  Body& f64(double d) {
    std::uint64_t v;
    static_assert(sizeof v == sizeof d);
    __builtin_memcpy(&v, &d, sizeof v);
    u32(std::uint32_t(v)); return u32(std::uint32_t(v >> 32));
  }
  Body& text8(std::string_view s) { for (char c : s) u8(std::uint8_t(c)); return *this; }
  Body& zeros(std::size_t n) { b.insert(b.end(), n, 0); return *this; }
  operator Bytes() const { return b; }
};

}  // namespace xls::testing_util
