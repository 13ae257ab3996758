// Reads arbitrary bytes as a CSV file: encoding, delimiter and fields. Only
// EExcelException may escape.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/excel_exception.h"
#include "csv/csv_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const auto t = csv::ReadCsv(std::string_view(reinterpret_cast<const char*>(data), size));
    (void)t.ColumnCount();
  } catch (const xls::EExcelException&) {
  }
  return 0;
}
