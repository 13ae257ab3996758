// The in-memory workbook: the globals section and the sheet sections in stream order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "xls/book/workbook_globals.h"
#include "xls/records/record_stream.h"
#include "xls/sheet/sheet.h"

namespace xls {

class TOle2File;
class TWorkSheet;

// The compound file's selected stream seen as a record stream whose records the
// factory table builds.
// The selected stream of a compound file, read ahead in pieces of 64 KiB: records are
// a few bytes each, and each read of the container walks its sector chain.
class TOle2RecordStream final : public TRecordStream {
 public:
  explicit TOle2RecordStream(TOle2File& f);
  void ReadMem(void* Dest, std::size_t Count) override;
  bool NextEof(int Count) const override;
  std::int64_t Position() const override;
  const std::uint8_t* Take(std::size_t Count) override;

 private:
  TOle2File& f_;
  std::vector<std::uint8_t> buf_;   // read from f_ and not yet handed out from at_ on
  std::vector<std::uint8_t> next_;  // the next piece, while it is read
  std::size_t at_ = 0;
};

class TSheetList {
 public:
  std::size_t Count() const { return FList.size(); }
  TSheet* operator[](std::size_t i) const { return FList.at(i).get(); }
  void Add(std::unique_ptr<TSheet> aSheet) { FList.push_back(std::move(aSheet)); }
  void Clear() { FList.clear(); }

 private:
  std::vector<std::unique_ptr<TSheet>> FList;
};

class TWorkbook {
 public:
  TWorkbook();
  ~TWorkbook();

  std::unique_ptr<TWorkbookGlobals> FGlobals;
  TSheetList FSheets;

  // Loads the selected stream of a compound file.
  void LoadFromStream(TOle2File& DataStream);
  // Loads a bare record stream.
  void LoadFromRecordStream(TRecordStream& DataStream);

  int GetActiveSheet() const { return FGlobals->GetActiveSheet(); }
  void SetActiveSheet(int Value);
  bool IsWorksheet(std::size_t Index) const;
  TWorkSheet* GetWorkSheets(std::size_t Index) const;
  bool GetIsXltTemplate() const { return FGlobals->FIsXltTemplate; }
  void SetIsXltTemplate(bool v) { FGlobals->FIsXltTemplate = v; }
};

// Opens a workbook file and loads its "Workbook" stream (developer tools and tests;
// the access layer has its own open path).
void LoadWorkbookFile(const std::string& aPath, TWorkbook& aWorkbook);

}  // namespace xls
