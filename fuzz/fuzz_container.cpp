// Opens arbitrary bytes as a compound file, reads every stream to its end, then copies the
// container for writing and reads the copy back. Only EExcelException may escape the engine.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/byte_stream.h"
#include "base/excel_exception.h"
#include "xls/storage/ole2_file.h"

namespace {

// Reading stops after this many bytes per stream: sizes come from the input and a chain
// may legitimately reach far past a short file (those sectors read as zeros).
constexpr std::int64_t kReadLimit = 1 << 20;

void ReadEveryStream(xls::TOle2File& ole) {
  std::vector<std::uint8_t> buf(8192);
  for (const auto& entry : ole.StreamEntries()) {
    try {
      ole.SelectStream(entry.Name);
      std::size_t chunk = 1;
      while (!ole.Eof() && ole.Position() < kReadLimit) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(chunk, ole.Length() - ole.Position()));
        ole.ReadMem(buf.data(), n);
        chunk = chunk % 4096 + 97;  // vary the read sizes across sector boundaries
      }
      (void)ole.NextEof(3);
    } catch (const xls::EExcelException&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> copy;
  try {
    xls::TMemoryStream in(data, size);
    xls::TOle2File ole(in);
    ReadEveryStream(ole);
    xls::TMemoryStream out;
    ole.PrepareForWrite(out, "Workbook", {});
    const std::uint8_t record[4] = {0x09, 0x08, 0x00, 0x00};
    ole.WriteMem(record, sizeof record);
    ole.Write16(0x0600);
    ole.Close();
    copy = out.Bytes();
  } catch (const xls::EExcelException&) {
  }
  if (!copy.empty()) {
    // The writer's own output must always open again.
    xls::TMemoryStream in(copy);
    xls::TOle2File again(in);
    ReadEveryStream(again);
  }
  return 0;
}
