// SHA-256 of a byte buffer as lower-case hexadecimal, to identify picture and photo bytes
// in the dump tools.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace xls {

std::string Sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace xls
