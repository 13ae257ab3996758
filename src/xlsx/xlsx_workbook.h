// An Office Open XML workbook (.xlsx): the package's workbook part with its sheet list
// and date system, the shared strings, the cell formats, and one worksheet at a time,
// whose cells are streamed to the caller instead of being kept.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "xls/render/format_settings.h"
#include "xlsx/zip_archive.h"

namespace xlsx {

enum class TXlsxSheetKind { skWorksheet, skChartsheet, skDialogsheet, skMacrosheet, skOther };

struct TXlsxSheetInfo {
  std::string Name;
  std::string State = "visible";  // "visible", "hidden" or "veryHidden"
  TXlsxSheetKind Kind = TXlsxSheetKind::skWorksheet;
  std::string PartName;  // empty when the relationship is missing
};

enum class TXlsxCellKind { ckBlank, ckNumber, ckText, ckBoolean, ckError };

// How a formula is stored: on its own, as the first cell of an array formula, as a cell
// of a shared formula (whose text only the group's first cell carries), or as a data
// table (whose text is made up here: "TABLE(row input,column input)").
enum class TXlsxFormulaKind { fkNormal, fkArray, fkShared, fkDataTable };

// One cell as stored; rows and columns from 0. A formula cell carries its cached
// result (blank when the writer stored none).
struct TXlsxCell {
  int Row = 0;
  int Col = 0;
  TXlsxCellKind Kind = TXlsxCellKind::ckBlank;
  double Number = 0.0;  // numbers; Booleans as 0 / 1
  std::string Text;     // texts and error codes ("#N/A")
  std::string Formula;  // the formula as stored, without "=", when IsFormula and asked for
  TXlsxFormulaKind FormulaKind = TXlsxFormulaKind::fkNormal;
  int XF = 0;           // index into the cell formats
  bool IsFormula = false;
};

// Inclusive cell range, from 0.
struct TXlsxRange {
  int Top = 0, Left = 0, Bottom = 0, Right = 0;
};

struct TXlsxColumn {
  int First = 0, Last = 0;  // from 0, inclusive
  double Width = 0.0;       // characters
  bool Hidden = false;
};

enum class TXlsxOrientation { orDefault, orPortrait, orLandscape };

// What a worksheet holds besides its cells.
struct TXlsxSheetLayout {
  std::vector<TXlsxRange> Merged;
  double DefaultRowHeight = 15.0;  // points
  double DefaultColWidth = 0.0;    // characters, padding included; 0 when the sheet does not say
  double BaseColWidth = 8.0;       // characters without padding, when DefaultColWidth is 0
  int Zoom = 100;                  // percent, of the first sheet view, as stored
  TXlsxOrientation Orientation = TXlsxOrientation::orDefault;  // of the page setup
  std::string DrawingId;           // relationship id of the sheet's drawing part; "" when none
  std::map<int, double> RowHeights;  // row -> points, for rows with a height of their own
  std::vector<TXlsxColumn> Columns;
  int MaxRow = -1;  // last row and column holding a cell or a merge; -1 when none
  int MaxCol = -1;
};

// A picture anchored on a sheet's cells, as a drawing part places it: from a cell and
// an offset into it, to a cell and an offset (two-cell anchor) or over a size (one-cell
// anchor). Offsets and sizes in pixels, cells from 0.
struct TXlsxPicture {
  int Col1 = 0, Row1 = 0;
  double ColOff1 = 0, RowOff1 = 0;
  bool HasEnd = false;
  int Col2 = 0, Row2 = 0;
  double ColOff2 = 0, RowOff2 = 0;
  double Width = 0, Height = 0;  // one-cell anchor
  std::string Part;              // the media part; "" when the relationship is missing
};

// Limits of what pictures a sheet may bring: how many, the bytes of each and of all.
inline constexpr std::size_t kMaxXlsxPictures = 256;
inline constexpr std::size_t kMaxXlsxPictureBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxXlsxPicturesBytes = std::size_t{64} << 20;

// The sheet's limits; references beyond them are ignored.
inline constexpr int kXlsxMaxRows = 1048576;
inline constexpr int kXlsxMaxCols = 16384;

class TXlsxWorkbook {
 public:
  // Opens a package held in memory. A compound document holding an encrypted package
  // fails with "File is password protected"; other failures name what is wrong.
  explicit TXlsxWorkbook(std::vector<std::uint8_t> Bytes, TZipLimits Limits = {});
  static std::unique_ptr<TXlsxWorkbook> LoadFile(const std::string& Path, TZipLimits Limits = {});

  const std::vector<TXlsxSheetInfo>& Sheets() const { return sheets_; }
  bool Dates1904() const { return dates1904_; }
  std::size_t SharedStringCount() const { return string_ends_.size(); }
  std::string_view SharedString(std::size_t Index) const {
    const std::size_t from = Index == 0 ? 0 : string_ends_[Index - 1];
    return std::string_view(strings_).substr(from, string_ends_[Index] - from);
  }

  // The number format text of a cell format index; "" for the general format and for
  // an index outside the table. Built-in ids 14 and 22 come from the locale.
  std::string NumberFormat(int XF, const xls::TFormatSettings& Locale) const;

  // Streams the cells of sheet Index (from 0) in file order and returns its layout.
  // A sheet that is no worksheet, or has no part, gives no cells. The cell handed to
  // OnCell is reused for the next one. With WithFormulas, formula texts are kept.
  TXlsxSheetLayout ReadSheet(std::size_t Index, const std::function<void(const TXlsxCell&)>& OnCell,
                             bool WithFormulas = false) const;

  // The pictures of sheet Index's drawing (the layout's DrawingId), in drawing order,
  // at most kMaxXlsxPictures; shapes, charts and grouped pictures are left out. A
  // missing or malformed drawing part gives no pictures.
  std::vector<TXlsxPicture> ReadPictures(std::size_t Index, const TXlsxSheetLayout& Layout) const;
  // A picture's bytes and their kind ("png", "jpeg", "gif", "bmp", "emf", "wmf"), told
  // from the bytes themselves. Fails with "Not handled" for other kinds and for parts
  // larger than kMaxXlsxPictureBytes, and as ReadPart fails otherwise.
  std::vector<std::uint8_t> PictureBytes(const TXlsxPicture& Picture, std::string& Kind) const;

 private:
  void LoadWorkbookPart();
  void LoadSharedStrings(const std::string& Part);
  void LoadStyles(const std::string& Part);

  TZipArchive zip_;
  std::string workbook_part_;
  std::vector<TXlsxSheetInfo> sheets_;
  bool dates1904_ = false;
  // Shared strings back to back; string i ends at string_ends_[i].
  std::string strings_;
  std::vector<std::size_t> string_ends_;
  std::map<int, std::string> custom_formats_;
  std::vector<int> xf_formats_;  // cell format index -> number format id
};

// Whether the bytes are an Office Open XML package: a ZIP archive, or a compound
// document holding an encrypted one.
bool IsXlsxPackage(const std::uint8_t* Data, std::size_t Size);
// The same for a file, reading only its first bytes and, for a compound document, its
// allocation tables and directory; false when the file cannot be read.
bool IsXlsxPackageFile(const std::string& Path);

// Reads "AB12" into a 0-based column and row; false when it is no reference within
// the sheet's limits. A reference without row digits sets only the column.
bool ParseCellRef(std::string_view Ref, int& Row, int& Col);

// "_x000D_" escapes of the format, undone.
std::string UnescapeText(std::string_view Text);
// The same, appended to Out.
void UnescapeAppend(std::string_view Text, std::string& Out);

}  // namespace xlsx
