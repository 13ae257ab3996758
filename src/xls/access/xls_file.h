// The workbook access interface over an in-memory workbook read from a compound
// document file.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "xls/access/excel_file.h"
#include "xls/render/format_settings.h"
#include "xls/sheet/worksheet.h"

namespace xls {

// Declared only, since this header uses them just through pointers and unique_ptr members; their
// full definitions are needed only where members are called or the owning pointers are destroyed.
class TWorkbook;
class TSheet;
class TXLSAdapter;

// Stringizes its argument, so each write-side member passes its own name, e.g. "SetCellValue", as
// a string literal to FailNotImplemented; the macro is undefined again right after the class, so
// it does not reach files that include this header.
#define X2V_WRITE_SIDE(name) FailNotImplemented(#name)

// A read-only TExcelFile: the reading members are defined out of line over FWorkbook, while the
// write-side overrides call FailNotImplemented through the macro. SetActiveSheet is the exception,
// since it stores its value, and CloseFile, EndSheet, the block preparation and paste steps, the
// refresh calls and ParseComments have bodies that do nothing.
class TXLSFile : public TExcelFile {
 public:
  // Settings: the locale used for the locale-dependent built-in date formats and
  // for FormatValue1904; null means the user's locale.
  explicit TXLSFile(const TFormatSettings* Settings = nullptr);
  // A file handed out by an adapter: relative names of OpenFileAndSearch are looked
  // for in its BasePathToOpen, and its template store, when it has one, supplies the
  // files by name.
  explicit TXLSFile(TXLSAdapter* Adapter, const TFormatSettings* Settings = nullptr);
  // aAllowOverwritingFiles shares its name with the public field AllowOverwritingFiles, whose
  // in-class default is false.
  TXLSFile(TXLSAdapter* Adapter, bool aAllowOverwritingFiles, const TFormatSettings* Settings = nullptr);
  // Declared here and defined out of line because FWorkbook and FIndex are unique_ptrs to types
  // that are incomplete in this header; their deleters need the complete types wherever the
  // destructor is compiled.
  ~TXLSFile() override;

  // ---- 1. cells and sheets ----
  TCellVariant GetCellValue(int aRow, int aCol) override;
  // As in the other write-side members, the parameters are unnamed because the body only reports
  // the call by name and never reads them.
  void SetCellValue(int, int, const TCellVariant&) override { X2V_WRITE_SIDE(SetCellValue); }
  TXlsCellValue GetCellValueX(int aRow, int aCol) override;
  void SetCellValueX(int, int, const TXlsCellValue&) override { X2V_WRITE_SIDE(SetCellValueX); }
  std::string GetCellFormula(int aRow, int aCol) override;
  void SetCellFormula(int, int, const std::string&) override { X2V_WRITE_SIDE(SetCellFormula); }
  // The comment and picture getters take a row plus a position aPos within that row, while the two
  // Count functions take only the row.
  int GetCommentsCount(int Row) override;
  std::string GetCommentText(int Row, int aPos) override;
  int GetCommentColumn(int Row, int aPos) override;
  std::string GetPictureName(int Row, int aPos) override;
  // Answered from the by-row filing of pictures that BeginSheet builds for the active sheet, so
  // BeginSheet has to have run for that sheet before its pictures are asked for by row.
  int GetPicturesCount(int Row) override;
  // Defined names are numbered from 1.
  int GetExcelNameCount() override;
  // Like GetRangeR1 through GetRangeSheet, takes the same 1-based index that GetExcelNameCount
  // counts, so a workbook with three defined names accepts 1, 2 and 3.
  std::string GetRangeName(int index) override;
  int GetRangeR1(int index) override;
  int GetRangeR2(int index) override;
  int GetRangeC1(int index) override;
  int GetRangeC2(int index) override;
  void SetRangeR1(int, int) override { X2V_WRITE_SIDE(SetRangeR1); }
  void SetRangeR2(int, int) override { X2V_WRITE_SIDE(SetRangeR2); }
  void SetRangeC1(int, int) override { X2V_WRITE_SIDE(SetRangeC1); }
  void SetRangeC2(int, int) override { X2V_WRITE_SIDE(SetRangeC2); }
  // The sheet the name belongs to (from 1), 0 for a name of the whole workbook.
  int GetRangeSheet(int index) override;
  // Reads FActiveSheet directly; it is the only override in the class declared const.
  int GetActiveSheet() const override { return FActiveSheet; }
  // Stores the value as given, with no range check and without touching FIndex or the other cached
  // state.
  void SetActiveSheet(int Value) override { FActiveSheet = Value; }
  std::string GetActiveSheetName() override;
  void SetActiveSheetName(const std::string&) override { X2V_WRITE_SIDE(SetActiveSheetName); }
  std::string GetActiveSheetCodeName() override;
  void SetActiveSheetCodeName(const std::string&) override { X2V_WRITE_SIDE(SetActiveSheetCodeName); }
  TXlsSheetVisible GetActiveSheetVisible() override;
  void SetActiveSheetVisible(TXlsSheetVisible) override { X2V_WRITE_SIDE(SetActiveSheetVisible); }

