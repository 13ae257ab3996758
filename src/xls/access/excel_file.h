// The workbook access interface: an opened workbook as numbered sheets of numbered
// rows and columns. Every sheet, row and column number crossing this interface counts
// from 1 (rows 1..65536, columns 1..256); the workbook model underneath counts from 0.
// Sheet-bound operations address the sheet ActiveSheet.
//
// The operations come in ten groups, in this order: cells and sheets; sizes and
// formats; sheet settings; merged cells; workbook options; file and sheet operations;
// pictures and comments; block and cell data; lists and ranges; hyperlinks, outline,
// panes, autofit and autofilter. Both the read side and the write side are declared so
// that every implementation has the same shape; this program only reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xls/book/globals_records.h"
#include "xls/records/cell_value.h"
#include "xls/records/flat_string.h"
#include "xls/render/format_value.h"
#include "xls/sheet/escher.h"
#include "xls/sheet/hyperlink.h"
#include "xls/sheet/vnt_format.h"

namespace xls {

class TStream;

// Raised by the write and edit operations that this program never uses.
[[noreturn]] void FailNotImplemented(const char* aOperation);

// Where a picture sits: its anchor cells (1-based) and offsets, and the file it came
// from.
struct TImageProperties {
  int Col1 = 0, dx1 = 0, Row1 = 0, dy1 = 0, Col2 = 0, dx2 = 0, Row2 = 0, dy2 = 0;
  std::string FileName;
};

enum TVntAnchorType { at_MoveAndResize, at_MoveAndDontResize, at_DontMoveAndDontResize };

struct TXlsNamedRange {
  std::string Name;
  std::string RangeFormula;
  int OptionFlags = 0;
  int NameSheetIndex = 0;
};

// Page margins in inches.
struct TXlsMargins {
  long double Left = 0, Top = 0, Right = 0, Bottom = 0, Header = 0, Footer = 0;
};

struct TPrinterDriverSettings {
  std::uint16_t OperatingEnviroment = 0;
  std::vector<std::uint8_t> Data;
};

// Palette slots 1..56; slot 0 is never used.
inline constexpr int kPaletteSlots = 57;

class TExcelFile {
 public:
  virtual ~TExcelFile() = default;

  // ---- 1. cells and sheets ----
  virtual TCellVariant GetCellValue(int aRow, int aCol) = 0;
  virtual void SetCellValue(int aRow, int aCol, const TCellVariant& Value) = 0;
  virtual TXlsCellValue GetCellValueX(int aRow, int aCol) = 0;
  virtual void SetCellValueX(int aRow, int aCol, const TXlsCellValue& Value) = 0;
  virtual std::string GetCellFormula(int aRow, int aCol) = 0;
  virtual void SetCellFormula(int aRow, int aCol, const std::string& Value) = 0;
  virtual int GetCommentsCount(int Row) = 0;
  virtual std::string GetCommentText(int Row, int aPos) = 0;
  virtual int GetCommentColumn(int Row, int aPos) = 0;
  virtual std::string GetPictureName(int Row, int aPos) = 0;
  virtual int GetPicturesCount(int Row) = 0;
  // The reader of RangeCount.
  virtual int GetExcelNameCount() = 0;
  virtual std::string GetRangeName(int index) = 0;
  virtual int GetRangeR1(int index) = 0;
  virtual int GetRangeR2(int index) = 0;
  virtual int GetRangeC1(int index) = 0;
  virtual int GetRangeC2(int index) = 0;
  virtual void SetRangeR1(int index, int Value) = 0;
  virtual void SetRangeR2(int index, int Value) = 0;
  virtual void SetRangeC1(int index, int Value) = 0;
  virtual void SetRangeC2(int index, int Value) = 0;
  virtual int GetRangeSheet(int index) = 0;
  virtual int GetActiveSheet() const = 0;
  virtual void SetActiveSheet(int Value) = 0;
  virtual std::string GetActiveSheetName() = 0;
  virtual void SetActiveSheetName(const std::string& Value) = 0;
  virtual std::string GetActiveSheetCodeName() = 0;
  virtual void SetActiveSheetCodeName(const std::string& Value) = 0;
  virtual TXlsSheetVisible GetActiveSheetVisible() = 0;
  virtual void SetActiveSheetVisible(TXlsSheetVisible Value) = 0;

