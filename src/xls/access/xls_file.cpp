#include "xls/access/xls_file.h"

#include <algorithm>
#include <array>
#include <map>

#include "xls/book/cell_formula.h"
#include "xls/book/references.h"
#include "xls/book/workbook.h"
#include "xls/render/format_render.h"
#include "xls/sheet/cell_records.h"
#include "xls/sheet/formats.h"
#include "xls/sheet/worksheet.h"
#include "base/byte_stream.h"
#include "xls/storage/ole2_file.h"

namespace xls {

void FailNotImplemented(const char* aOperation) {
  Fail(kErrNotImplemented, {aOperation});
}

// Lookups of the active sheet that would otherwise cost a walk per cell: the largest
// column of any row, and the merged range that owns each cell of the row last asked.
struct TXLSFile::TSheetIndex {
  int Sheet = 0;  // FActiveSheet this index was built for
  TWorkSheet* Ws = nullptr;  // that sheet as a worksheet: asked for several times per cell
  int MaxCol = 0;
  // Merged ranges clipped to the sheet, 0-based, in file order (the first range that
  // holds a cell is the one reported for it).
  std::vector<TXlsCellRange> Ranges;
  std::vector<std::size_t> ByTop;  // positions in Ranges, by top row then file order
  // Sweep state: the row the owners are for, the ranges that reach into it and the
  // next range of ByTop that starts below it.
  int Row = -2;
  std::vector<std::size_t> Active;
  std::size_t Next = 0;
  std::array<int, kMaxCol + 1> Owner{};
  // Comments by row then column, read on first use; pictures by 1-based anchor row.
  bool CommentsRead = false;
  std::vector<TWorkSheet::TCellComment> Comments;
  bool PicturesIndexed = false;
  std::map<int, std::vector<std::size_t>> RowPictures;

  void Build(TWorkSheet* ws) {
    MaxCol = 0;
    if (!ws) return;
    const TCellList& cells = ws->FCells.FCellList;
    for (std::size_t r = 0; r < cells.Count(); ++r)
      for (const TCellEntry& cell : cells[r]) MaxCol = std::max(MaxCol, cell.GetColumn() + 1);
    for (int i = 0; i < ws->CellMergedListCount(); ++i) {
      TXlsCellRange m = ws->CellMergedList(i);
      if (m.Left > m.Right || m.Top > m.Bottom || m.Left > kMaxCol || m.Top > kMaxRow || m.Left < 0 || m.Top < 0)
        continue;
      m.Right = std::min(m.Right, kMaxCol);
      m.Bottom = std::min(m.Bottom, kMaxRow);
      Ranges.push_back(m);
    }
    ByTop.resize(Ranges.size());
    for (std::size_t i = 0; i < ByTop.size(); ++i) ByTop[i] = i;
    std::stable_sort(ByTop.begin(), ByTop.end(),
                     [&](std::size_t a, std::size_t b) { return Ranges[a].Top < Ranges[b].Top; });
  }

  void MoveTo(int r) {
    if (r == Row) return;
    if (r != Row + 1) {
      Active.clear();
      Next = 0;
    }
    while (Next < ByTop.size() && Ranges[ByTop[Next]].Top <= r) Active.push_back(ByTop[Next++]);
    std::erase_if(Active, [&](std::size_t i) { return Ranges[i].Bottom < r; });
    Row = r;
    Owner.fill(-1);
    if (Active.empty()) return;
    std::sort(Active.begin(), Active.end());
    int unowned = kMaxCol + 1;
    for (std::size_t i : Active) {
      for (int c = Ranges[i].Left; c <= Ranges[i].Right; ++c)
        if (Owner[std::size_t(c)] < 0) {
          Owner[std::size_t(c)] = static_cast<int>(i);
          --unowned;
        }
      if (unowned == 0) break;
    }
  }