  // ---- 2. sizes and formats ----
  int GetColumnWidth(int aCol) override;
  int GetColumnWidthHiddenIsZero(int aCol) override;
  int GetRowHeight(int aRow) override;
  int GetRowHeightHiddenIsZero(int aRow) override;
  void SetColumnWidth(int, int) override { X2V_WRITE_SIDE(SetColumnWidth); }
  void SetRowHeight(int, int) override { X2V_WRITE_SIDE(SetRowHeight); }
  bool GetRowHidden(int aRow) override;
  bool GetColumnHidden(int aCol) override;
  void SetRowHidden(int, bool) override { X2V_WRITE_SIDE(SetRowHidden); }
  void SetColumnHidden(int, bool) override { X2V_WRITE_SIDE(SetColumnHidden); }
  int DefaultColWidth() override;
  int DefaultRowHeight() override;
  bool GetAutoRowHeight(int Row) override;
  void SetAutoRowHeight(int, bool) override { X2V_WRITE_SIDE(SetAutoRowHeight); }
  int GetColumnFormat(int aColumn) override;
  int GetRowFormat(int aRow) override;
  void SetColumnFormat(int, int) override { X2V_WRITE_SIDE(SetColumnFormat); }
  void SetRowFormat(int, int) override { X2V_WRITE_SIDE(SetRowFormat); }
  int GetCellFormat(int aRow, int aCol) override;
  void SetCellFormat(int, int, int) override { X2V_WRITE_SIDE(SetCellFormat); }
  std::uint32_t GetColorPalette(int Index) override;
  void SetColorPalette(int, std::uint32_t) override { X2V_WRITE_SIDE(SetColorPalette); }
  TVntFont GetFontList(int index) override;
  void SetFontList(int, const TVntFont&) override { X2V_WRITE_SIDE(SetFontList); }
  // Unfolded once per format record and kept until the next load.
  const TVntFormat& GetFormatList(int index) override;
  void SetFormatList(int, const TVntFormat&) override { X2V_WRITE_SIDE(SetFormatList); }

