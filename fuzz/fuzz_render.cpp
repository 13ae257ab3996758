// Renders a few values of every kind with an arbitrary format string, in both locale
// sets. Rendering must never throw, crash or hang, whatever the format.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "xls/render/format_render.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string_view format(reinterpret_cast<const char*>(data), size);
  static const xls::TVarValue kValues[] = {
      xls::TVarValue::Number(0),          xls::TVarValue::Number(-1234.5678), xls::TVarValue::Number(1e300),
      xls::TVarValue::Number(612345678),  xls::TVarValue::Number(45000.75),   xls::TVarValue::Number(-1e-300),
      xls::TVarValue::Integer(INT64_MIN), xls::TVarValue::Date(-5.25),        xls::TVarValue::Date(3e6),
      xls::TVarValue::String("Bob"),      xls::TVarValue::Boolean(true),
  };
  for (const auto* settings : {&xls::TFormatSettings::English(), &xls::TFormatSettings::French()}) {
    for (const auto& v : kValues) {
      std::uint32_t color = 0;
      (void)xls::FormatCellValue(v, format, size % 2 == 1, color, settings);
    }
    bool hasDate = false, hasTime = false;
    (void)xls::IsDateTimeFormat(format, hasDate, hasTime, settings);
  }
  return 0;
}
