/*
 * Implements the read side of a workbook: it loads the "Workbook" stream of a compound document
 * into a TWorkbook and answers queries about one sheet. Callers use 1-based rows, columns and
 * indices, which are shifted to the 0-based ones the sheet stores. FActiveSheet (1-based) picks
 * the sheet. A TSheetIndex built lazily for that sheet caches the worksheet pointer, the largest
 * column, merged-range ownership per row, and comments and pictures by row; it is rebuilt whenever
 * FActiveSheet differs from the sheet it was built for. Formats are converted to TVntFormat once
 * per XF into FFormatCache, and ResetCaches drops both caches on connect, disconnect and every
 * load.
 */
#include "xls/access/xls_file.h"

#include "xls/access/xls_adapter.h"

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

// Reports through Fail with the not-implemented message, naming the operation.
void FailNotImplemented(const char* aOperation) {
  Fail(kErrNotImplemented, {aOperation});
}

// Lookups of the active sheet that would otherwise cost a walk per cell: the largest
// column of any row, and the merged range that owns each cell of the row last asked.
struct TXLSFile::TSheetIndex {
  // 1-based, like FActiveSheet; Index() compares it to decide whether the index still applies.
  int Sheet = 0;  // FActiveSheet this index was built for
  TWorkSheet* Ws = nullptr;  // that sheet as a worksheet: asked for several times per cell
  // One more than the largest 0-based column of any cell, so it is the 1-based largest column; 0
  // for a sheet without cells.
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
  // Owner[c] is the position in Ranges of the range owning column c in Row, or -1 when no merge
  // covers it.
  std::array<int, kMaxCol + 1> Owner{};
  // Comments by row then column, read on first use; pictures by 1-based anchor row.
  bool CommentsRead = false;
  std::vector<TWorkSheet::TCellComment> Comments;
  bool PicturesIndexed = false;
  std::map<int, std::vector<std::size_t>> RowPictures;

  // Runs once on a fresh index: it resets MaxCol but only appends to Ranges and ByTop.
  void Build(TWorkSheet* ws) {
    MaxCol = 0;
    if (!ws) return;
    const TCellList& cells = ws->FCells.FCellList;
    for (std::size_t r = 0; r < cells.Count(); ++r)
      for (const TCellEntry& cell : cells[r]) MaxCol = std::max(MaxCol, cell.GetColumn() + 1);
    for (int i = 0; i < ws->CellMergedListCount(); ++i) {
      TXlsCellRange m = ws->CellMergedList(i);
      // Ranges that are reversed, start past the sheet limits or start at a negative row or column
      // are dropped. The others are clipped at kMaxCol and kMaxRow, so Owner is never indexed past
      // its end.
      if (m.Left > m.Right || m.Top > m.Bottom || m.Left > kMaxCol || m.Top > kMaxRow || m.Left < 0 || m.Top < 0)
        continue;
      m.Right = std::min(m.Right, kMaxCol);
      m.Bottom = std::min(m.Bottom, kMaxRow);
      Ranges.push_back(m);
    }
    ByTop.resize(Ranges.size());
    for (std::size_t i = 0; i < ByTop.size(); ++i) ByTop[i] = i;
    // The stable sort keeps file order among ranges that share a top row.
    std::stable_sort(ByTop.begin(), ByTop.end(),
                     [&](std::size_t a, std::size_t b) { return Ranges[a].Top < Ranges[b].Top; });
  }

  // Moving down by one row keeps Active and only adds ranges whose top is reached. Any other jump,
  // backwards or skipping rows, clears Active and rescans ByTop from its start; in both cases
  // ranges that end above r are removed afterwards.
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
    // Sorted by position in Ranges, so the earliest range in file order claims each column first,
    // as the rule for Ranges requires.
    std::sort(Active.begin(), Active.end());
    // Counts the columns still unowned; once all kMaxCol + 1 are taken, later ranges cannot change
    // any owner and the loop stops.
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

  // Takes a 0-based row and column. Positions off the sheet, or a sheet without merges, give null
  // without moving the sweep.
  const TXlsCellRange* Find(int r, int c) {
    if (Ranges.empty() || r < 0 || r > kMaxRow || c < 0 || c > kMaxCol) return nullptr;
    MoveTo(r);
    const int i = Owner[std::size_t(c)];
    return i < 0 ? nullptr : &Ranges[std::size_t(i)];
  }
};

TXLSFile::TXLSFile(const TFormatSettings* Settings) : FSettings(Settings) {}
TXLSFile::TXLSFile(TXLSAdapter* Adapter, const TFormatSettings* Settings) : TXLSFile(Adapter, false, Settings) {}
// Settings may be null; formats and values are then rendered with TFormatSettings::Default().
TXLSFile::TXLSFile(TXLSAdapter* Adapter, bool aAllowOverwritingFiles, const TFormatSettings* Settings)
    : AllowOverwritingFiles(aAllowOverwritingFiles), FAdapter(Adapter), FSettings(Settings) {}