  // ---- 2. sizes and formats ----
  virtual int GetColumnWidth(int aCol) = 0;
  virtual int GetColumnWidthHiddenIsZero(int aCol) = 0;
  virtual int GetRowHeight(int aRow) = 0;
  virtual int GetRowHeightHiddenIsZero(int aRow) = 0;
  virtual void SetColumnWidth(int aCol, int Value) = 0;
  virtual void SetRowHeight(int aRow, int Value) = 0;
  virtual bool GetRowHidden(int aRow) = 0;
  virtual bool GetColumnHidden(int aCol) = 0;
  virtual void SetRowHidden(int aRow, bool Value) = 0;
  virtual void SetColumnHidden(int aCol, bool Value) = 0;
  virtual int DefaultColWidth() = 0;
  virtual int DefaultRowHeight() = 0;
  virtual bool GetAutoRowHeight(int Row) = 0;
  virtual void SetAutoRowHeight(int Row, bool Value) = 0;
  virtual int GetColumnFormat(int aColumn) = 0;
  virtual int GetRowFormat(int aRow) = 0;
  virtual void SetColumnFormat(int aColumn, int Value) = 0;
  virtual void SetRowFormat(int aRow, int Value) = 0;
  virtual int GetCellFormat(int aRow, int aCol) = 0;
  virtual void SetCellFormat(int aRow, int aCol, int Value) = 0;
  virtual std::uint32_t GetColorPalette(int Index) = 0;
  virtual void SetColorPalette(int Index, std::uint32_t Value) = 0;
  virtual TVntFont GetFontList(int index) = 0;
  virtual void SetFontList(int index, const TVntFont& Value) = 0;
  virtual const TVntFormat& GetFormatList(int index) = 0;
  virtual void SetFormatList(int index, const TVntFormat& Value) = 0;

  // ---- 3. sheet settings ----
  virtual std::string PageFooter() = 0;
  virtual std::string PageHeader() = 0;
  virtual void SetPageFooter(const std::string& Value) = 0;
  virtual void SetPageHeader(const std::string& Value) = 0;
  virtual bool ShowGridLines() = 0;
  virtual void SetShowGridLines(bool Value) = 0;
  virtual bool ShowGridHeaders() = 0;
  virtual void SetShowGridHeaders(bool Value) = 0;
  virtual bool PrintGridLines() = 0;
  virtual void SetPrintGridLines(bool Value) = 0;
  virtual int SheetZoom() = 0;
  virtual void SetSheetZoom(int Value) = 0;
  virtual TXlsMargins Margins() = 0;
  virtual void SetMargins(const TXlsMargins& Value) = 0;
  virtual int PrintNumberOfHorizontalPages() = 0;
  virtual int PrintNumberOfVerticalPages() = 0;
  virtual int PrintScale() = 0;
  // Bit 1 (2): portrait; bit 2 (4): the printer settings are not initialised.
  virtual int PrintOptions() = 0;
  virtual bool PrintToFit() = 0;
  virtual void SetPrintNumberOfHorizontalPages(int Value) = 0;
  virtual void SetPrintNumberOfVerticalPages(int Value) = 0;
  virtual void SetPrintScale(int Value) = 0;
  virtual void SetPrintOptions(int Value) = 0;
  virtual void SetPrintToFit(bool Value) = 0;
  virtual bool PrintHCentered() = 0;
  virtual bool PrintVCentered() = 0;
  virtual void SetPrintHCentered(bool Value) = 0;
  virtual void SetPrintVCentered(bool Value) = 0;
  virtual int PrintCopies() = 0;
  virtual TPrinterDriverSettings PrinterDriverSettings() = 0;
  virtual int PrintPaperSize() = 0;
  virtual int PrintXResolution() = 0;
  virtual int PrintYResolution() = 0;
  virtual void SetPrintCopies(int Value) = 0;
  virtual void SetPrinterDriverSettings(const TPrinterDriverSettings& Value) = 0;
  virtual void SetPrintPaperSize(int Value) = 0;
  virtual void SetPrintXResolution(int Value) = 0;
  virtual void SetPrintYResolution(int Value) = 0;
  virtual bool InvalidateFormulas() = 0;
  virtual void SetInvalidateFormulas(bool Value) = 0;
  virtual bool IsXltTemplate() = 0;
  virtual void SetIsXltTemplate(bool Value) = 0;

  // ---- 4. merged cells ----
  virtual TXlsCellRange GetCellMergedBounds(int aRow, int aCol) = 0;
  virtual TXlsCellRange GetCellMergedList(int index) = 0;

