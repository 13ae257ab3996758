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

class TWorkbook;
class TSheet;

class TXLSFile : public TExcelFile {
 public:
  // Settings: the locale used for the locale-dependent built-in date formats and
  // for FormatValue1904; null means the user's locale.
  explicit TXLSFile(const TFormatSettings* Settings = nullptr);
  ~TXLSFile() override;

  TCellVariant GetCellValue(int aRow, int aCol) override;
  void SetCellValue(int, int, const TCellVariant&) override { FailNotImplemented("SetCellValue"); }
  TXlsCellValue GetCellValueX(int aRow, int aCol) override;
  std::string GetCellFormula(int aRow, int aCol) override;
  int GetCommentsCount(int Row) override;
  std::string GetCommentText(int Row, int aPos) override;
  int GetCommentColumn(int Row, int aPos) override;
  std::string GetPictureName(int Row, int aPos) override;
  int GetPicturesCount(int Row) override;
  int GetActiveSheet() const override { return FActiveSheet; }
  void SetActiveSheet(int Value) override { FActiveSheet = Value; }
  std::string GetActiveSheetName() override;
  TXlsSheetVisible GetActiveSheetVisible() override;

  int GetColumnWidth(int aCol) override;
  int GetColumnWidthHiddenIsZero(int aCol) override;
  int GetRowHeight(int aRow) override;
  int GetRowHeightHiddenIsZero(int aRow) override;
  bool GetRowHidden(int aRow) override;
  bool GetColumnHidden(int aCol) override;
  int DefaultColWidth() override;
  int DefaultRowHeight() override;
  bool GetAutoRowHeight(int aRow) override;
  int GetColumnFormat(int aColumn) override;
  int GetRowFormat(int aRow) override;
  int GetCellFormat(int aRow, int aCol) override;
  std::uint32_t GetColorPalette(int Index) override;
  TVntFont GetFontList(int index) override;
  // Unfolded once per format record and kept until the next load.
  const TVntFormat& GetFormatList(int index) override;

  int SheetZoom() override;
  int PrintOptions() override;
  bool ShowGridLines() override;
  bool ShowGridHeaders() override;

  TXlsCellRange GetCellMergedBounds(int aRow, int aCol) override;
  TXlsCellRange GetCellMergedList(int index) override;
  int CellMergedListCount() override;
  bool RowHasMergedCells(int aRow) override;

  bool Options1904Dates() override;

  void Connect() override;
  void Disconnect() override;
  void OpenFile(const std::string& FileName) override;
  void LoadFromStream(TStream& Stream) override;
  void CloseFile() override {}
  int SheetCount() override;
  void SelectSheet(int SheetNo) override;
  void Save(const std::string&) override { FailNotImplemented("Save"); }
  // Files the active sheet's pictures by anchor row (GetPicturesCount with a row).
  void BeginSheet() override;
  void EndSheet() override {}
  bool CanOptimizeRead() override { return true; }

  void GetPicture(int Row, int aPos, TStream* Pic, TXlsImgTypes& PicType, TClientAnchor& Anchor) override;
  std::string GetCellComment(int Row, int Col) override;
  void ParseComments() override {}

  int MaxRow() override;
  int MaxCol() override;
  bool IsEmptyRow(int aRow) override;
  int ColIndexCount(int Row) override;
  int ColByIndex(int Row, int ColIndex) override;
  bool IsWorksheet(int index) override;

  int FontListCount() override;
  int FormatListCount() override;
  int GetRowOutlineLevel(int aRow) override;
  int GetColOutlineLevel(int aCol) override;
  int DefaultFormatId() override { return 15; }
  std::string FormatValue1904(TVarValue CellValue, const std::string& Format, std::uint32_t& Color) override;

  TWorkbook* GetTWorkbook() const { return FWorkbook.get(); }
  // Whether sheet index (from 1) is a chart sheet.
  bool IsChartSheet(int index);

 private:
  TSheet* Sheet() const;
  TWorkSheet* WorkSheet() const;
  // The per-sheet lookups below are built on first use for the active sheet.
  struct TSheetIndex;
  TSheetIndex& Index();
  const std::vector<TWorkSheet::TCellComment>& Comments();
  std::pair<std::size_t, std::size_t> CommentsOfRow(int Row);
  long PictureIndex(int Row, int aPos);
  void ResetCaches();

  const TFormatSettings* FSettings;
  int FActiveSheet = 0;
  std::unique_ptr<TWorkbook> FWorkbook;
  std::vector<std::optional<TVntFormat>> FFormatCache;
  std::unique_ptr<TSheetIndex> FIndex;
};

}  // namespace xls
