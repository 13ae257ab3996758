#include "app/importers.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>

#include "xls/access/grid_import.h"

namespace app {
namespace {

constexpr std::array<unsigned char, 8> kCompoundSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// The window's workbook import: the first sheet, with the window's import settings;
// names ending in ".csv" or ".txt" take the text route, which loads nothing.
class TWorkbookImporter final : public IGridImporter {
 public:
  void Import(const std::string& path, grid::TSheetGrid& grid) const override {
    xls::TXlsGridImport import;
    import.Grid = &grid;
    import.Options.ImportClearCells = false;
    import.Options.ImportActiveSheet = true;
    import.XLSImport(path);
  }
};

}  // namespace

bool IsCompoundFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::array<char, 8> head{};
  if (!in.read(head.data(), head.size())) return false;
  return std::equal(head.begin(), head.end(), kCompoundSignature.begin(),
                    [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
}

const IGridImporter& ImporterFor(const std::string& path) {
  static const TTextGridImporter text;
  static const TWorkbookImporter workbook;
  if (IsCompoundFile(path)) return workbook;
  return text;
}

}  // namespace app
