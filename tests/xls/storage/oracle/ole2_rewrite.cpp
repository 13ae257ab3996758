// Test helper for the independent-reader check: ole2_rewrite IN OUT
// Opens IN, reads its "Workbook" stream to the end, prints "<length>\t<bytes read>", then
// prepares a copy for writing into memory with "Workbook" as the replaced stream, completes
// it without writing anything and saves the result as OUT. A failure prints the engine's
// message on standard error and exits with status 1.
//
// ole2_rewrite --sample SHIFT OUT writes a container built in memory with sectors of
// 2^SHIFT bytes holding "Workbook" (5000 bytes), "Small" (100) and "Big" (9000), byte i of
// each stream being (i * 7 + k) mod 256 with k = 1, 2, 3.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <iostream>
#include <vector>

#include "base/byte_stream.h"
#include "base/excel_exception.h"
#include "support/compound_builder.h"
#include "xls/storage/ole2_file.h"

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--sample") {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> streams = {
        {"Workbook", std::vector<std::uint8_t>(5000)}, {"Small", std::vector<std::uint8_t>(100)},
        {"Big", std::vector<std::uint8_t>(9000)}};
    for (std::size_t k = 0; k < streams.size(); ++k)
      for (std::size_t i = 0; i < streams[k].second.size(); ++i) streams[k].second[i] = std::uint8_t(i * 7 + k + 1);
    const auto bytes = xls::BuildCompoundFile(streams, {std::atoi(argv[2])});
    xls::TFileStream file(argv[3], xls::TFileStream::Mode::Create);
    file.Write(bytes.data(), bytes.size());
    return 0;
  }
  if (argc != 3) {
    std::cerr << "usage: ole2_rewrite IN OUT\n";
    return 2;
  }
  try {
    xls::TFileStream in(argv[1], xls::TFileStream::Mode::ReadOnly);
    xls::TOle2File ole(in);
    ole.SelectStream("Workbook");
    std::vector<std::uint8_t> chunk(1000);
    std::int64_t read = 0;
    while (!ole.Eof()) {
      const auto n = static_cast<std::size_t>(std::min<std::int64_t>(ole.Length() - ole.Position(), 1000));
      ole.ReadMem(chunk.data(), n);
      read += static_cast<std::int64_t>(n);
    }
    std::cout << ole.Length() << '\t' << read << '\n';
    xls::TMemoryStream out;
    ole.PrepareForWrite(out, "Workbook", {});
    ole.Close();
    xls::TFileStream file(argv[2], xls::TFileStream::Mode::Create);
    file.Write(out.Bytes().data(), out.Bytes().size());
  } catch (const xls::EExcelException& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
  return 0;
}