  // ---- 3. sheet settings ----
  std::string PageFooter() override;
  std::string PageHeader() override;
  void SetPageFooter(const std::string&) override { X2V_WRITE_SIDE(SetPageFooter); }
  void SetPageHeader(const std::string&) override { X2V_WRITE_SIDE(SetPageHeader); }
  bool ShowGridLines() override;
  void SetShowGridLines(bool) override { X2V_WRITE_SIDE(SetShowGridLines); }
  bool ShowGridHeaders() override;
  void SetShowGridHeaders(bool) override { X2V_WRITE_SIDE(SetShowGridHeaders); }
  bool PrintGridLines() override;
  void SetPrintGridLines(bool) override { X2V_WRITE_SIDE(SetPrintGridLines); }
  int SheetZoom() override;
  void SetSheetZoom(int) override { X2V_WRITE_SIDE(SetSheetZoom); }
  TXlsMargins Margins() override;
  void SetMargins(const TXlsMargins&) override { X2V_WRITE_SIDE(SetMargins); }
  int PrintNumberOfHorizontalPages() override;
  int PrintNumberOfVerticalPages() override;
  int PrintScale() override;
  int PrintOptions() override;
  bool PrintToFit() override;
  void SetPrintNumberOfHorizontalPages(int) override { X2V_WRITE_SIDE(SetPrintNumberOfHorizontalPages); }
  void SetPrintNumberOfVerticalPages(int) override { X2V_WRITE_SIDE(SetPrintNumberOfVerticalPages); }
  void SetPrintScale(int) override { X2V_WRITE_SIDE(SetPrintScale); }
  void SetPrintOptions(int) override { X2V_WRITE_SIDE(SetPrintOptions); }
  void SetPrintToFit(bool) override { X2V_WRITE_SIDE(SetPrintToFit); }
  bool PrintHCentered() override;
  bool PrintVCentered() override;
  void SetPrintHCentered(bool) override { X2V_WRITE_SIDE(SetPrintHCentered); }
  void SetPrintVCentered(bool) override { X2V_WRITE_SIDE(SetPrintVCentered); }
  int PrintCopies() override;
  TPrinterDriverSettings PrinterDriverSettings() override;
  int PrintPaperSize() override;
  int PrintXResolution() override;
  int PrintYResolution() override;
  void SetPrintCopies(int) override { X2V_WRITE_SIDE(SetPrintCopies); }
  void SetPrinterDriverSettings(const TPrinterDriverSettings&) override { X2V_WRITE_SIDE(SetPrinterDriverSettings); }
  void SetPrintPaperSize(int) override { X2V_WRITE_SIDE(SetPrintPaperSize); }
  void SetPrintXResolution(int) override { X2V_WRITE_SIDE(SetPrintXResolution); }
  void SetPrintYResolution(int) override { X2V_WRITE_SIDE(SetPrintYResolution); }
  // Answers from IsFileModified, so a freshly loaded workbook reports false and any later cell
  // change makes it report true until the next load; SetInvalidateFormulas cannot change this,
  // since it only reports the call.
  bool InvalidateFormulas() override { return IsFileModified; }
  void SetInvalidateFormulas(bool) override { X2V_WRITE_SIDE(SetInvalidateFormulas); }
  bool IsXltTemplate() override;
  void SetIsXltTemplate(bool) override { X2V_WRITE_SIDE(SetIsXltTemplate); }

  // ---- 4. merged cells ----
  TXlsCellRange GetCellMergedBounds(int aRow, int aCol) override;
  // Paired with CellMergedListCount for walking the merged ranges one by one, whereas
  // GetCellMergedBounds starts from a cell.
  TXlsCellRange GetCellMergedList(int index) override;

  // ---- 5. workbook options ----
  bool Options1904Dates() override;
  bool OptionsR1C1() override;
  bool OptionsSaveExternalLinkValues() override;
  void SetOptions1904Dates(bool) override { X2V_WRITE_SIDE(SetOptions1904Dates); }
  void SetOptionsR1C1(bool) override { X2V_WRITE_SIDE(SetOptionsR1C1); }
  void SetOptionsSaveExternalLinkValues(bool) override { X2V_WRITE_SIDE(SetOptionsSaveExternalLinkValues); }
  bool OptionsPrecisionAsDisplayed() override;
  void SetOptionsPrecisionAsDisplayed(bool) override { X2V_WRITE_SIDE(SetOptionsPrecisionAsDisplayed); }
  bool OutlineSummaryColsRightOfDetail() override;
  bool OutlineSummaryRowsBelowDetail() override;
  bool OutlineAutomaticStyles() override;
  void SetOutlineSummaryColsRightOfDetail(bool) override { X2V_WRITE_SIDE(SetOutlineSummaryColsRightOfDetail); }
  void SetOutlineSummaryRowsBelowDetail(bool) override { X2V_WRITE_SIDE(SetOutlineSummaryRowsBelowDetail); }
  void SetOutlineAutomaticStyles(bool) override { X2V_WRITE_SIDE(SetOutlineAutomaticStyles); }