  // ---- 5. workbook options ----
  virtual bool Options1904Dates() = 0;
  virtual bool OptionsR1C1() = 0;
  virtual bool OptionsSaveExternalLinkValues() = 0;
  virtual void SetOptions1904Dates(bool Value) = 0;
  virtual void SetOptionsR1C1(bool Value) = 0;
  virtual void SetOptionsSaveExternalLinkValues(bool Value) = 0;
  virtual bool OptionsPrecisionAsDisplayed() = 0;
  virtual void SetOptionsPrecisionAsDisplayed(bool Value) = 0;
  virtual bool OutlineSummaryColsRightOfDetail() = 0;
  virtual bool OutlineSummaryRowsBelowDetail() = 0;
  virtual bool OutlineAutomaticStyles() = 0;
  virtual void SetOutlineSummaryColsRightOfDetail(bool Value) = 0;
  virtual void SetOutlineSummaryRowsBelowDetail(bool Value) = 0;
  virtual void SetOutlineAutomaticStyles(bool Value) = 0;

  // ---- 6. file and sheet operations ----
  virtual void Connect() = 0;
  virtual void Disconnect() = 0;
  virtual void OpenFile(const std::string& FileName) = 0;
  virtual void OpenFileAndSearch(const std::string& FileName) = 0;
  virtual void NewFile(int aSheetCount) = 0;
  virtual void LoadFromStream(TStream& Stream) = 0;
  virtual void CloseFile() = 0;
  virtual void InsertAndCopySheets(int CopyFrom, int InsertBefore, int aSheetCount) = 0;
  virtual void ClearSheet() = 0;
  virtual void DeleteSheet(int aSheetCount) = 0;
  virtual int SheetCount() = 0;
  virtual void SelectSheet(int SheetNo) = 0;
  virtual void DeleteMarkedRows(const std::vector<bool>& Mark) = 0;
  virtual void MakePageBreaks(int RowsPerPage) = 0;
  virtual void InsertHPageBreak(int aRow) = 0;
  virtual void InsertVPageBreak(int aCol) = 0;
  virtual void DeleteHPageBreak(int aRow) = 0;
  virtual void DeleteVPageBreak(int aCol) = 0;
  virtual bool HasHPageBreak(int aRow) = 0;
  virtual bool HasVPageBreak(int aCol) = 0;
  virtual void RefreshPivotTables() = 0;
  virtual void RefreshChartRanges(const std::string& VarStr) = 0;
  virtual void Save(const std::string& FileName) = 0;
  virtual void InsertAndCopyRows(int FirstRow, int LastRow, int DestRow, int aCount, bool OnlyFormulas) = 0;
  virtual void InsertAndCopyCols(int FirstCol, int LastCol, int DestCol, int aCount, bool OnlyFormulas) = 0;
  virtual void DeleteRows(int aRow, int aCount) = 0;
  virtual void DeleteCols(int aCol, int aCount) = 0;
  virtual void BeginSheet() = 0;
  virtual void EndSheet() = 0;
  virtual bool CanOptimizeRead() = 0;
  virtual void AddRange(const TXlsNamedRange& NamedRange) = 0;

  // ---- 7. pictures and comments ----
  virtual void AssignPicture(int Row, int aPos, const std::vector<std::uint8_t>& Pic, TXlsImgTypes PicType) = 0;
  virtual void AssignPicture(int Row, int aPos, const std::vector<std::uint8_t>& Pic, TXlsImgTypes PicType,
                             const TImageProperties& Props, TVntAnchorType Anchor) = 0;
  virtual void AssignPictureProperties(int Row, int aPos, const TImageProperties& Props, TVntAnchorType Anchor) = 0;
  // Writes the picture's bytes into Pic when given; the anchor comes back 1-based.
  virtual void GetPicture(int Row, int aPos, TStream* Pic, TXlsImgTypes& PicType, TClientAnchor& Anchor) = 0;
  virtual void DeleteImage(int Index) = 0;
  virtual void ClearImage(int Index) = 0;
  virtual void AddImage(const std::vector<std::uint8_t>& Data, TXlsImgTypes DataType,
                        const TImageProperties& Properties, TVntAnchorType Anchor) = 0;
  virtual void AssignComment(int Row, int aPos, const std::string& Comment) = 0;
  virtual void SetCellComment(int Row, int Col, const std::string& Value) = 0;
  virtual std::string GetCellComment(int Row, int Col) = 0;