TXLSFile::~TXLSFile() = default;

// Starts an empty workbook with no active sheet (0), so Sheet() gives null until a load sets one.
void TXLSFile::Connect() {
  FWorkbook = std::make_unique<TWorkbook>();
  FActiveSheet = 0;
  ResetCaches();
}

void TXLSFile::Disconnect() {
  FWorkbook.reset();
  ResetCaches();
}

// Both caches belong to the loaded workbook and its active sheet, so every change of workbook must
// clear them.
void TXLSFile::ResetCaches() {
  FFormatCache.clear();
  FIndex.reset();
}

void TXLSFile::OpenFile(const std::string& FileName) { OpenFileAndOrSearch(FileName, false); }

void TXLSFile::OpenFileAndSearch(const std::string& FileName) { OpenFileAndOrSearch(FileName, true); }

void TXLSFile::OpenFileAndOrSearch(const std::string& FileName, bool Search) {
  // With a template store, the name is looked up in the store only; neither the disk nor the base
  // path is consulted.
  if (FAdapter && FAdapter->TemplateStore) {
    TMemoryStream in(FAdapter->TemplateStore->GetStoredFile(FileName));
    LoadFromStream(in);
    return;
  }
  // With Search and an adapter, the name goes through FindFileOnBasePath, which fails when the
  // file is not found. Otherwise the name is opened exactly as given.
  const std::string path = Search && FAdapter ? FindFileOnBasePath(FAdapter->BasePathToOpen, FileName) : FileName;
  TFileStream in(path, TFileStream::Mode::ReadOnly);
  LoadFromStream(in);
}

void TXLSFile::LoadFromStream(TStream& Stream) {
  // A load works without an earlier Connect. The caches are cleared again because an existing
  // workbook is reloaded in place.
  if (!FWorkbook) Connect();
  ResetCaches();
  TOle2File ole(Stream);
  ole.SelectStream("Workbook");
  FWorkbook->LoadFromStream(ole);
  // The container's other streams are only needed to write the file back; reading
  // never copies them, so a conversion neither holds the file in memory twice nor
  // fails on a damaged stream it does not use.
  FActiveSheet = FWorkbook->GetActiveSheet() + 1;
  IsFileModified = false;
}

int TXLSFile::SheetCount() { return FWorkbook ? static_cast<int>(FWorkbook->FSheets.Count()) : 0; }

// SheetNo is 1-based and is passed to the workbook as SheetNo - 1.
void TXLSFile::SelectSheet(int SheetNo) {
  if (FWorkbook) FWorkbook->SetActiveSheet(SheetNo - 1);
}

TSheet* TXLSFile::Sheet() const {
  // Null when nothing is loaded or FActiveSheet is outside 1..sheet count; every accessor below
  // then answers as for an empty sheet.
  if (!FWorkbook || FActiveSheet < 1 || std::size_t(FActiveSheet) > FWorkbook->FSheets.Count()) return nullptr;
  return FWorkbook->FSheets[std::size_t(FActiveSheet - 1)];
}

TWorkSheet* TXLSFile::WorkSheet() const {
  // Returns the index's cached pointer when it belongs to the active sheet, sparing a dynamic_cast
  // per cell. A sheet that is not a worksheet gives null.
  if (FIndex && FIndex->Sheet == FActiveSheet) return FIndex->Ws;
  return dynamic_cast<TWorkSheet*>(Sheet());
}