  // ---- 6. file and sheet operations ----
  void Connect() override;
  void Disconnect() override;
  void OpenFile(const std::string& FileName) override;
  // As OpenFile, with a relative name looked for in the adapter's BasePathToOpen.
  void OpenFileAndSearch(const std::string& FileName) override;
  void NewFile(int) override { X2V_WRITE_SIDE(NewFile); }
  void LoadFromStream(TStream& Stream) override;
  // Empty, so FWorkbook and the cached lookups stay as they are and the getters keep answering
  // from the last loaded workbook after this call.
  void CloseFile() override {}
  void InsertAndCopySheets(int, int, int) override { X2V_WRITE_SIDE(InsertAndCopySheets); }
  void ClearSheet() override { X2V_WRITE_SIDE(ClearSheet); }
  void DeleteSheet(int) override { X2V_WRITE_SIDE(DeleteSheet); }
  int SheetCount() override;
  void SelectSheet(int SheetNo) override;
  void DeleteMarkedRows(const std::vector<bool>&) override { X2V_WRITE_SIDE(DeleteMarkedRows); }
  void MakePageBreaks(int) override { X2V_WRITE_SIDE(MakePageBreaks); }
  void InsertHPageBreak(int) override { X2V_WRITE_SIDE(InsertHPageBreak); }
  void InsertVPageBreak(int) override { X2V_WRITE_SIDE(InsertVPageBreak); }
  void DeleteHPageBreak(int) override { X2V_WRITE_SIDE(DeleteHPageBreak); }
  void DeleteVPageBreak(int) override { X2V_WRITE_SIDE(DeleteVPageBreak); }
  // Whether a manual break follows row aRow (column aCol).
  bool HasHPageBreak(int aRow) override;
  bool HasVPageBreak(int aCol) override;
  void RefreshPivotTables() override {}
  void RefreshChartRanges(const std::string&) override {}
  void Save(const std::string&) override { X2V_WRITE_SIDE(Save); }
  void InsertAndCopyRows(int, int, int, int, bool) override { X2V_WRITE_SIDE(InsertAndCopyRows); }
  void InsertAndCopyCols(int, int, int, int, bool) override { X2V_WRITE_SIDE(InsertAndCopyCols); }
  void DeleteRows(int, int) override { X2V_WRITE_SIDE(DeleteRows); }
  void DeleteCols(int, int) override { X2V_WRITE_SIDE(DeleteCols); }
  // Files the active sheet's pictures by anchor row (GetPicturesCount with a row).
  void BeginSheet() override;
  // Does nothing, so there is no closing step that undoes what BeginSheet set up.
  void EndSheet() override {}
  // Returns true for every workbook, without looking at FWorkbook.
  bool CanOptimizeRead() override { return true; }
  void AddRange(const TXlsNamedRange&) override { X2V_WRITE_SIDE(AddRange); }

  // ---- 7. pictures and comments ----
  void AssignPicture(int, int, const std::vector<std::uint8_t>&, TXlsImgTypes) override {
    X2V_WRITE_SIDE(AssignPicture);
  }
  void AssignPicture(int, int, const std::vector<std::uint8_t>&, TXlsImgTypes, const TImageProperties&,
                     TVntAnchorType) override {
    X2V_WRITE_SIDE(AssignPicture);
  }
  void AssignPictureProperties(int, int, const TImageProperties&, TVntAnchorType) override {
    X2V_WRITE_SIDE(AssignPictureProperties);
  }
  // Pic is a stream the caller supplies to take the picture data, while PicType and Anchor are
  // non-const references through which the call hands back the picture's type and placement.
  void GetPicture(int Row, int aPos, TStream* Pic, TXlsImgTypes& PicType, TClientAnchor& Anchor) override;
  void DeleteImage(int) override { X2V_WRITE_SIDE(DeleteImage); }
  void ClearImage(int) override { X2V_WRITE_SIDE(ClearImage); }
  void AddImage(const std::vector<std::uint8_t>&, TXlsImgTypes, const TImageProperties&, TVntAnchorType) override {
    X2V_WRITE_SIDE(AddImage);
  }
  void AssignComment(int, int, const std::string&) override { X2V_WRITE_SIDE(AssignComment); }
  void SetCellComment(int, int, const std::string&) override { X2V_WRITE_SIDE(SetCellComment); }
  std::string GetCellComment(int Row, int Col) override;

