#include "xls/tools/xlsdump.h"

#include <iostream>
#include <map>

#include "base/excel_exception.h"

namespace xlsdump {
namespace {

struct Entry {
  std::string usage;
  Command run;
};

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

Register::Register(const char* name, const char* usage, Command run) { Registry()[name] = Entry{usage, run}; }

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
