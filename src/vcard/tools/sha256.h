// SHA-256 of a byte buffer as lower-case hexadecimal, to identify photo bytes in dumps.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vcfdump {

std::string Sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace vcfdump
