#include "app/workbook_input.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "app/grid_loader.h"
#include "csv/csv_grid_import.h"
#include "xlsx/xlsx_grid_import.h"
#include "xls/access/grid_import.h"
#include "xls/access/xls_file.h"
#include "base/byte_stream.h"
#include "base/text.h"
#include "xlsx/xlsx_workbook.h"

namespace app {
namespace {

constexpr std::uint8_t kCompoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

bool StartsWith(std::span<const std::uint8_t> b, std::string_view what) {
  return b.size() >= what.size() && std::equal(what.begin(), what.end(), b.begin(),
                                               [](char c, std::uint8_t x) { return std::uint8_t(c) == x; });
}

bool IsSheetNumber(const std::string& s) {
  return !s.empty() && s.size() < 10 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The first bytes of a file, enough to tell a compound document.
std::vector<std::uint8_t> Head(const std::string& path) {
  xls::TFileStream in(path, xls::TFileStream::Mode::ReadOnly);
  std::vector<std::uint8_t> head(8);
  head.resize(in.Read(head.data(), head.size()));
  return head;
}

// Whether a compound document holds an encrypted .xlsx package rather than a workbook.
bool IsEncryptedXlsx(const std::string& path) { return xlsx::IsXlsxPackageFile(path); }

}  // namespace

bool IsUtf8Text(std::span<const std::uint8_t> b) {
  // A NUL is valid UTF-8 but never part of a contact list saved as text.
  if (std::find(b.begin(), b.end(), std::uint8_t{0}) != b.end()) return false;
  return xls::IsValidUtf8(std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
}

TInputKind DetectInputKind(std::span<const std::uint8_t> b) {
  if (b.size() >= 8 && std::equal(std::begin(kCompoundSignature), std::end(kCompoundSignature), b.begin()))
    return TInputKind::ikWorkbook;
  if (StartsWith(b, "PK\x03\x04") || StartsWith(b, "PK\x05\x06")) return TInputKind::ikZip;
  if (StartsWith(b, "%PDF")) return TInputKind::ikPdf;
  return IsUtf8Text(b) ? TInputKind::ikText : TInputKind::ikBinary;
}

std::string RefusalMessage(TInputKind kind) {
  const char* looks = nullptr;
  switch (kind) {
    case TInputKind::ikPdf: looks = "a PDF document"; break;
    case TInputKind::ikBinary: looks = "binary data"; break;
    default: return {};
  }
  return std::string("neither a workbook (.xls, .xlsx) nor a text file (.csv): it looks like ") + looks +
         ". Save the sheet as a workbook or as CSV text.";
}

void LoadWorkbookIntoGrid(const std::string& path, const std::string& sheet, grid::TSheetGrid& grid) {
  xls::TXlsGridImport import;
  import.Grid = &grid;
  // The window's settings: no clearing (each import starts from an empty grid of its
  // own anyway), the workbook opened whatever the file's name.
  import.Options.ImportClearCells = false;
  import.Options.ImportActiveSheet = true;
  import.RouteTextFileNames = false;
  if (sheet.empty())
    import.XLSImport(path);
  else if (IsSheetNumber(sheet))
    import.XLSImport(path, std::stoi(sheet));
  else
    import.XLSImport(path, sheet);
}

void LoadInputIntoGrid(const std::string& path, const std::string& sheet, grid::TSheetGrid& grid, bool& IsWorkbook) {
  const TInputKind head = DetectInputKind(Head(path));
  IsWorkbook = head == TInputKind::ikWorkbook || head == TInputKind::ikZip;
  if (head == TInputKind::ikZip) {
    xlsx::ImportXlsxSheet(path, sheet, grid);
    return;
  }
  if (head == TInputKind::ikWorkbook) {
    // A password-protected .xlsx is a compound document too: its reader refuses it.
    // The file's bytes are only held while that is looked at.
    if (IsEncryptedXlsx(path)) xlsx::ImportXlsxSheet(path, sheet, grid);
    else LoadWorkbookIntoGrid(path, sheet, grid);
    return;
  }
  if (head == TInputKind::ikPdf) throw std::runtime_error(RefusalMessage(head));
  // Everything else is text for the CSV reader, which refuses what is not.
  if (!sheet.empty()) throw std::runtime_error("a text file has no sheets to choose from (--sheet)");
  csv::ImportCsvFile(path, grid);
}

std::vector<TSheetInfo> ListWorkbookSheets(const std::string& path) {
  const std::vector<std::uint8_t> bytes = xls::ReadWholeFile(path);
  if (xlsx::IsXlsxPackage(bytes.data(), bytes.size())) {
    std::vector<TSheetInfo> out;
    const xlsx::TXlsxWorkbook book(bytes);
    for (const auto& s : book.Sheets()) {
      const char* kind = s.Kind == xlsx::TXlsxSheetKind::skWorksheet    ? "worksheet"
                         : s.Kind == xlsx::TXlsxSheetKind::skChartsheet ? "chart"
                                                                        : "other";
      out.push_back({int(out.size()) + 1, s.Name, kind,
                     s.State == "hidden" ? "hidden" : s.State == "veryHidden" ? "very hidden" : "visible"});
    }
    return out;
  }
  xls::TXLSFile file;
  file.Connect();
  file.OpenFile(path);
  std::vector<TSheetInfo> out;
  for (int i = 1; i <= file.SheetCount(); ++i) {
    file.SetActiveSheet(i);
    TSheetInfo s;
    s.Number = i;
    s.Name = file.GetActiveSheetName();
    s.Kind = file.IsWorksheet(i) ? "worksheet" : file.IsChartSheet(i) ? "chart" : "other";
    switch (file.GetActiveSheetVisible()) {
      case xls::TXlsSheetVisible::sv_Hidden: s.Visibility = "hidden"; break;
      case xls::TXlsSheetVisible::sv_VeryHidden: s.Visibility = "very hidden"; break;
      default: s.Visibility = "visible";
    }
    out.push_back(std::move(s));
  }
  file.Disconnect();
  return out;
}

}  // namespace app