TXLSFile::TSheetIndex& TXLSFile::Index() {
  if (!FIndex || FIndex->Sheet != FActiveSheet) {
    // The old index is dropped before WorkSheet() is called, so that call does a fresh
    // dynamic_cast instead of returning the stale pointer of another sheet.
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
  // Fails with an index error naming ActiveSheet and the range 1..count.
  if (FActiveSheet < 1 || FActiveSheet > count) FailIndex(FActiveSheet, "ActiveSheet", 1, count);
  // A workbook without BOUNDSHEET records still has its sheet sections; they get
  // generated names.
  if (std::size_t(FActiveSheet) > FWorkbook->FGlobals->GetSheetCount()) return "Sheet" + std::to_string(FActiveSheet);
  return ToUtf8(FWorkbook->FGlobals->GetSheetName(std::size_t(FActiveSheet - 1)));
}

TXlsSheetVisible TXLSFile::GetActiveSheetVisible() {
  // Without a workbook, or when there is no visibility entry for the sheet, the sheet counts as
  // visible.
  if (!FWorkbook || FActiveSheet < 1 || std::size_t(FActiveSheet) > FWorkbook->FGlobals->GetSheetCount())
    return TXlsSheetVisible::sv_Visible;
  return FWorkbook->FGlobals->GetSheetVisible(std::size_t(FActiveSheet - 1));
}

// ---- cells ----

TXlsCellValue TXLSFile::GetCellValueX(int aRow, int aCol) {
  TXlsCellValue v;
  // Row and column are shifted to 0-based; without a worksheet, v stays default-constructed.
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
  // This is the count of the row list, which can differ from the number of rows that hold cells.
  return ws ? static_cast<int>(ws->FCells.FRowList.Count()) : 0;
}

// The index is built on the first call for the sheet; later calls read the cached value.
int TXLSFile::MaxCol() { return WorkSheet() ? Index().MaxCol : 0; }

bool TXLSFile::IsEmptyRow(int aRow) {
  TWorkSheet* ws = WorkSheet();
  if (!ws) return true;
  const int r = aRow - 1;
  // A row is empty unless it lies within the cell list and the row list also has a record for it.
  return !(r >= 0 && std::size_t(r) < ws->FCells.FCellList.Count() && ws->FCells.FRowList.HasRow(r));
}

int TXLSFile::ColIndexCount(int Row) {
  TWorkSheet* ws = WorkSheet();
  // The number of cell entries stored in the 1-based row, not its largest column.
  if (!ws || Row < 1 || std::size_t(Row - 1) >= ws->FCells.FCellList.Count()) return 0;
  return static_cast<int>(ws->FCells.FCellList[std::size_t(Row - 1)].Count());
}

int TXLSFile::ColByIndex(int Row, int ColIndex) {
  if (ColIndex < 1 || ColIndex > ColIndexCount(Row)) return 0;
  const TCellRecordList& row = WorkSheet()->FCells.FCellList[std::size_t(Row - 1)];
  // Sorted on demand, so the ColIndex-th entry is the ColIndex-th by column.
  if (!row.Sorted()) row.Sort();
  return row[std::size_t(ColIndex - 1)].GetColumn() + 1;
}

// Reads the ColIndex-th stored cell of Row into Value and XF and returns its 1-based column.
// Example: a row with cells in columns B and E gives 5 for ColIndex 2. Out of range it returns 0
// and leaves Value and XF untouched.
int TXLSFile::ReadCellByIndex(int Row, int ColIndex, TVarValue& Value, int& XF) {
  const TWorkSheet* ws = WorkSheet();
  if (!ws || Row < 1 || ColIndex < 1 || std::size_t(Row - 1) >= ws->FCells.FCellList.Count()) return 0;
  const TCellList& cells = ws->FCells.FCellList;
  const TCellRecordList& row = cells[std::size_t(Row - 1)];
  if (std::size_t(ColIndex) > row.Count()) return 0;
  if (!row.Sorted()) row.Sort();
  const TCellEntry& cell = row[std::size_t(ColIndex - 1)];
  cells.ReadCell(cell, Value);
  XF = cell.GetXF();
  return cell.GetColumn() + 1;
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
  // Out-of-range XF numbers fall back to XF 0.
  if (index < 0 || index >= count) index = 0;
  // When the XF count differs from the cache size, the cache is rebuilt empty; each slot is then
  // converted on first request.
  if (FFormatCache.size() != std::size_t(count)) FFormatCache.assign(std::size_t(count), std::nullopt);
  auto& slot = FFormatCache[std::size_t(index)];
  if (!slot) {
    TWorkbookGlobals& g = *FWorkbook->FGlobals;
    // Rendered with this file's locale, or the default one when none was given.
    slot = g.FXF[std::size_t(index)]->VntFormat(g.FFonts, g.FFormats,
                                                 FSettings ? *FSettings : TFormatSettings::Default());
  }
  // The reference points into FFormatCache. It stays valid only until ResetCaches or a change of
  // XF count reassigns the cache.
  return *slot;
}

// Counts one index more than the stored fonts, since GetFontList numbers around index 4.
int TXLSFile::FontListCount() { return FWorkbook ? static_cast<int>(FWorkbook->FGlobals->FFonts.Count()) + 1 : 1; }

TVntFont TXLSFile::GetFontList(int index) {
  if (!FWorkbook) return {};
  const TFontRecordList& fonts = FWorkbook->FGlobals->FFonts;
  if (fonts.Count() == 0) return {};
  // Index 4 reads font 0 and higher indices drop by one, so index 5 reads stored font 4. Anything
  // outside the stored fonts falls back to font 0.
  int i = index == 4 ? 0 : index > 4 ? index - 1 : index;
  if (i < 0 || std::size_t(i) >= fonts.Count()) i = 0;
  return fonts[std::size_t(i)]->VntFont();
}

std::uint32_t TXLSFile::GetColorPalette(int Index) {
  // The palette has 56 slots numbered from 1; other numbers fail with an index error.
  if (Index < 1 || Index > 56) FailIndex(Index, "ColorPalette", 1, 56);
  return FWorkbook ? FWorkbook->FGlobals->GetColorPalette(Index - 1) : 0;
}

int TXLSFile::GetRowFormat(int aRow) {
  TWorkSheet* ws = WorkSheet();
  return ws ? ws->GetRowFormat(aRow - 1) : 0;
}

int TXLSFile::GetColumnFormat(int aColumn) {
  TWorkSheet* ws = WorkSheet();
  // Without a worksheet the column format is -1, while rows give 0.
  return ws ? ws->GetColFormat(aColumn - 1) : -1;
}

bool TXLSFile::Options1904Dates() { return FWorkbook && FWorkbook->FGlobals->GetIs1904(); }

std::string TXLSFile::FormatValue1904(TVarValue CellValue, const std::string& Format, std::uint32_t& Color) {
  // Formatted with the workbook's 1904 date setting and this file's locale; Color receives the
  // colour the format chooses.
  return FormatCellValue(std::move(CellValue), Format, Options1904Dates(), Color, FSettings);
}

void TXLSFile::FormatValue1904(const TVarValue& CellValue, const std::string& Format, std::uint32_t& Color,
                               std::string& Out) {
  // Same rendering, written into Out instead of returned as a new string.
  FormatCellValue(Out, CellValue, Format, Options1904Dates(), Color, FSettings);
}

// ---- sizes ----

int TXLSFile::GetColumnWidth(int aCol) {
  TWorkSheet* ws = WorkSheet();
  return ws ? ws->GetColWidth(aCol - 1) : 0;
}

int TXLSFile::GetColumnWidthHiddenIsZero(int aCol) {
  TWorkSheet* ws = WorkSheet();
  // The true flag makes hidden columns count as width 0.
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
  // Columns past kMaxCol + 1 never count as hidden.
  return ws && aCol >= 1 && aCol <= kMaxCol + 1 && ws->GetColHidden(aCol - 1);
}

int TXLSFile::DefaultColWidth() {
  TWorkSheet* ws = WorkSheet();
  // Without a worksheet, the defaults are a column width of 10 and a row height of 255.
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
  // Rows without a row record size themselves automatically.
  if (!ws->FCells.FRowList.HasRow(r)) return true;
  // Bit 6 of the option byte: the height was set by hand.
  return !(TRowRecordList::Options(ws->FCells.FRowList.Bytes(r)) & 0x40);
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
  // Goes through Sheet() rather than WorkSheet(), so sheets that are not worksheets also report
  // their zoom; 100 without a sheet.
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
  // A cell outside any merge, or on a missing worksheet, is its own single-cell range in left,
  // top, right, bottom order.
  if (!WorkSheet()) return {aCol, aRow, aCol, aRow};
  if (const TXlsCellRange* m = Index().Find(aRow - 1, aCol - 1))
    return {m->Left + 1, m->Top + 1, m->Right + 1, m->Bottom + 1};
  return {aCol, aRow, aCol, aRow};
}

bool TXLSFile::RowHasMergedCells(int aRow) {
  // Rows outside 1..kMaxRow + 1 never have merges.
  if (!WorkSheet() || aRow < 1 || aRow > kMaxRow + 1) return false;
  TSheetIndex& index = Index();
  if (index.Ranges.empty()) return false;
  // Moves the sweep to this row, so asking rows in ascending order keeps it incremental; the row
  // has merges when any range reaches into it.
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
  // The worksheet's 0-based range shifted to 1-based on every side.
  return {m.Left + 1, m.Top + 1, m.Right + 1, m.Bottom + 1};
}

// ---- comments and pictures ----

namespace {
// Anchor numbers made 1-based; the largest stays the largest instead of wrapping to 0.
std::uint16_t Plus1(std::uint16_t v) { return v == 0xFFFF ? v : static_cast<std::uint16_t>(v + 1); }
}  // namespace

const std::vector<TWorkSheet::TCellComment>& TXLSFile::Comments() {
  // Read once per index, so a change of active sheet reads the new sheet's comments again.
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
  // Binary searches that rely on the comments being ordered by row; together they bracket those on
  // row Row - 1, and an empty pair means the row has none.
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
  // aPos counts from 0 within the row; positions out of range give empty text.
  if (!WorkSheet() || aPos < 0 || aPos >= GetCommentsCount(Row)) return {};
  return ToUtf8(Comments()[CommentsOfRow(Row).first + std::size_t(aPos)].Text);
}

int TXLSFile::GetCommentColumn(int Row, int aPos) {
  // Positions out of range give column 1.
  if (!WorkSheet() || aPos < 0 || aPos >= GetCommentsCount(Row)) return 1;
  return Comments()[CommentsOfRow(Row).first + std::size_t(aPos)].Col + 1;
}

std::string TXLSFile::GetCellComment(int Row, int Col) {
  TWorkSheet* ws = WorkSheet();
  return ws ? ToUtf8(ws->GetComment(Row - 1, Col - 1)) : std::string();
}

// Groups the pictures' drawing indices by 1-based anchor row, in drawing order, and marks the
// index so the grouping is not redone.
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
  // A Row of 0 or less addresses every picture of the sheet directly by drawing index.
  if (Row <= 0) return std::size_t(aPos) < ws->PictureCount() ? aPos : -1;
  // The row map is built on first use for this index.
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

// PicType and Anchor are reset first, so a missing picture leaves them unknown and empty. Pic may
// be null to fetch only the anchor.
void TXLSFile::GetPicture(int Row, int aPos, TStream* Pic, TXlsImgTypes& PicType, TClientAnchor& Anchor) {
  PicType = xli_Unknown;
  Anchor = TClientAnchor{};
  const long i = PictureIndex(Row, aPos);
  if (i < 0) return;
  const TDrawing& drawing = WorkSheet()->FDrawing;
  if (Pic) {
    std::vector<std::uint8_t> data;
    drawing.GetDrawingFromStream(std::size_t(i), data, PicType);
    // Appends the picture bytes to Pic at its current position.
    Pic->Write(data.data(), data.size());
  }
  Anchor = drawing.GetAnchor(std::size_t(i));
  // Anchor columns and rows are made 1-based, with 0xFFFF kept as it is.
  Anchor.Col1 = Plus1(Anchor.Col1);
  Anchor.Col2 = Plus1(Anchor.Col2);
  Anchor.Row1 = Plus1(Anchor.Row1);
  Anchor.Row2 = Plus1(Anchor.Row2);
}

}  // namespace xls

