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

// A record stream (globals or sheet substream) assembled record by record.
struct Stream {
  Bytes b;
  Stream& rec(std::uint16_t id, const Bytes& body) {
    Body h;
    h.u16(id).u16(unsigned(body.size()));
    b.insert(b.end(), h.b.begin(), h.b.end());
    b.insert(b.end(), body.begin(), body.end());
    return *this;
  }
  Stream& bof(unsigned type = 0x10) { return rec(0x0809, Body().u16(0x0600).u16(type).zeros(12)); }
  Stream& eof() { return rec(0x000A, {}); }
  Stream& number(unsigned r, unsigned c, double v, unsigned xf = 15) {
    return rec(0x0203, Body().u16(r).u16(c).u16(xf).f64(v));
  }
  Stream& blank(unsigned r, unsigned c, unsigned xf = 15) { return rec(0x0201, Body().u16(r).u16(c).u16(xf)); }
  Stream& row(unsigned r, unsigned height = 300, unsigned options = 0, unsigned xf = 0) {
    return rec(0x0208, Body().u16(r).u16(0).u16(1).u16(height).u16(0).u16(0).u8(options).u8(1).u16(xf));
  }
  // A formula whose cached result is given as the 8 bytes at offset 6, with tokens.
  Stream& formula(unsigned r, unsigned c, const Bytes& cached, const Bytes& tokens = Body().u8(0x1E).u16(1)) {
    Body f;
    f.u16(r).u16(c).u16(15);
    f.b.insert(f.b.end(), cached.begin(), cached.end());
    f.u16(0).u32(0).u16(unsigned(tokens.size()));
    f.b.insert(f.b.end(), tokens.begin(), tokens.end());
    return rec(0x0006, f);
  }
  Stream& string(std::string_view s) { return rec(0x0207, Body().u16(unsigned(s.size())).u8(0).text8(s)); }
};

// The parts one after the other, as one body.
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace xls::testing_util