  // ---- 8. block and cell data ----
  // The block operations read relative to the column window [FirstColumn, LastColumn]
  // (0-based) that SetBounds takes from a defined name.
  int CellCount(int aRow) override;
  // aColOffset counts from the window start FirstColumn rather than from the first sheet column,
  // so the same offset reads a different column once SetBounds moves the window.
  TCellVariant GetCellData(int aRow, int aColOffset) override;
  TXlsCellValue GetCellDataX(int aRow, int aColOffset) override;
  void GetCellDataX2(int aRow, int aColOffset, TXlsCellValue& v, TRTFRunList& RTFRuns) override;
  void AssignCellData(int, int, const TCellVariant&) override { X2V_WRITE_SIDE(AssignCellData); }
  void AssignCellDataX(int, int, const TXlsCellValue&) override { X2V_WRITE_SIDE(AssignCellDataX); }
  void AssignCellDataX2(int, int, const TXlsCellValue&, const TRTFRunList&) override {
    X2V_WRITE_SIDE(AssignCellDataX2);
  }
  void GetCellValueX2(int aRow, int aCol, TXlsCellValue& v, TRTFRunList& RTFRuns) override;
  void AssignCellValueX2(int, int, const TXlsCellValue&, const TRTFRunList&) override {
    X2V_WRITE_SIDE(AssignCellValueX2);
  }
  void SetCellString(int, int, const std::string&, const std::string&, const std::string&) override {
    X2V_WRITE_SIDE(SetCellString);
  }
  void SetCellString(int, int, const std::string&, const TVntFormat&, const std::string&,
                     const std::string&) override {
    X2V_WRITE_SIDE(SetCellString);
  }
  int MaxRow() override;
  int MaxCol() override;
  bool IsEmptyRow(int aRow) override;
  void SetCellFormulaX(int, int, const std::string&, const TCellVariant&) override { X2V_WRITE_SIDE(SetCellFormulaX); }
  // ColByIndex, ColIndexCount, ColIndex and ReadCellByIndex work with a position among a row's
  // stored cells rather than a column number; ReadCellByIndex hands back its results through Value
  // and XF as well as its int result.
  int ColByIndex(int Row, int ColIndex) override;
  int ColIndexCount(int Row) override;
  int ColIndex(int Row, int Col) override;
  int ReadCellByIndex(int Row, int ColIndex, TVarValue& Value, int& XF) override;
  void SetBounds(int aRangePos) override;
  // Converts the 0-based window start to the 1-based numbering of the interface: a FirstColumn of
  // 2 gives column 3.
  int GetFirstColumn() override { return FirstColumn + 1; }
  // Empty, as is PasteBlockData below, so in a block write sequence only AssignBlockData reports
  // the call as not implemented.
  void PrepareBlockData(int, int, int, int) override {}
  void AssignBlockData(int, int, const TCellVariant&) override { X2V_WRITE_SIDE(AssignBlockData); }
  void PasteBlockData() override {}
  // Sits next to IsChartSheet, which is not part of TExcelFile and so is reachable only through a
  // TXLSFile.
  bool IsWorksheet(int index) override;

  // ---- 9. lists and ranges ----
  std::vector<bool> GetUsedPaletteColors() override;
  int FontListCount() override;
  int FormatListCount() override;
  int AddFormat(const TVntFormat&) override { X2V_WRITE_SIDE(AddFormat); }
  int AddFont(const TVntFont&) override { X2V_WRITE_SIDE(AddFont); }
  void MergeCells(int, int, int, int) override { X2V_WRITE_SIDE(MergeCells); }
  void UnMergeCells(int, int, int, int) override { X2V_WRITE_SIDE(UnMergeCells); }
  int CellMergedListCount() override;
  void CopyToClipboard() override { X2V_WRITE_SIDE(CopyToClipboard); }
  void CopyToClipboard(const TXlsCellRange&) override { X2V_WRITE_SIDE(CopyToClipboard); }
  void PasteFromClipboard(int, int) override { X2V_WRITE_SIDE(PasteFromClipboard); }
  // Comments are read completely when the file loads.
  void ParseComments() override {}

