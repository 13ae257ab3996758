#include "xls/access/xls_adapter.h"

#include <filesystem>
#include <system_error>

#include "base/excel_exception.h"
#include "base/text.h"
#include "xls/access/xls_file.h"

namespace xls {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kErrCantFindFile = "Can't find the file \"%s\"";

bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(fs::u8path(path), ec);
}

// A drive part ("C:") or a leading slash or backslash.
bool IsAbsolute(const std::string& name) {
  if (name.empty()) return false;
  if (name[0] == '/' || name[0] == '\\') return true;
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// The folder of the running program, with a trailing separator; empty when unknown.
std::string ProgramFolder() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  return exe.parent_path().string() + "/";
}

}  // namespace

std::unique_ptr<TExcelFile> TXLSAdapter::GetWorkbook() {
  return std::make_unique<TXLSFile>(this, AllowOverwritingFiles);
}

std::string FindFileOnBasePath(const std::string& BasePath, const std::string& FileName) {
  if (IsAbsolute(FileName)) {
    if (IsFile(FileName)) return FileName;
    Fail(kErrCantFindFile, {FileName});
  }
  const std::string base(Trim(BasePath));
  if (!base.empty()) {
    std::string candidate = base;
    if (candidate.back() != '/' && candidate.back() != '\\') candidate += '/';
    candidate += FileName;
    if (IsFile(candidate)) return candidate;
    Fail(kErrCantFindFile, {candidate});
  }
  // The program and this code are one module: its folder is the one place to look.
  const std::string folder = ProgramFolder();
  if (!folder.empty() && IsFile(folder + FileName)) return folder + FileName;
  Fail(kErrCantFindFile, {FileName});
}

}  // namespace xls
