// Hyperlink records and the screen tip that travels with one.
#pragma once

#include <memory>
#include <string>

#include "xls/records/base_record.h"
#include "xls/records/record_list.h"

namespace xls {

enum class THyperLinkType { hl_URL, hl_LocalFile, hl_UNC, hl_CurrentWorkbook };

struct THyperLink {
  THyperLinkType LinkType = THyperLinkType::hl_CurrentWorkbook;
  std::u16string Description;
  std::u16string TargetFrame;
  std::u16string TextMark;
  std::u16string Text;  // the link text: URL, file path or network path
  std::u16string Hint;  // the tooltip, empty without one
};

// HLINKTOOLTIP: the screen tip of the hyperlink before it.
class TScreenTipRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  // The characters from offset 10, (size - 12) / 2 of them, cut at the first zero.
  std::u16string GetText() const;
};

class THLinkRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;

  std::unique_ptr<TScreenTipRecord> FHint;  // owned, or none

  void AddHint(std::unique_ptr<TScreenTipRecord> aHint) { FHint = std::move(aHint); }
  // The screen tip after a hyperlink becomes its hint.
  TCompanion AcceptCompanion(std::uint16_t aNextId) const override;
  void AttachCompanion(std::unique_ptr<TBaseRecord> aCompanion) override;
  std::unique_ptr<TBaseRecord> DoCopyTo(TRecordMaker aMaker) const override;
  void SaveToStream(TStream& Workbook) const override;
  std::int64_t TotalSize() const override;

  // Decoded from the body on every call. Counts that run past the body end the
  // decoding there: what was read so far is kept, the rest stays empty.
  THyperLink GetProperties() const;
  TXlsCellRange GetCellRange() const;
};

class THLinkList : public TTypedRecordList<THLinkRecord> {
 public:
  bool Sorted = false;
  std::size_t Add(std::unique_ptr<THLinkRecord> aRecord) {
    Sorted = false;
    return TTypedRecordList<THLinkRecord>::Add(std::move(aRecord));
  }
  // By first row, then first column.
  void Sort();
};

}  // namespace xls
