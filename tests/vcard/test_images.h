// Small valid images of the three photo types, for reader and round-trip tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "vcard/base64.h"

namespace vcard_test {

inline std::vector<std::uint8_t> Gif1x1() {
  const int b[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0,  // screen 1x1, 2-colour table
                   0xFF, 0, 0, 0, 0, 0,                                    // colour table
                   0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0,                        // image 1x1
                   2, 2, 0x44, 1, 0,                                       // LZW data
                   0x21, 0xFE, 6, 'x', '2', 'v', 'g', 'i', 'f', 0,        // comment (padding)
                   0x3B};
  return std::vector<std::uint8_t>(std::begin(b), std::end(b));
}

inline std::vector<std::uint8_t> Png1x1() {
  return vcard::vCardBase64Decode(
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
}

inline std::vector<std::uint8_t> Jpeg2x2() {
  std::ifstream in(std::filesystem::path(X2V_FIXTURES_DIR) / "vcard" / "red2x2.jpg", std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace vcard_test
