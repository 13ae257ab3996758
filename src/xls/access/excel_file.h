// The workbook access interface: an opened workbook as numbered sheets of numbered
// rows and columns. Every sheet, row and column number crossing this interface counts
// from 1 (rows 1..65536, columns 1..256); the workbook model underneath counts from 0.
// Sheet-bound operations address the sheet ActiveSheet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xls/book/globals_records.h"
#include "xls/render/format_value.h"
#include "xls/records/cell_value.h"
#include "xls/sheet/escher.h"
#include "xls/sheet/vnt_format.h"

namespace xls {

class TStream;

// Raised by the write and edit operations that this program never uses.
[[noreturn]] void FailNotImplemented(const char* aOperation);

class TExcelFile {
 public:
  virtual ~TExcelFile() = default;

  // ---- cells and sheets ----
  virtual TCellVariant GetCellValue(int aRow, int aCol) = 0;
  virtual void SetCellValue(int aRow, int aCol, const TCellVariant& Value) = 0;
  virtual TXlsCellValue GetCellValueX(int aRow, int aCol) = 0;
  virtual std::string GetCellFormula(int aRow, int aCol) = 0;
  virtual int GetCommentsCount(int Row) = 0;
  virtual std::string GetCommentText(int Row, int aPos) = 0;
  virtual int GetCommentColumn(int Row, int aPos) = 0;
  virtual std::string GetPictureName(int Row, int aPos) = 0;
  virtual int GetPicturesCount(int Row) = 0;
  virtual int GetActiveSheet() const = 0;
  virtual void SetActiveSheet(int Value) = 0;
  virtual std::string GetActiveSheetName() = 0;
  virtual TXlsSheetVisible GetActiveSheetVisible() = 0;

  // ---- sizes and formats ----
  virtual int GetColumnWidth(int aCol) = 0;
  virtual int GetColumnWidthHiddenIsZero(int aCol) = 0;
  virtual int GetRowHeight(int aRow) = 0;
  virtual int GetRowHeightHiddenIsZero(int aRow) = 0;
  virtual bool GetRowHidden(int aRow) = 0;
  virtual bool GetColumnHidden(int aCol) = 0;
  virtual int DefaultColWidth() = 0;
  virtual int DefaultRowHeight() = 0;
  virtual bool GetAutoRowHeight(int aRow) = 0;
  virtual int GetColumnFormat(int aColumn) = 0;
  virtual int GetRowFormat(int aRow) = 0;
  virtual int GetCellFormat(int aRow, int aCol) = 0;
  virtual std::uint32_t GetColorPalette(int Index) = 0;
  virtual TVntFont GetFontList(int index) = 0;
  virtual const TVntFormat& GetFormatList(int index) = 0;

  // ---- sheet settings ----
  virtual int SheetZoom() = 0;
  virtual int PrintOptions() = 0;
  virtual bool ShowGridLines() = 0;
  virtual bool ShowGridHeaders() = 0;

  // ---- merged cells ----
  virtual TXlsCellRange GetCellMergedBounds(int aRow, int aCol) = 0;
  virtual TXlsCellRange GetCellMergedList(int index) = 0;
  virtual int CellMergedListCount() = 0;
  // Whether any merged range reaches into the row; an implementation that cannot tell
  // cheaply answers true.
  virtual bool RowHasMergedCells(int) { return true; }

  // ---- workbook options ----
  virtual bool Options1904Dates() = 0;

  // ---- file and sheet operations ----
  virtual void Connect() = 0;
  virtual void Disconnect() = 0;
  virtual void OpenFile(const std::string& FileName) = 0;
  virtual void LoadFromStream(TStream& Stream) = 0;
  virtual void CloseFile() = 0;
  virtual int SheetCount() = 0;
  virtual void SelectSheet(int SheetNo) = 0;
  virtual void Save(const std::string& FileName) = 0;
  virtual void BeginSheet() = 0;
  virtual void EndSheet() = 0;
  virtual bool CanOptimizeRead() = 0;

  // ---- pictures and comments ----
  // Writes the picture's bytes into Pic when given; the anchor comes back 1-based.
  virtual void GetPicture(int Row, int aPos, TStream* Pic, TXlsImgTypes& PicType, TClientAnchor& Anchor) = 0;
  virtual std::string GetCellComment(int Row, int Col) = 0;
  virtual void ParseComments() = 0;

  // ---- block and cell data ----
  virtual int MaxRow() = 0;
  virtual int MaxCol() = 0;
  virtual bool IsEmptyRow(int aRow) = 0;
  virtual int ColIndexCount(int Row) = 0;
  virtual int ColByIndex(int Row, int ColIndex) = 0;
  virtual bool IsWorksheet(int index) = 0;

  // ---- lists ----
  virtual int FontListCount() = 0;
  virtual int FormatListCount() = 0;
  virtual int GetRowOutlineLevel(int aRow) = 0;
  virtual int GetColOutlineLevel(int aCol) = 0;
  virtual int DefaultFormatId() = 0;
  // Renders a value with a number format string and this workbook's date system. The
  // value is handed over: a text shown as it is moves into the result.
  virtual std::string FormatValue1904(TVarValue CellValue, const std::string& Format, std::uint32_t& Color) = 0;
};

}  // namespace xls
