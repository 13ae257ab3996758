// xlsdump csv FILE: a text file as the CSV reader sees it. A first line
// {"encoding": ..., "delimiter": ...}, then one JSON array of fields per record.
#include <iostream>

#include "csv/csv_reader.h"
#include "xls/tools/xlsdump.h"

namespace {

const char* EncodingName(csv::TCsvEncoding e) {
  switch (e) {
    case csv::TCsvEncoding::ceUtf8: return "utf-8";
    case csv::TCsvEncoding::ceUtf8Bom: return "utf-8-bom";
    case csv::TCsvEncoding::ceUtf16LE: return "utf-16le";
    case csv::TCsvEncoding::ceUtf16BE: return "utf-16be";
    case csv::TCsvEncoding::ceWindows1252: return "windows-1252";
  }
  return "";
}

int Run(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::cerr << "usage: xlsdump csv FILE\n";
    return 2;
  }
  const csv::TCsvTable t = csv::ReadCsvFile(args[0]);
  auto& out = std::cout;
  out << "{\"encoding\": \"" << EncodingName(t.Encoding) << "\", \"delimiter\": ";
  xlsdump::JsonString(out, std::string(1, t.Delimiter));
  out << "}\n";
  for (const auto& row : t.Rows) {
    out << '[';
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i) out << ", ";
      xlsdump::JsonString(out, row[i]);
    }
    out << "]\n";
  }
  return 0;
}

const xlsdump::Register reg{"csv", "csv FILE", &Run};

}  // namespace
