/*
 * Runs xlsdump. Each subcommand file registers a name, a usage line and a function during static
 * initialisation, and main looks up argv[1] among them and passes it the arguments after it. A
 * missing or unknown subcommand prints every usage line, in name order, with status 2. The shared
 * helpers the subcommands call live here too: sheet index parsing, JSON string escaping and the
 * file kind tests.
 */
#include "xls/tools/xlsdump.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>
#include <map>

#include "base/byte_stream.h"
#include "base/excel_exception.h"
#include "xlsx/xlsx_workbook.h"

namespace xlsdump {
namespace {

struct Entry {
  std::string usage;
  Command run;
};

// This is a function-local static, so registrations made during other files' static initialisation
// find the map already built, whatever order those files initialise in.
std::map<std::string, Entry>& Registry() {
  static std::map<std::string, Entry> commands;
  return commands;
}

int Usage() {
  std::cerr << "usage: xlsdump COMMAND ...\n";
  for (const auto& [name, e] : Registry()) std::cerr << "  xlsdump " << e.usage << "\n";
  return 2;
}

}  // namespace

void JsonString(std::ostream& out, const std::string& s) {
  out << '"';
  for (unsigned char c : s) {
    switch (c) {
      case '"': out << "\\\""; break;
      case '\\': out << "\\\\"; break;
      case '\n': out << "\\n"; break;
      case '\r': out << "\\r"; break;
      case '\t': out << "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out << buf;
        } else {
          out << static_cast<char>(c);
        }
    }
  }
  out << '"';
}

bool ParseSheetIndex(const std::string& arg, std::size_t& index) {
  // Only digits are accepted: a sign, spaces, trailing text or a value too large for size_t all
  // fail.
  auto r = std::from_chars(arg.data(), arg.data() + arg.size(), index);
  if (r.ec == std::errc() && r.ptr == arg.data() + arg.size()) return true;
  std::cerr << "SHEET must be a sheet index from 0\n";
  return false;
}

// Registering a name twice keeps the later entry.
Register::Register(const char* name, const char* usage, Command run) { Registry()[name] = Entry{usage, run}; }

bool IsCompoundDocument(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[8] = {};
  static const unsigned char sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  // A file shorter than 8 bytes fails the read and is not counted as a compound document.
  return in.read(reinterpret_cast<char*>(head), 8) && std::equal(head, head + 8, sig);
}

bool IsZipFile(const std::string& path) {
  return xlsx::IsXlsxPackageFile(path);
}

}  // namespace xlsdump

int main(int argc, char** argv) {
  using namespace xlsdump;
  if (argc < 2) return Usage();
  auto it = Registry().find(argv[1]);
  if (it == Registry().end()) return Usage();
  std::vector<std::string> args(argv + 2, argv + argc);
  try {
    return it->second.run(args);
  } catch (const xls::EExcelException& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
