// The xls2vcard command: the window's field mapping and export without a window.
//   xls2vcard INPUT -o OUT.vcf [--version 2.1|3.0|4.0] --map COLUMN=LABEL [--map ...]
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace app {

// Runs the command with its arguments (without the program name); returns the exit
// status: 0 when the file was written, 1 otherwise.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace app
