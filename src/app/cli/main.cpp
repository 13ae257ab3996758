// xls2vcard: converts a contact list into a vCard file without a window.
#include <iostream>
#include <string>
#include <vector>

#include "app/cli/command_line.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return app::RunCommandLine(args, std::cout, std::cerr);
}
