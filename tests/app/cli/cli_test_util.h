// What the command-line tests share: a run of the command line with its output, and a
// scratch folder of the running test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/command_line.h"

namespace cli_test {

struct CliRun {
  int status;
  std::string out, err;
};

inline CliRun Cli(std::vector<std::string> args) {
  std::ostringstream out, err;
  int status = app::RunCommandLine(args, out, err);
  return {status, out.str(), err.str()};
}

// ctest runs every case as its own process, in parallel: each case gets its own folder.
inline std::filesystem::path Dir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  auto d = std::filesystem::path(X2V_BINARY_DIR) / "cli-test" / name;
  std::filesystem::create_directories(d);
  return d;
}

}  // namespace cli_test
