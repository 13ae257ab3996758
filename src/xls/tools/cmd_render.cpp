// xlsdump render [--locale en|fr] [--1904] FORMAT VALUE...
// Renders each VALUE with FORMAT, one text per line. A VALUE is a number, unless it is
// written text:... (a text value) or true/false (a Boolean).
#include <charconv>
#include <iostream>

#include "xls/render/format_render.h"
#include "xls/tools/xlsdump.h"

namespace {

int Run(const std::vector<std::string>& args) {
  const xls::TFormatSettings* settings = &xls::TFormatSettings::Default();
  bool dates1904 = false;
  std::size_t i = 0;
  // Options are read only while they lead, and the first other argument ends the loop and becomes
  // FORMAT. A --locale with no value after it also ends the loop, so it is taken as the format.
  for (; i < args.size(); ++i) {
    if (args[i] == "--locale" && i + 1 < args.size()) {
      const std::string& l = args[++i];
      if (l == "en") {
        settings = &xls::TFormatSettings::English();
      } else if (l == "fr") {
        settings = &xls::TFormatSettings::French();
      } else {
        std::cerr << "unknown locale: " << l << " (en or fr)\n";
        return 2;
      }
    } else if (args[i] == "--1904") {
      dates1904 = true;
    } else {
      break;
    }
  }
  if (i >= args.size()) {
    std::cerr << "usage: xlsdump render [--locale en|fr] [--1904] FORMAT VALUE...\n";
    return 2;
  }
  const std::string& format = args[i++];
  int status = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    xls::TVarValue v;
    // rfind from position 0 tests for the prefix, so text: alone gives an empty text value.
    if (a.rfind("text:", 0) == 0) {
      v = xls::TVarValue::String(a.substr(5));
    } else if (a == "true" || a == "false") {
      v = xls::TVarValue::Boolean(a == "true");
    } else {
      double d = 0;
      auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), d);
      // The whole argument must parse, so 1.5x is refused. A bad value sets status 2, but the
      // values after it are still rendered, one line each.
      if (ec != std::errc() || end != a.data() + a.size()) {
        std::cerr << "not a number: " << a << "\n";
        status = 2;
        continue;
      }
      v = xls::TVarValue::Number(d);
    }
    // FormatCellValue reports a colour through this, and the command does not use it.
    std::uint32_t color = 0;
    std::cout << xls::FormatCellValue(v, format, dates1904, color, settings) << "\n";
  }
  return status;
}

const xlsdump::Register reg{"render", "render [--locale en|fr] [--1904] FORMAT VALUE...", &Run};

}  // namespace
