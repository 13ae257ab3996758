// Base64 as the vCard photo uses it: the standard alphabet, "=" padding, no line
// breaks. Decoding stops at the first character outside the alphabet, so padding,
// line breaks or blanks end the data.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vcard {

std::string vCardBase64Encode(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> vCardBase64Decode(std::string_view text);

}  // namespace vcard