  // ---- 10. hyperlinks, outline, panes, autofit, autofilter ----
  // Hyperlinks are numbered from 1.
  int HyperLinkCount() override;
  THyperLink GetHyperLink(int HyperLinkIndex) override;
  void SetHyperLink(int, const THyperLink&) override { X2V_WRITE_SIDE(SetHyperLink); }
  TXlsCellRange GetHyperLinkCellRange(int HyperLinkIndex) override;
  void SetHyperLinkCellRange(int, const TXlsCellRange&) override { X2V_WRITE_SIDE(SetHyperLinkCellRange); }
  void AddHyperLink(const THyperLink&, const TXlsCellRange&) override { X2V_WRITE_SIDE(AddHyperLink); }
  void DeleteHyperLink(int) override { X2V_WRITE_SIDE(DeleteHyperLink); }
  int GetRowOutlineLevel(int aRow) override;
  void SetRowOutlineLevel(int, int, int) override { X2V_WRITE_SIDE(SetRowOutlineLevel); }
  int GetColOutlineLevel(int aCol) override;
  void SetColOutlineLevel(int, int, int) override { X2V_WRITE_SIDE(SetColOutlineLevel); }
  void FreezePanes(int, int) override { X2V_WRITE_SIDE(FreezePanes); }
  // Both values come back through the reference parameters rather than as a result.
  void GetFrozenPanes(int& Row, int& Col) override;
  void SplitWindow(int, int) override { X2V_WRITE_SIDE(SplitWindow); }
  void GetSplitWindow(int& xOffset, int& yOffset) override;
  void AutofitRow(int, int, bool, bool, double) override { X2V_WRITE_SIDE(AutofitRow); }
  void AutofitCol(int, int, bool, double) override { X2V_WRITE_SIDE(AutofitCol); }
  void AutofitRowsOnWorkbook(bool, bool, double) override { X2V_WRITE_SIDE(AutofitRowsOnWorkbook); }
  void SetAutoFilter(int, int, int) override { X2V_WRITE_SIDE(SetAutoFilter); }
  void RemoveAutoFilter() override { X2V_WRITE_SIDE(RemoveAutoFilter); }
  bool HasAutoFilter() override;
  // Whether the cell shows a filter button: the top row of the filter range.
  bool HasAutoFilter(int Row, int Col) override;
  TXlsCellRange GetAutoFilterRange() override;
  // Returns the constant 15 whatever workbook is loaded.
  int DefaultFormatId() override { return 15; }
  // Takes CellValue by value and returns the text, while the overload below takes it by const
  // reference and writes into Out; in both, Color is a non-const reference through which a colour
  // can be handed back.
  std::string FormatValue1904(TVarValue CellValue, const std::string& Format, std::uint32_t& Color) override;
  void FormatValue1904(const TVarValue& CellValue, const std::string& Format, std::uint32_t& Color,
                       std::string& Out) override;

  // Not an override, so like GetTWorkbook and IsChartSheet it is reached only through a TXLSFile
  // pointer or reference, not through TExcelFile.
  bool RowHasMergedCells(int aRow) override;

  // Hands out the workbook without giving up ownership; the pointer dangles once FWorkbook is
  // reset or this object is destroyed.
  TWorkbook* GetTWorkbook() const { return FWorkbook.get(); }
  // Whether sheet index (from 1) is a chart sheet.
  bool IsChartSheet(int index);

  // A public field rather than a setter, so callers can change it at any time after construction.
  bool AllowOverwritingFiles = false;
  // Set by every cell-changing operation, cleared by a load.
  bool IsFileModified = false;

 private:
  void OpenFileAndOrSearch(const std::string& FileName, bool Search);
  TSheet* Sheet() const;
  TWorkSheet* WorkSheet() const;
  // The per-sheet lookups below are built on first use for the active sheet.
  struct TSheetIndex;
  // Returns the lookup by reference, so FIndex keeps owning it and the reference holds only until
  // FIndex is reset or replaced.
  TSheetIndex& Index();
  // Returns a reference, so callers read the stored comment list without copying it.
  const std::vector<TWorkSheet::TCellComment>& Comments();
  std::pair<std::size_t, std::size_t> CommentsOfRow(int Row);
  long PictureIndex(int Row, int aPos);
  void ResetCaches();
  // Defined name index (from 1); fails with the index message outside the list.
  const TNameRecord& Name(int index, const char* aProperty) const;
  // Hyperlink index (from 1) of the active worksheet, checked.
  std::size_t HyperLinkAt(int HyperLinkIndex);
  // The filter range of the active sheet, 0-based; false without one.
  bool AutoFilterRange(TXlsCellRange& Range);

  TXLSAdapter* FAdapter = nullptr;
  // Has no in-class default, unlike the fields around it, so each constructor must set it; all
  // three take a Settings argument that defaults to nullptr.
  const TFormatSettings* FSettings;
  // Starts at 0 before any selection, and GetActiveSheet returns it unchanged.
  int FActiveSheet = 0;
  std::unique_ptr<TWorkbook> FWorkbook;
  // 0-based column window of the block operations.
  int FirstColumn = 0;
  // Inclusive upper end of the window: FirstColumn 2 and LastColumn 5 cover four columns, the
  // third through sixth in 1-based terms.
  int LastColumn = 0;
  // One slot per format record, left empty until GetFormatList unfolds that index; because
  // GetFormatList returns a reference into this vector, resizing or clearing it invalidates any
  // such reference a caller still holds.
  std::vector<std::optional<TVntFormat>> FFormatCache;
  // Held through unique_ptr so that TSheetIndex can stay incomplete in this header; it stays empty
  // until Index() first builds it for the active sheet.
  std::unique_ptr<TSheetIndex> FIndex;
};

#undef X2V_WRITE_SIDE

}  // namespace xls
