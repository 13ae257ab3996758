// xlsdump streams FILE: one line per stream entry of the container's directory, in
// directory order: the name, a tab, the size in bytes.
#include <iostream>

#include "base/byte_stream.h"
#include "base/text.h"
#include "xls/storage/ole2_file.h"
#include "xls/tools/xlsdump.h"

namespace {

int RunStreams(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::cerr << "usage: xlsdump streams FILE\n";
    return 2;
  }
  xls::TFileStream in(args[0], xls::TFileStream::Mode::ReadOnly);
  xls::TOle2File ole(in);
  for (const auto& e : ole.StreamEntries()) std::cout << xls::ToUtf8(e.Name) << '\t' << e.Size << '\n';
  return 0;
}

const xlsdump::Register reg{"streams", "streams FILE", &RunStreams};

}  // namespace