namespace xls {

// ---- defined names ----

const TNameRecord& TXLSFile::Name(int index, const char* aProperty) const {
  const int count = FWorkbook ? static_cast<int>(FWorkbook->FGlobals->FNames.Count()) : 0;
  // Defined names are numbered from 1; out-of-range numbers fail with the property name in the
  // message.
  if (index < 1 || index > count) FailIndex(index, aProperty, 1, count);
  return *FWorkbook->FGlobals->FNames[std::size_t(index - 1)];
}

int TXLSFile::GetExcelNameCount() { return FWorkbook ? static_cast<int>(FWorkbook->FGlobals->FNames.Count()) : 0; }
std::string TXLSFile::GetRangeName(int index) { return ToUtf8(Name(index, "RangeName").Name()); }
// Name bounds are stored 0-based and returned 1-based.
int TXLSFile::GetRangeR1(int index) { return Name(index, "RangeR1").GetR1() + 1; }
int TXLSFile::GetRangeR2(int index) { return Name(index, "RangeR2").GetR2() + 1; }
int TXLSFile::GetRangeC1(int index) { return Name(index, "RangeC1").GetC1() + 1; }
int TXLSFile::GetRangeC2(int index) { return Name(index, "RangeC2").GetC2() + 1; }
int TXLSFile::GetRangeSheet(int index) { return Name(index, "RangeSheet").RangeSheet() + 1; }

std::string TXLSFile::GetActiveSheetCodeName() {
  TSheet* s = Sheet();
  // Empty when the sheet has no code name record.
  return s && s->FCodeName ? ToUtf8(s->FCodeName->Value()) : std::string();
}

// ---- block and cell data ----

void TXLSFile::SetBounds(int aRangePos) {
  // Sets the column window that CellCount, GetCellData and GetCellDataX2 read through; FirstColumn
  // and LastColumn are 0-based.
  const TNameRecord& name = Name(aRangePos, "RangePos");
  // A name that is not a cell area leaves the window at the first column.
  FirstColumn = std::max(0, name.GetC1());
  // LastColumn never lies left of FirstColumn, so a window is at least one column wide.
  LastColumn = std::max(FirstColumn, name.GetC2());
}

int TXLSFile::CellCount(int aRow) {
  TWorkSheet* ws = WorkSheet();
  if (!ws || aRow < 1 || std::size_t(aRow - 1) >= ws->FCells.FCellList.Count()) return 0;
  // Every row within the cell list reports the full window width, whether or not it holds cells
  // there.
  return LastColumn - FirstColumn + 1;
}

TXlsCellValue TXLSFile::GetCellDataX(int aRow, int aColOffset) {
  TXlsCellValue v;
  // aColOffset counts from FirstColumn: with FirstColumn 2 (column C), offset 0 reads column C.
  if (TWorkSheet* ws = WorkSheet()) ws->FCells.FCellList.GetValue(aRow - 1, aColOffset + FirstColumn, v);
  return v;
}

TCellVariant TXLSFile::GetCellData(int aRow, int aColOffset) { return GetCellDataX(aRow, aColOffset).Value; }

void TXLSFile::GetCellDataX2(int aRow, int aColOffset, TXlsCellValue& v, TRTFRunList& RTFRuns) {
  v = TXlsCellValue{};
  RTFRuns.clear();
  TWorkSheet* ws = WorkSheet();
  if (!ws) return;
  ws->FCells.FCellList.GetValueX2(aRow - 1, aColOffset + FirstColumn, &RTFRuns, v);
  // Rich-text run starts become 1-based character positions.
  for (TRTFRun& r : RTFRuns) ++r.FirstChar;
}

void TXLSFile::GetCellValueX2(int aRow, int aCol, TXlsCellValue& v, TRTFRunList& RTFRuns) {
  // aCol is 1-based, and GetCellDataX2 adds FirstColumn back. For example, with FirstColumn 2 and
  // aCol 5 the offset is 2, which reads 0-based column 4.
  GetCellDataX2(aRow, aCol - FirstColumn - 1, v, RTFRuns);
}

int TXLSFile::ColIndex(int Row, int Col) {
  if (ColIndexCount(Row) == 0) return 0;
  const TCellRecordList& row = WorkSheet()->FCells.FCellList[std::size_t(Row - 1)];
  std::size_t i = 0;
  // The result is Find's position in i plus 1, whatever Find reports about a match.
  row.Find(Col - 1, i);
  return static_cast<int>(i) + 1;
}

// ---- lists ----

std::vector<bool> TXLSFile::GetUsedPaletteColors() {
  // Slot 0 and slots at or past kPaletteSlots are never marked.
  std::vector<bool> used(kPaletteSlots, false);
  auto mark = [&](int index) {
    if (index >= 1 && index < kPaletteSlots) used[std::size_t(index)] = true;
  };
  if (!FWorkbook) return used;
  const TWorkbookGlobals& g = *FWorkbook->FGlobals;
  // Marks the colour of every font, then, through every XF, the font, both fill colours and all
  // five border colours.
  for (std::size_t i = 0; i < g.FFonts.Count(); ++i) mark(g.FFonts[i]->VntFont().ColorIndex);
  for (int i = 0; i < FormatListCount(); ++i) {
    // GetFormatList fills the format cache as a side effect of this loop.
    const TVntFormat& f = GetFormatList(i);
    mark(f.Font.ColorIndex);
    mark(f.FillPattern.FgColorIndex);
    mark(f.FillPattern.BgColorIndex);
    for (const TVntOneBorder* b : {&f.Borders.Left, &f.Borders.Right, &f.Borders.Top, &f.Borders.Bottom,
                                   &f.Borders.Diagonal})
      mark(b->ColorIndex);
  }
  return used;
}

// ---- hyperlinks ----

int TXLSFile::HyperLinkCount() {
  TWorkSheet* ws = WorkSheet();
  return ws ? static_cast<int>(ws->HyperLinkCount()) : 0;
}

std::size_t TXLSFile::HyperLinkAt(int HyperLinkIndex) {
  const int count = HyperLinkCount();
  // Hyperlinks are numbered from 1; out-of-range numbers fail with an index error.
  if (HyperLinkIndex < 1 || HyperLinkIndex > count) FailIndex(HyperLinkIndex, "HyperLinkIndex", 1, count);
  return std::size_t(HyperLinkIndex - 1);
}

THyperLink TXLSFile::GetHyperLink(int HyperLinkIndex) {
  const std::size_t i = HyperLinkAt(HyperLinkIndex);
  return WorkSheet()->GetHyperLink(i);
}

TXlsCellRange TXLSFile::GetHyperLinkCellRange(int HyperLinkIndex) {
  const std::size_t i = HyperLinkAt(HyperLinkIndex);
  const TXlsCellRange r = WorkSheet()->GetHyperLinkCellRange(i);
  // The worksheet's 0-based range shifted to 1-based.
  return {r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
}

// ---- page breaks, panes, autofilter ----

bool TXLSFile::HasHPageBreak(int aRow) {
  TWorkSheet* ws = WorkSheet();
  // A break is stored at the first row below it, which is aRow counted from 0.
  return ws && ws->HasHPageBreak(aRow);
}

bool TXLSFile::HasVPageBreak(int aCol) {
  TWorkSheet* ws = WorkSheet();
  // aCol is passed on unchanged, in the same way as aRow for horizontal breaks.
  return ws && ws->HasVPageBreak(aCol);
}

void TXLSFile::GetFrozenPanes(int& Row, int& Col) {
  // Without frozen panes, both stay 1.
  Row = Col = 1;
  TWorkSheet* ws = WorkSheet();
  if (!ws || !ws->FWindow2 || !ws->FPane || !ws->FWindow2->GetFrozenPanes()) return;
  // Frozen panes keep the number of frozen columns at 0 and of frozen rows at 2.
  Col = ws->FPane->GetU16(0) + 1;
  Row = ws->FPane->GetU16(2) + 1;
}

void TXLSFile::GetSplitWindow(int& xOffset, int& yOffset) {
  xOffset = yOffset = 0;
  TWorkSheet* ws = WorkSheet();
  // Split offsets are reported only for a pane that is not frozen, with a missing WINDOW2 counting
  // as not frozen; otherwise both stay 0.
  if (!ws || !ws->FPane || (ws->FWindow2 && ws->FWindow2->GetFrozenPanes())) return;
  xOffset = ws->FPane->GetU16(0);
  yOffset = ws->FPane->GetU16(2);
}

bool TXLSFile::AutoFilterRange(TXlsCellRange& Range) {
  TWorkSheet* ws = WorkSheet();
  if (!ws) return false;
  // The filter range is the sheet's built-in name _FilterDatabase (code 0x0D).
  const TNameRecordList& names = FWorkbook->FGlobals->FNames;
  for (std::size_t i = 0; i < names.Count(); ++i) {
    const TNameRecord& n = *names[i];
    // Bit 0x0020 marks a built-in name. The name must also belong to the active sheet, counted
    // from 0 here, and be the one-character built-in code.
    if (!(n.GetU16(0) & 0x0020) || n.RangeSheet() != FActiveSheet - 1 || n.Name() != u"\x0D") continue;
    const int r1 = n.GetR1(), r2 = n.GetR2(), c1 = n.GetC1(), c2 = n.GetC2();
    // Names whose area starts at a negative row or column are skipped.
    if (r1 < 0 || c1 < 0) continue;
    // Range stays 0-based; GetAutoFilterRange shifts it.
    Range = {c1, r1, c2, r2};
    return true;
  }
  return false;
}

bool TXLSFile::HasAutoFilter() {
  TWorkSheet* ws = WorkSheet();
  TXlsCellRange r;
  // A sheet counts as filtered when it has autofilter info or the built-in filter name.
  return ws && (ws->FAutoFilterInfo || AutoFilterRange(r));
}

bool TXLSFile::HasAutoFilter(int Row, int Col) {
  TXlsCellRange r;
  // True only for the columns of the filter's top row.
  return AutoFilterRange(r) && Row - 1 == r.Top && Col - 1 >= r.Left && Col - 1 <= r.Right;
}

TXlsCellRange TXLSFile::GetAutoFilterRange() {
  TXlsCellRange r;
  // Every field is -1 when the sheet has no filter.
  if (!AutoFilterRange(r)) return {-1, -1, -1, -1};
  return {r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
}

// ---- sheet settings ----

std::string TXLSFile::PageHeader() {
  TSheet* s = Sheet();
  return s && s->FPageHeader ? ToUtf8(s->FPageHeader->Text()) : std::string();
}

std::string TXLSFile::PageFooter() {
  TSheet* s = Sheet();
  return s && s->FPageFooter ? ToUtf8(s->FPageFooter->Text()) : std::string();
}

TXlsMargins TXLSFile::Margins() {
  // What a sheet without margin records prints with.
  TXlsMargins m{0.75L, 1.0L, 0.75L, 1.0L, 0.5L, 0.5L};
  TSheet* s = Sheet();
  if (!s) return m;
  if (s->FLeftMargin) m.Left = s->FLeftMargin->GetValue();
  if (s->FTopMargin) m.Top = s->FTopMargin->GetValue();
  if (s->FRightMargin) m.Right = s->FRightMargin->GetValue();
  if (s->FBottomMargin) m.Bottom = s->FBottomMargin->GetValue();
  // The header and footer margins come from the page setup, the other four from their own records.
  if (s->FSetup) {
    m.Header = s->FSetup->GetHeaderMargin();
    m.Footer = s->FSetup->GetFooterMargin();
  }
  return m;
}

bool TXLSFile::PrintGridLines() {
  TWorkSheet* ws = WorkSheet();
  if (!ws) return true;
  // A worksheet without the gridline record prints none, while no worksheet at all gives true.
  return ws->FPrintGridLines && ws->FPrintGridLines->GetValue();
}

int TXLSFile::PrintNumberOfHorizontalPages() {
  TWorkSheet* ws = WorkSheet();
  // Fit-to-page counts default to 1 and the scale to 100 without a page setup.
  return ws && ws->FSetup ? ws->FSetup->GetFitWidth() : 1;
}

int TXLSFile::PrintNumberOfVerticalPages() {
  TWorkSheet* ws = WorkSheet();
  return ws && ws->FSetup ? ws->FSetup->GetFitHeight() : 1;
}

int TXLSFile::PrintScale() {
  TWorkSheet* ws = WorkSheet();
  return ws && ws->FSetup ? ws->FSetup->GetScale() : 100;
}

bool TXLSFile::PrintToFit() {
  TWorkSheet* ws = WorkSheet();
  return ws && ws->FWSBool && ws->FWSBool->GetFitToPage();
}

bool TXLSFile::PrintHCentered() {
  TWorkSheet* ws = WorkSheet();
  return ws && ws->FHCenter && ws->FHCenter->GetCentered();
}

bool TXLSFile::PrintVCentered() {
  TWorkSheet* ws = WorkSheet();
  return ws && ws->FVCenter && ws->FVCenter->GetCentered();
}

int TXLSFile::PrintCopies() {
  TWorkSheet* ws = WorkSheet();
  return ws && ws->FSetup ? ws->FSetup->GetCopies() : 1;
}

int TXLSFile::PrintPaperSize() {
  TWorkSheet* ws = WorkSheet();
  return ws && ws->FSetup ? ws->FSetup->GetPaperSize() : 0;
}

int TXLSFile::PrintXResolution() {
  TWorkSheet* ws = WorkSheet();
  // Resolutions default to 600 without a page setup.
  return ws && ws->FSetup ? ws->FSetup->GetHResolution() : 600;
}

int TXLSFile::PrintYResolution() {
  TWorkSheet* ws = WorkSheet();
  return ws && ws->FSetup ? ws->FSetup->GetVResolution() : 600;
}

TPrinterDriverSettings TXLSFile::PrinterDriverSettings() {
  TPrinterDriverSettings p;
  TWorkSheet* ws = WorkSheet();
  if (!ws || !ws->FPrinterDriverSettings) return p;
  const TPlsRecord& pls = *ws->FPrinterDriverSettings;
  // The block runs on into the record's CONTINUE chain.
  TByteCursor c = pls.Cursor();
  // The first two bytes are the operating environment. The rest of the record and then each
  // CONTINUE record's bytes are appended in chain order.
  p.OperatingEnviroment = c.U16();
  const std::size_t left = c.Left();
  const std::uint8_t* rest = c.Bytes(left);
  p.Data.assign(rest, rest + left);
  for (const TBaseRecord* k = pls.Continue.get(); k; k = k->Continue.get())
    p.Data.insert(p.Data.end(), k->Data.begin(), k->Data.end());
  return p;
}

bool TXLSFile::IsXltTemplate() { return FWorkbook && FWorkbook->GetIsXltTemplate(); }

// ---- workbook options ----

bool TXLSFile::OptionsR1C1() {
  if (!FWorkbook) return false;
  // The reference style is taken from the first worksheet only; sheets of other kinds before it
  // are passed over.
  for (std::size_t i = 0; i < FWorkbook->FSheets.Count(); ++i)
    if (FWorkbook->IsWorksheet(i)) {
      const TSheet* s = FWorkbook->FSheets[i];
      return s->FRefMode && s->FRefMode->GetIsR1C1();
    }
  return false;
}

bool TXLSFile::OptionsSaveExternalLinkValues() { return FWorkbook && FWorkbook->FGlobals->GetSaveExternalLinkValues(); }

bool TXLSFile::OptionsPrecisionAsDisplayed() { return FWorkbook && FWorkbook->FGlobals->GetPrecisionAsDisplayed(); }

bool TXLSFile::OutlineSummaryColsRightOfDetail() {
  TWorkSheet* ws = WorkSheet();
  // A missing worksheet or WSBOOL record gives true for both summary placements but false for
  // automatic styles.
  return !ws || !ws->FWSBool || ws->FWSBool->GetOutlineSummaryColsRightOfDetail();
}

bool TXLSFile::OutlineSummaryRowsBelowDetail() {
  TWorkSheet* ws = WorkSheet();
  return !ws || !ws->FWSBool || ws->FWSBool->GetOutlineSummaryRowsBelowDetail();
}

bool TXLSFile::OutlineAutomaticStyles() {
  TWorkSheet* ws = WorkSheet();
  return ws && ws->FWSBool && ws->FWSBool->GetOutlineAutomaticStyles();
}

}  // namespace xls
