#include "app/importers.h"

#include <array>
#include <cstdint>
#include <fstream>

#include "app/workbook_input.h"

namespace app {
bool IsCompoundFile(const std::string& path) {
  // The signature is all that is needed to tell a workbook; the rest of the file is
  // the importer's to read.
  std::ifstream in(path, std::ios::binary);
  std::array<std::uint8_t, 8> head{};
  if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return false;
  return DetectInputKind(head) == TInputKind::ikWorkbook;
}

const IGridImporter& ImporterFor(const std::string& path) {
  // One importer tells every accepted input apart by its content.
  (void)path;
  static const TInputGridImporter input;
  return input;
}

}  // namespace app
