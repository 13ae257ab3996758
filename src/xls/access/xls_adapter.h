// Components that hand out workbook access objects bound to a base folder for relative
// file names and, optionally, a store of template files.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace xls {

class TExcelFile;

// A store of whole workbook files by name.
class TXlsBaseTemplateStore {
 public:
  virtual ~TXlsBaseTemplateStore() = default;
  // The bytes of the stored file of that name.
  virtual std::vector<std::uint8_t> GetStoredFile(const std::string& FileName) = 0;
  virtual bool IsUpToDate() = 0;
  virtual void Refresh() = 0;
};

class TExcelAdapter {
 public:
  virtual ~TExcelAdapter() = default;
  // The folder against which OpenFileAndSearch resolves relative names; empty means
  // the program's own folder.
  std::string BasePathToOpen;
  // A new access object, owned by the caller.
  virtual std::unique_ptr<TExcelFile> GetWorkbook() = 0;
};

enum TExcelSaveFormatNative { snXLS, snCSVComma, snCSVSemiColon, snTabDelimited };

class TXLSAdapter : public TExcelAdapter {
 public:
  TXlsBaseTemplateStore* TemplateStore = nullptr;  // not owned
  std::set<TExcelSaveFormatNative> SaveFormat{snXLS};
  bool AllowOverwritingFiles = false;

  std::unique_ptr<TExcelFile> GetWorkbook() override;
};

// Resolves FileName against BasePath: an absolute name as it is, else BasePath plus the
// name, or with an empty BasePath the folder of the running program. Fails with
// "Can't find the file \"%s\"" when the file is not there.
std::string FindFileOnBasePath(const std::string& BasePath, const std::string& FileName);

}  // namespace xls
