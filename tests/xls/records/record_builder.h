// Small helpers that assemble record streams byte by byte for the tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace xls::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes U16(unsigned v) { return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}; }
inline Bytes U32(unsigned v) { return Cat({U16(v & 0xFFFF), U16(v >> 16)}); }
inline Bytes Latin1(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A record: id, size, body.
inline Bytes Rec(unsigned id, const Bytes& body) { return Cat({U16(id), U16(static_cast<unsigned>(body.size())), body}); }

inline Bytes Bof(unsigned type, unsigned version = 0x0600) {
  return Rec(0x0809, Cat({U16(version), U16(type), U16(0x0DBB), U16(0x07CC), U32(0), U32(0)}));
}
inline Bytes Eof() { return Rec(0x000A, {}); }

// BOUNDSHEET with an 8-bit name.
inline Bytes BoundSheet(const std::string& name, unsigned options = 0) {
  return Rec(0x0085, Cat({U32(0), U16(options), Bytes{static_cast<std::uint8_t>(name.size()), 0}, Latin1(name)}));
}

// A string with a 16-bit count field and 8-bit characters.
inline Bytes Str16(const std::string& s) { return Cat({U16(static_cast<unsigned>(s.size())), Bytes{0}, Latin1(s)}); }

inline Bytes Sheet(unsigned type = 0x0010, const Bytes& body = {}) { return Cat({Bof(type), body, Eof()}); }

}  // namespace xls::test