  const TXlsCellRange* Find(int r, int c) {
    if (Ranges.empty() || r < 0 || r > kMaxRow || c < 0 || c > kMaxCol) return nullptr;
    MoveTo(r);
    const int i = Owner[std::size_t(c)];
    return i < 0 ? nullptr : &Ranges[std::size_t(i)];
  }
};

TXLSFile::TXLSFile(const TFormatSettings* Settings) : FSettings(Settings) {}
TXLSFile::~TXLSFile() = default;

void TXLSFile::Connect() {
  FWorkbook = std::make_unique<TWorkbook>();
  FActiveSheet = 0;
  ResetCaches();
}

void TXLSFile::Disconnect() {
  FWorkbook.reset();
  ResetCaches();
}

void TXLSFile::ResetCaches() {
  FFormatCache.clear();
  FIndex.reset();
}

void TXLSFile::OpenFile(const std::string& FileName) {
  TFileStream in(FileName, TFileStream::Mode::ReadOnly);
  LoadFromStream(in);
}

void TXLSFile::LoadFromStream(TStream& Stream) {
  if (!FWorkbook) Connect();
  ResetCaches();
  TOle2File ole(Stream);
  ole.SelectStream("Workbook");
  FWorkbook->LoadFromStream(ole);
  // The container's other streams are only needed to write the file back; reading
  // never copies them, so a conversion neither holds the file in memory twice nor
  // fails on a damaged stream it does not use.
  FActiveSheet = FWorkbook->GetActiveSheet() + 1;
}

int TXLSFile::SheetCount() { return FWorkbook ? static_cast<int>(FWorkbook->FSheets.Count()) : 0; }

void TXLSFile::SelectSheet(int SheetNo) {
  if (FWorkbook) FWorkbook->SetActiveSheet(SheetNo - 1);
}

TSheet* TXLSFile::Sheet() const {
  if (!FWorkbook || FActiveSheet < 1 || std::size_t(FActiveSheet) > FWorkbook->FSheets.Count()) return nullptr;
  return FWorkbook->FSheets[std::size_t(FActiveSheet - 1)];
}

TWorkSheet* TXLSFile::WorkSheet() const {
  if (FIndex && FIndex->Sheet == FActiveSheet) return FIndex->Ws;
  return dynamic_cast<TWorkSheet*>(Sheet());
}

TXLSFile::TSheetIndex& TXLSFile::Index() {
  if (!FIndex || FIndex->Sheet != FActiveSheet) {
    FIndex.reset();
    auto index = std::make_unique<TSheetIndex>();
    index->Sheet = FActiveSheet;
    index->Ws = WorkSheet();
    index->Build(index->Ws);
    FIndex = std::move(index);
  }
  return *FIndex;
}

bool TXLSFile::IsWorksheet(int index) {
  return FWorkbook && index >= 1 && FWorkbook->IsWorksheet(std::size_t(index - 1));
}

bool TXLSFile::IsChartSheet(int index) {
  return FWorkbook && index >= 1 && std::size_t(index) <= FWorkbook->FSheets.Count() &&
         dynamic_cast<TVntChart*>(FWorkbook->FSheets[std::size_t(index - 1)]) != nullptr;
}

std::string TXLSFile::GetActiveSheetName() {
  const int count = SheetCount();
  if (FActiveSheet < 1 || FActiveSheet > count) FailIndex(FActiveSheet, "ActiveSheet", 1, count);
  // A workbook without BOUNDSHEET records still has its sheet sections; they get
  // generated names.
  if (std::size_t(FActiveSheet) > FWorkbook->FGlobals->GetSheetCount()) return "Sheet" + std::to_string(FActiveSheet);
  return ToUtf8(FWorkbook->FGlobals->GetSheetName(std::size_t(FActiveSheet - 1)));
}

TXlsSheetVisible TXLSFile::GetActiveSheetVisible() {
  if (!FWorkbook || FActiveSheet < 1 || std::size_t(FActiveSheet) > FWorkbook->FGlobals->GetSheetCount())
    return TXlsSheetVisible::sv_Visible;
  return FWorkbook->FGlobals->GetSheetVisible(std::size_t(FActiveSheet - 1));
}

// ---- cells ----

TXlsCellValue TXLSFile::GetCellValueX(int aRow, int aCol) {
  TXlsCellValue v;
  if (TWorkSheet* ws = WorkSheet()) ws->FCells.FCellList.GetValue(aRow - 1, aCol - 1, v);
  return v;
}

TCellVariant TXLSFile::GetCellValue(int aRow, int aCol) { return GetCellValueX(aRow, aCol).Value; }

int TXLSFile::GetCellFormat(int aRow, int aCol) { return GetCellValueX(aRow, aCol).XF; }

std::string TXLSFile::GetCellFormula(int aRow, int aCol) {
  TWorkSheet* ws = WorkSheet();
  return ws ? xls::GetCellFormula(*FWorkbook->FGlobals, *ws, aRow - 1, aCol - 1) : std::string();
}

int TXLSFile::MaxRow() {
  TWorkSheet* ws = WorkSheet();
  return ws ? static_cast<int>(ws->FCells.FRowList.Count()) : 0;
}

int TXLSFile::MaxCol() { return WorkSheet() ? Index().MaxCol : 0; }

bool TXLSFile::IsEmptyRow(int aRow) {
  TWorkSheet* ws = WorkSheet();
  if (!ws) return true;
  const int r = aRow - 1;
  return !(r >= 0 && std::size_t(r) < ws->FCells.FCellList.Count() && ws->FCells.FRowList.HasRow(r));
}

int TXLSFile::ColIndexCount(int Row) {
  TWorkSheet* ws = WorkSheet();
  if (!ws || Row < 1 || std::size_t(Row - 1) >= ws->FCells.FCellList.Count()) return 0;
  return static_cast<int>(ws->FCells.FCellList[std::size_t(Row - 1)].Count());
}

int TXLSFile::ColByIndex(int Row, int ColIndex) {
  if (ColIndex < 1 || ColIndex > ColIndexCount(Row)) return 0;
  const TCellRecordList& row = WorkSheet()->FCells.FCellList[std::size_t(Row - 1)];
  if (!row.Sorted()) row.Sort();
  return row[std::size_t(ColIndex - 1)].GetColumn() + 1;
}

// ---- formats ----

int TXLSFile::FormatListCount() { return FWorkbook ? static_cast<int>(FWorkbook->FGlobals->FXF.Count()) : 0; }

const TVntFormat& TXLSFile::GetFormatList(int index) {
  // A workbook without any XF record still renders: its cells take the general
  // format in the default font.
  static const TVntFormat kDefault = [] {
    TVntFormat f;
    f.Font.Name = "Arial";
    f.Font.Size20 = 200;
    f.Locked = true;
    return f;
  }();
  const int count = FormatListCount();
  if (count == 0) return kDefault;
  if (index < 0 || index >= count) index = 0;
  if (FFormatCache.size() != std::size_t(count)) FFormatCache.assign(std::size_t(count), std::nullopt);
  auto& slot = FFormatCache[std::size_t(index)];
  if (!slot) {
    TWorkbookGlobals& g = *FWorkbook->FGlobals;
    slot = g.FXF[std::size_t(index)]->VntFormat(g.FFonts, g.FFormats,
                                                 FSettings ? *FSettings : TFormatSettings::Default());
  }
  return *slot;
}

int TXLSFile::FontListCount() { return FWorkbook ? static_cast<int>(FWorkbook->FGlobals->FFonts.Count()) + 1 : 1; }

TVntFont TXLSFile::GetFontList(int index) {
  if (!FWorkbook) return {};
  const TFontRecordList& fonts = FWorkbook->FGlobals->FFonts;
  if (fonts.Count() == 0) return {};
  int i = index == 4 ? 0 : index > 4 ? index - 1 : index;
  if (i < 0 || std::size_t(i) >= fonts.Count()) i = 0;
  return fonts[std::size_t(i)]->VntFont();
}

std::uint32_t TXLSFile::GetColorPalette(int Index) {
  if (Index < 1 || Index > 56) FailIndex(Index, "ColorPalette", 1, 56);
  return FWorkbook ? FWorkbook->FGlobals->GetColorPalette(Index - 1) : 0;
}

int TXLSFile::GetRowFormat(int aRow) {
  TWorkSheet* ws = WorkSheet();
  return ws ? ws->GetRowFormat(aRow - 1) : 0;
}

int TXLSFile::GetColumnFormat(int aColumn) {
  TWorkSheet* ws = WorkSheet();
  return ws ? ws->GetColFormat(aColumn - 1) : -1;
}

bool TXLSFile::Options1904Dates() { return FWorkbook && FWorkbook->FGlobals->GetIs1904(); }

std::string TXLSFile::FormatValue1904(TVarValue CellValue, const std::string& Format, std::uint32_t& Color) {
  return FormatCellValue(std::move(CellValue), Format, Options1904Dates(), Color, FSettings);
}

// ---- sizes ----

int TXLSFile::GetColumnWidth(int aCol) {
  TWorkSheet* ws = WorkSheet();
  return ws ? ws->GetColWidth(aCol - 1) : 0;
}

int TXLSFile::GetColumnWidthHiddenIsZero(int aCol) {
  TWorkSheet* ws = WorkSheet();
  return ws ? ws->GetColWidth(aCol - 1, true) : 0;
}

int TXLSFile::GetRowHeight(int aRow) {
  TWorkSheet* ws = WorkSheet();
  return ws ? ws->GetRowHeight(aRow - 1) : 0;
}

int TXLSFile::GetRowHeightHiddenIsZero(int aRow) {
  TWorkSheet* ws = WorkSheet();
  return ws ? ws->GetRowHeight(aRow - 1, true) : 0;
}

bool TXLSFile::GetRowHidden(int aRow) {
  TWorkSheet* ws = WorkSheet();
  return ws && ws->GetRowHidden(aRow - 1);
}

bool TXLSFile::GetColumnHidden(int aCol) {
  TWorkSheet* ws = WorkSheet();
  return ws && aCol >= 1 && aCol <= kMaxCol + 1 && ws->GetColHidden(aCol - 1);
}

int TXLSFile::DefaultColWidth() {
  TWorkSheet* ws = WorkSheet();
  return ws ? ws->FDefColWidth : 10;
}

int TXLSFile::DefaultRowHeight() {
  TWorkSheet* ws = WorkSheet();
  return ws ? ws->FDefRowHeight : 255;
}

bool TXLSFile::GetAutoRowHeight(int aRow) {
  TWorkSheet* ws = WorkSheet();
  if (!ws) return true;
  const int r = aRow - 1;
  if (!ws->FCells.FRowList.HasRow(r)) return true;
  // Bit 6 of the option byte: the height was set by hand.
  return !(TRowRecordList::Options(*ws->FCells.FRowList[r]) & 0x40);
}

int TXLSFile::GetRowOutlineLevel(int aRow) {
  TWorkSheet* ws = WorkSheet();
  return ws ? ws->GetRowOutlineLevel(aRow - 1) : 0;
}

int TXLSFile::GetColOutlineLevel(int aCol) {
  TWorkSheet* ws = WorkSheet();
  return ws ? ws->GetColOutlineLevel(aCol - 1) : 0;
}

// ---- sheet settings ----

int TXLSFile::SheetZoom() {
  TSheet* s = Sheet();
  return s ? s->GetSheetZoom() : 100;
}

int TXLSFile::PrintOptions() {
  TWorkSheet* ws = WorkSheet();
  return ws ? ws->GetPrintOptions() : 0;
}

bool TXLSFile::ShowGridLines() {
  TWorkSheet* ws = WorkSheet();
  return ws ? ws->GetShowGridLines() : true;
}

bool TXLSFile::ShowGridHeaders() {
  TWorkSheet* ws = WorkSheet();
  return ws ? ws->GetShowGridHeaders() : true;
}

// ---- merged cells ----

TXlsCellRange TXLSFile::GetCellMergedBounds(int aRow, int aCol) {
  if (!WorkSheet()) return {aCol, aRow, aCol, aRow};
  if (const TXlsCellRange* m = Index().Find(aRow - 1, aCol - 1))
    return {m->Left + 1, m->Top + 1, m->Right + 1, m->Bottom + 1};
  return {aCol, aRow, aCol, aRow};
}

bool TXLSFile::RowHasMergedCells(int aRow) {
  if (!WorkSheet() || aRow < 1 || aRow > kMaxRow + 1) return false;
  TSheetIndex& index = Index();
  if (index.Ranges.empty()) return false;
  index.MoveTo(aRow - 1);
  return !index.Active.empty();
}

int TXLSFile::CellMergedListCount() {
  TWorkSheet* ws = WorkSheet();
  return ws ? ws->CellMergedListCount() : 0;
}

TXlsCellRange TXLSFile::GetCellMergedList(int index) {
  TWorkSheet* ws = WorkSheet();
  TXlsCellRange m = ws ? ws->CellMergedList(index) : TXlsCellRange{};
  return {m.Left + 1, m.Top + 1, m.Right + 1, m.Bottom + 1};
}

// ---- comments and pictures ----

namespace {
// Anchor numbers made 1-based; the largest stays the largest instead of wrapping to 0.
std::uint16_t Plus1(std::uint16_t v) { return v == 0xFFFF ? v : static_cast<std::uint16_t>(v + 1); }
}  // namespace

const std::vector<TWorkSheet::TCellComment>& TXLSFile::Comments() {
  TSheetIndex& index = Index();
  if (!index.CommentsRead) {
    if (TWorkSheet* ws = WorkSheet()) index.Comments = ws->GetComments();
    index.CommentsRead = true;
  }
  return index.Comments;
}

// The comments of a 1-based row, as positions into Comments().
std::pair<std::size_t, std::size_t> TXLSFile::CommentsOfRow(int Row) {
  const auto& all = Comments();
  auto lo = std::lower_bound(all.begin(), all.end(), Row - 1, [](const auto& c, int r) { return c.Row < r; });
  auto hi = std::upper_bound(all.begin(), all.end(), Row - 1, [](int r, const auto& c) { return r < c.Row; });
  return {std::size_t(lo - all.begin()), std::size_t(hi - all.begin())};
}

int TXLSFile::GetCommentsCount(int Row) {
  if (!WorkSheet()) return 0;
  auto [lo, hi] = CommentsOfRow(Row);
  return static_cast<int>(hi - lo);
}

std::string TXLSFile::GetCommentText(int Row, int aPos) {
  if (!WorkSheet() || aPos < 0 || aPos >= GetCommentsCount(Row)) return {};
  return ToUtf8(Comments()[CommentsOfRow(Row).first + std::size_t(aPos)].Text);
}

int TXLSFile::GetCommentColumn(int Row, int aPos) {
  if (!WorkSheet() || aPos < 0 || aPos >= GetCommentsCount(Row)) return 1;
  return Comments()[CommentsOfRow(Row).first + std::size_t(aPos)].Col + 1;
}

std::string TXLSFile::GetCellComment(int Row, int Col) {
  TWorkSheet* ws = WorkSheet();
  return ws ? ToUtf8(ws->GetComment(Row - 1, Col - 1)) : std::string();
}

void TXLSFile::BeginSheet() {
  TSheetIndex& index = Index();
  index.RowPictures.clear();
  if (TWorkSheet* ws = WorkSheet())
    for (std::size_t i = 0; i < ws->PictureCount(); ++i)
      index.RowPictures[ws->FDrawing.GetDrawingRow(i) + 1].push_back(i);
  index.PicturesIndexed = true;
}

// The drawing index of picture aPos of a row (Row >= 1), or of the sheet (Row <= 0);
// -1 when there is none.
long TXLSFile::PictureIndex(int Row, int aPos) {
  TWorkSheet* ws = WorkSheet();
  if (!ws || aPos < 0) return -1;
  if (Row <= 0) return std::size_t(aPos) < ws->PictureCount() ? aPos : -1;
  if (!Index().PicturesIndexed) BeginSheet();
  auto it = Index().RowPictures.find(Row);
  if (it == Index().RowPictures.end() || std::size_t(aPos) >= it->second.size()) return -1;
  return static_cast<long>(it->second[std::size_t(aPos)]);
}

int TXLSFile::GetPicturesCount(int Row) {
  TWorkSheet* ws = WorkSheet();
  if (!ws) return 0;
  if (Row <= 0) return static_cast<int>(ws->PictureCount());
  if (!Index().PicturesIndexed) BeginSheet();
  auto it = Index().RowPictures.find(Row);
  return it == Index().RowPictures.end() ? 0 : static_cast<int>(it->second.size());
}

std::string TXLSFile::GetPictureName(int Row, int aPos) {
  const long i = PictureIndex(Row, aPos);
  return i < 0 ? std::string() : ToUtf8(WorkSheet()->FDrawing.GetDrawingName(std::size_t(i)));
}

void TXLSFile::GetPicture(int Row, int aPos, TStream* Pic, TXlsImgTypes& PicType, TClientAnchor& Anchor) {
  PicType = xli_Unknown;
  Anchor = TClientAnchor{};
  const long i = PictureIndex(Row, aPos);
  if (i < 0) return;
  const TDrawing& drawing = WorkSheet()->FDrawing;
  if (Pic) {
    std::vector<std::uint8_t> data;
    drawing.GetDrawingFromStream(std::size_t(i), data, PicType);
    Pic->Write(data.data(), data.size());
  }
  Anchor = drawing.GetAnchor(std::size_t(i));
  Anchor.Col1 = Plus1(Anchor.Col1);
  Anchor.Col2 = Plus1(Anchor.Col2);
  Anchor.Row1 = Plus1(Anchor.Row1);
  Anchor.Row2 = Plus1(Anchor.Row2);
}

}  // namespace xls
