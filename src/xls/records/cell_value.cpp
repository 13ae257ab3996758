#include "xls/records/cell_value.h"

#include <bit>

namespace xls {

double DecodeRK(std::uint32_t rk) {
  double v;
  if (rk & 0x2u) {
    // Arithmetic shift of the signed word keeps the sign of the 30-bit integer.
    v = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    v = std::bit_cast<double>(static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32);
  }
  if (rk & 0x1u) v /= 100.0;
  return v;
}

const char* ErrorCodeText(std::uint8_t code) {
  switch (code) {
    case 0x00: return "#NULL!";
    case 0x07: return "#DIV/0!";
    case 0x0F: return "#VALUE!";
    case 0x17: return "#REF!";
    case 0x1D: return "#NAME?";
    case 0x24: return "#NUM!";
    case 0x2A: return "#N/A";
    default: return nullptr;
  }
}

}  // namespace xls