  // ---- 8. block and cell data ----
  virtual int CellCount(int aRow) = 0;
  virtual TCellVariant GetCellData(int aRow, int aColOffset) = 0;
  virtual TXlsCellValue GetCellDataX(int aRow, int aColOffset) = 0;
  virtual void GetCellDataX2(int aRow, int aColOffset, TXlsCellValue& v, TRTFRunList& RTFRuns) = 0;
  virtual void AssignCellData(int aRow, int aColOffset, const TCellVariant& Value) = 0;
  virtual void AssignCellDataX(int aRow, int aColOffset, const TXlsCellValue& Value) = 0;
  virtual void AssignCellDataX2(int aRow, int aColOffset, const TXlsCellValue& Value,
                                const TRTFRunList& RTFRuns) = 0;
  // The value with the rich-text runs of a text cell, each FirstChar counted from 1.
  virtual void GetCellValueX2(int aRow, int aCol, TXlsCellValue& v, TRTFRunList& RTFRuns) = 0;
  virtual void AssignCellValueX2(int aRow, int aCol, const TXlsCellValue& Value, const TRTFRunList& RTFRuns) = 0;
  virtual void SetCellString(int aRow, int aCol, const std::string& Text, const std::string& DateFormat,
                             const std::string& TimeFormat) = 0;
  virtual void SetCellString(int aRow, int aCol, const std::string& Text, const TVntFormat& Fm,
                             const std::string& DateFormat, const std::string& TimeFormat) = 0;
  virtual int MaxRow() = 0;
  virtual int MaxCol() = 0;
  virtual bool IsEmptyRow(int aRow) = 0;
  virtual void SetCellFormulaX(int aRow, int aCol, const std::string& Formula, const TCellVariant& Value) = 0;
  virtual int ColByIndex(int Row, int ColIndex) = 0;
  virtual int ColIndexCount(int Row) = 0;
  virtual int ColIndex(int Row, int Col) = 0;
  // The row's ColIndex-th cell (1-based, in column order): its value as the renderer
  // takes it into Value, its format into XF, and its 1-based column as the result; 0
  // when out of range (Value and XF are then left alone). Reading a row cell by cell
  // this way looks no column up, and a text goes into Value's own buffer.
  virtual int ReadCellByIndex(int Row, int ColIndex, TVarValue& Value, int& XF) = 0;
  virtual void SetBounds(int aRangePos) = 0;
  virtual int GetFirstColumn() = 0;
  virtual void PrepareBlockData(int R1, int C1, int R2, int C2) = 0;
  virtual void AssignBlockData(int Row, int Col, const TCellVariant& v) = 0;
  virtual void PasteBlockData() = 0;
  virtual bool IsWorksheet(int index) = 0;

  // ---- 9. lists and ranges ----
  // kPaletteSlots flags: slot i (1..56) is used by a format or a font.
  virtual std::vector<bool> GetUsedPaletteColors() = 0;
  virtual int FontListCount() = 0;
  virtual int FormatListCount() = 0;
  virtual int AddFormat(const TVntFormat& Fmt) = 0;
  virtual int AddFont(const TVntFont& Fnt) = 0;
  virtual void MergeCells(int aRow1, int aCol1, int aRow2, int aCol2) = 0;
  virtual void UnMergeCells(int aRow1, int aCol1, int aRow2, int aCol2) = 0;
  virtual int CellMergedListCount() = 0;
  virtual void CopyToClipboard() = 0;
  virtual void CopyToClipboard(const TXlsCellRange& Range) = 0;
  virtual void PasteFromClipboard(int Row, int Col) = 0;
  virtual void ParseComments() = 0;

