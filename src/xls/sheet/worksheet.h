// A worksheet section: its cells, rows, columns and merged ranges, and every other
// record kept in file order for writing back, split at the WINDOW2 record.
#pragma once

#include <memory>
#include <vector>

#include "xls/sheet/cell_records.h"
#include "xls/sheet/cell_store.h"
#include "xls/sheet/cond_fmt.h"
#include "xls/sheet/drawing_objects.h"
#include "xls/sheet/escher.h"
#include "xls/sheet/hyperlink.h"
#include "xls/sheet/page_breaks.h"
#include "xls/sheet/sheet.h"

namespace xls {

class TWorkSheet : public TSheet {
 public:
  explicit TWorkSheet(TWorkbookGlobals* aWorkbookGlobals);

  TBaseRecordList FMiscRecords1;  // records before WINDOW2
  TBaseRecordList FMiscRecords2;  // records from WINDOW2 on
  THPageBreakList FHPageBreaks;
  TVPageBreakList FVPageBreaks;
  TDrawing FDrawing;
  TNoteList FNotes;
  THLinkList FHLinks;
  // Chart substreams after an OBJ record that is not part of a drawing (charts of the
  // drawing belong to their OBJ client data), in stream order.
  std::vector<std::unique_ptr<TVntChart>> FEmbeddedCharts;

  TCells FCells;
  TRangeList FRanges;
  TColInfoList FColumns;
  std::int32_t FDefRowHeight = 255;   // twips
  std::int32_t FDefColWidth = 2930;   // 1/256 character

  void Clear() override;
  std::int64_t TotalSize() const override;
  void LoadFromStream(TRecordStream& DataStream, TRecordHeader& RecordHeader, std::unique_ptr<TBOFRecord> First,
                      TSST& SST) override;
  void SaveToStream(TStream& DataStream) const override;
  void SaveRangeToStream(TStream& DataStream, int SheetIndex, const TXlsCellRange& CellRange) const override;
  void FixRows() override { FCells.FixRows(); }

  int GetColWidth(int aCol);
  int GetColWidth(int aCol, bool HiddenIsZero);
  int GetRowHeight(int aRow) const;
  int GetRowHeight(int aRow, bool HiddenIsZero) const;
  bool GetColHidden(int aCol);
  bool GetRowHidden(int aRow) const;
  int GetColFormat(int aCol);
  int GetRowFormat(int aRow) const;
  int GetRowOutlineLevel(int aRow) const;
  int GetColOutlineLevel(int aCol);

  // The first merged range holding the cell, else the cell itself.
  TXlsCellRange CellMergedBounds(int aRow, int aCol) const;
  int CellMergedListCount() const;
  TXlsCellRange CellMergedList(int index) const;

  // Pictures, comments, hyperlinks and page breaks as readers want them; rows and
  // columns 0-based. Pictures in file order; an unusable one has type unknown and no
  // bytes.
  std::size_t PictureCount() const { return FDrawing.DrawingCount(); }
  TXlsPicture GetPicture(std::size_t Index) const { return FDrawing.GetPicture(Index); }
  struct TCellComment {
    int Row = 0;
    int Col = 0;
    std::u16string Text;
  };
  // Every comment, ordered by row then column.
  std::vector<TCellComment> GetComments() const;
  // The comment text of a cell; empty without one.
  std::u16string GetComment(int aRow, int aCol) const;
  std::size_t HyperLinkCount() const { return FHLinks.Count(); }
  THyperLink GetHyperLink(std::size_t Index) const { return FHLinks[Index]->GetProperties(); }
  TXlsCellRange GetHyperLinkCellRange(std::size_t Index) const { return FHLinks[Index]->GetCellRange(); }
  bool HasHPageBreak(int aRow) { return FHPageBreaks.HasPageBreak(aRow); }
  bool HasVPageBreak(int aCol) { return FVPageBreaks.HasPageBreak(aCol); }

 protected:
  void DispatchSheetRecord(std::unique_ptr<TBaseRecord> aRecord, TSectionLoad& Load) override;
  // A chart right after an OBJ record is embedded in the drawing.
  bool LoadSubsection(std::unique_ptr<TBOFRecord> aBOF, TSectionLoad& Load) override;
  // The plain cells (BLANK, NUMBER, RK, BOOLERR, LABELSST of their usual size, MULRK,
  // MULBLANK) go to the cell store straight from their bodies, without a record object.
  bool TakePlainRecord(TSectionLoad& Load) override;
  bool TakePlainRow(TSectionLoad& Load);

 private:
  // The first 16 bytes of the row's ROW record, or nullptr.
  const std::uint8_t* RowRecord(int aRow) const;
  // Takes the records that a worksheet keeps in its own structures; false leaves
  // aRecord for the lists of records kept in file order.
  bool TakeRecord(std::unique_ptr<TBaseRecord>& aRecord, TSectionLoad& Load);
  void TakeDefaultSize(const TBaseRecord& aRecord);
  // Formulas that stand for a shared formula take its tokens.
  void ExpandSharedFormulas();

  // What the load under way remembers between records.
  struct TLoadState {
    TBaseRecordList* Unclaimed = nullptr;  // FMiscRecords1, then FMiscRecords2 from WINDOW2 on
    TFormulaRecord* LastFormula = nullptr;
    TShrFmlaRecordList Shared;
    std::vector<std::uint8_t> Body;  // the body of the plain cell being read
    int LastDefColWidth = 8;
    bool StandardWidthSeen = false;
  };
  std::unique_ptr<TLoadState> FLoad;
};

}  // namespace xls
