// xlsdump headers FILE: walks the record headers of the "Workbook" stream and prints
//   records N bytes B
// where B counts the record bodies. Nothing is parsed, so the run costs what opening
// the container and stepping over every record costs: the floor under any load.
#include <cstdint>
#include <iostream>

#include "base/byte_stream.h"
#include "xls/storage/ole2_file.h"
#include "xls/tools/xlsdump.h"

namespace {

int RunHeaders(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::cerr << "usage: xlsdump headers FILE\n";
    return 2;
  }
  xls::TFileStream in(args[0], xls::TFileStream::Mode::ReadOnly);
  xls::TOle2File ole(in);
  ole.SelectStream("Workbook");
  std::uint64_t records = 0, bytes = 0;
  std::uint8_t header[4];
  while (!ole.NextEof(3)) {
    ole.ReadMem(header, sizeof header);
    const std::uint16_t size = static_cast<std::uint16_t>(header[2] | header[3] << 8);
    if (ole.Position() + size > ole.Length()) break;  // a torn last record
    ole.SeekForward(ole.Position() + size);
    ++records;
    bytes += size;
  }
  std::cout << "records " << records << " bytes " << bytes << '\n';
  return 0;
}

const xlsdump::Register reg{"headers", "headers FILE", &RunHeaders};

}  // namespace