  // ---- 10. hyperlinks, outline, panes, autofit, autofilter ----
  virtual int HyperLinkCount() = 0;
  virtual THyperLink GetHyperLink(int HyperLinkIndex) = 0;
  virtual void SetHyperLink(int HyperLinkIndex, const THyperLink& Value) = 0;
  virtual TXlsCellRange GetHyperLinkCellRange(int HyperLinkIndex) = 0;
  virtual void SetHyperLinkCellRange(int HyperLinkIndex, const TXlsCellRange& CellRange) = 0;
  virtual void AddHyperLink(const THyperLink& HLink, const TXlsCellRange& CellRange) = 0;
  virtual void DeleteHyperLink(int HyperLinkIndex) = 0;
  virtual int GetRowOutlineLevel(int aRow) = 0;
  virtual void SetRowOutlineLevel(int FirstRow, int LastRow, int Level) = 0;
  virtual int GetColOutlineLevel(int aCol) = 0;
  virtual void SetColOutlineLevel(int FirstCol, int LastCol, int Level) = 0;
  virtual void FreezePanes(int Row, int Col) = 0;
  // The first row and column of the scrolling part; (1, 1) when nothing is frozen.
  virtual void GetFrozenPanes(int& Row, int& Col) = 0;
  virtual void SplitWindow(int xOffset, int yOffset) = 0;
  // The split positions in twips; (0, 0) when the window is not split.
  virtual void GetSplitWindow(int& xOffset, int& yOffset) = 0;
  virtual void AutofitRow(int Row1, int Row2, bool AutofitNotAutofittingRows, bool KeepHeightAutomatic,
                          double Adjustment) = 0;
  virtual void AutofitCol(int Col1, int Col2, bool IgnoreStrings, double Adjustment) = 0;
  virtual void AutofitRowsOnWorkbook(bool AutofitNotAutofittingRows, bool KeepSizesAutomatic, double Adjustment) = 0;
  virtual void SetAutoFilter(int Row, int Col1, int Col2) = 0;
  virtual void RemoveAutoFilter() = 0;
  virtual bool HasAutoFilter() = 0;
  virtual bool HasAutoFilter(int Row, int Col) = 0;
  virtual TXlsCellRange GetAutoFilterRange() = 0;
  virtual int DefaultFormatId() = 0;
  // Renders a value with a number format string and this workbook's date system. The
  // value is handed over: a text shown as it is moves into the result.
  virtual std::string FormatValue1904(TVarValue CellValue, const std::string& Format, std::uint32_t& Color) = 0;
  // The same written over Out's content, for a caller that renders many cells into one
  // string.
  virtual void FormatValue1904(const TVarValue& CellValue, const std::string& Format, std::uint32_t& Color,
                               std::string& Out) = 0;

  // Beyond the table: whether any merged range reaches into the row. An
  // implementation that cannot tell cheaply answers true.
  virtual bool RowHasMergedCells(int) { return true; }

  // ---- the indexed properties, by row and column, by row or column, or by index ----
  TCellVariant CellValue(int aRow, int aCol) { return GetCellValue(aRow, aCol); }
  TXlsCellValue CellValueX(int aRow, int aCol) { return GetCellValueX(aRow, aCol); }
  int CellFormat(int aRow, int aCol) { return GetCellFormat(aRow, aCol); }
  std::string CellFormula(int aRow, int aCol) { return GetCellFormula(aRow, aCol); }
  TXlsCellRange CellMergedBounds(int aRow, int aCol) { return GetCellMergedBounds(aRow, aCol); }
  int ColumnWidth(int aCol) { return GetColumnWidth(aCol); }
  int ColumnWidthHiddenIsZero(int aCol) { return GetColumnWidthHiddenIsZero(aCol); }
  bool ColumnHidden(int aCol) { return GetColumnHidden(aCol); }
  int ColumnFormat(int aCol) { return GetColumnFormat(aCol); }
  int RowHeight(int aRow) { return GetRowHeight(aRow); }
  int RowHeightHiddenIsZero(int aRow) { return GetRowHeightHiddenIsZero(aRow); }
  bool RowHidden(int aRow) { return GetRowHidden(aRow); }
  int RowFormat(int aRow) { return GetRowFormat(aRow); }
  bool AutoRowHeight(int aRow) { return GetAutoRowHeight(aRow); }
  std::uint32_t ColorPalette(int Index) { return GetColorPalette(Index); }
  TVntFont FontList(int index) { return GetFontList(index); }
  const TVntFormat& FormatList(int index) { return GetFormatList(index); }
  TXlsCellRange CellMergedList(int index) { return GetCellMergedList(index); }
  int RangeCount() { return GetExcelNameCount(); }
  std::string RangeName(int index) { return GetRangeName(index); }
  int RangeR1(int index) { return GetRangeR1(index); }
  int RangeR2(int index) { return GetRangeR2(index); }
  int RangeC1(int index) { return GetRangeC1(index); }
  int RangeC2(int index) { return GetRangeC2(index); }
  int RangeSheet(int index) { return GetRangeSheet(index); }
  int PicturesCount(int Row) { return GetPicturesCount(Row); }
  int CommentsCount(int Row) { return GetCommentsCount(Row); }
  std::string PictureName(int Row, int aPos) { return GetPictureName(Row, aPos); }
  std::string CommentText(int Row, int aPos) { return GetCommentText(Row, aPos); }
  int CommentColumn(int Row, int aPos) { return GetCommentColumn(Row, aPos); }
  int ActiveSheet() const { return GetActiveSheet(); }
  std::string ActiveSheetName() { return GetActiveSheetName(); }
  std::string ActiveSheetCodeName() { return GetActiveSheetCodeName(); }
  TXlsSheetVisible ActiveSheetVisible() { return GetActiveSheetVisible(); }
};

}  // namespace xls
