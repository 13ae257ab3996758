// Builds a valid compound document (OLE2 container) in memory from named streams, laid
// out as an ordinary writer lays it out: streams of at least 4096 bytes in regular
// sectors, smaller ones in the mini stream (64-byte mini sectors) held by the root entry,
// then the mini FAT, the directory (all streams children of the root, in a balanced
// tree), the DIFAT when the FAT outgrows the header's 109 slots, and the FAT.
//
// For tests, fuzz seeds and test tools that need a container around hand-built bytes:
//   auto file = xls::BuildCompoundFile({{"Workbook", records}});
//   xls::TMemoryStream in(file);
//   xls::TOle2File ole(in);
//   ole.SelectStream("Workbook");
//
// Names are UTF-8 (at most 31 UTF-16 characters). Empty streams get no sectors.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace xls {

struct TCompoundBuildOptions {
  // 9 gives 512-byte sectors (the usual container), 12 gives 4096-byte sectors.
  int SectorShift = 9;
};

std::vector<std::uint8_t> BuildCompoundFile(
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& streams,
    const TCompoundBuildOptions& options = {});

}  // namespace xls
