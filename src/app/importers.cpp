#include "app/importers.h"

#include "app/workbook_input.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>

namespace app {
namespace {

constexpr std::array<unsigned char, 8> kCompoundSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

}  // namespace

bool IsCompoundFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::array<char, 8> head{};
  if (!in.read(head.data(), head.size())) return false;
  return std::equal(head.begin(), head.end(), kCompoundSignature.begin(),
                    [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
}

const IGridImporter& ImporterFor(const std::string& path) {
  // One importer tells every accepted input apart by its content.
  (void)path;
  static const TInputGridImporter input;
  return input;
}

}  // namespace app
