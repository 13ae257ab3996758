// Records that carry a few fixed fields of sheet or workbook settings. Reading never
// changes the body; setters write the field in place.
#pragma once

#include <string>

#include "xls/records/base_record.h"

namespace xls {

class TWindow1Record : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  // SetActiveSheet also resets the field that GetFirstSheetVisible reads.
  std::uint16_t GetActiveSheet() const { return GetU16(10); }
  std::uint16_t GetFirstSheetVisible() const { return GetU16(12); }
  void SetActiveSheet(std::uint16_t v);
  void SaveToStream(TStream& Workbook) const override;
};

// Sheet view settings: an options word of flag bits at offset 0 and the zoom at offset 12.
class TWindow2Record : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  std::uint16_t Options() const { return GetU16(0); }
  bool GetShowGridLines() const { return Options() & 0x0002; }
  bool GetShowGridHeaders() const { return Options() & 0x0004; }
  bool GetFrozenPanes() const { return Options() & 0x0008; }
  bool GetFrozenNoSplit() const { return Options() & 0x0100; }
  // This tests 0x0200 only, while SetSelected writes 0x0200 and 0x0400 together.
  bool GetSelected() const { return Options() & 0x0200; }
  void SetSelected(bool v);
  std::uint16_t GetSheetZoom() const { return GetU16(12); }
  // Values are clamped to 10..400, so 5 is stored as 10 and 1000 as 400.
  void SetSheetZoom(int v) { SetU16(12, ClampU16(v, 10, 400)); }
  std::unique_ptr<TBaseRecord> DoCopyTo(TRecordMaker aMaker) const override;
};

// The zoom is a fraction, with the numerator at offset 0 and the denominator at offset 2.
class TSCLRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  int GetZoom() const;
  void SetZoom(int v);
};

// Read-only view of the split and scroll position, as five 16-bit fields at offsets 0 to 8.
class TPaneRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  std::uint16_t RowSplit() const { return GetU16(0); }  // vertical split
  std::uint16_t ColSplit() const { return GetU16(2); }  // horizontal split
  std::uint16_t FirstVisibleRow() const { return GetU16(4); }
  std::uint16_t FirstVisibleCol() const { return GetU16(6); }
  std::uint16_t ActivePane() const { return GetU16(8); }
};

class TDefColWidthRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  std::uint16_t GetWidth() const { return GetU16(0); }
  // Values are clamped to 0..255; the save override also covers bodies loaded with larger widths.
  void SetWidth(int v) { SetU16(0, ClampU16(v, 0, 255)); }
  // A width of 256 characters or more is written as 255.
  void SaveToStream(TStream& Workbook) const override;
};

class TStandardWidthRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  std::uint16_t GetWidth() const { return GetU16(0); }
};

class TDefRowHeightRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  // The height is the word at offset 2; the word at offset 0 is not read here.
  std::uint16_t GetHeight() const { return GetU16(2); }
};

// Filled by TDimensionsRecord::Dim, with the rows read as 32-bit and the columns as 16-bit values.
struct TDimensionsRec {
  std::uint32_t FirstRow = 0;
  std::uint32_t LastRow = 0;  // one past the last row
  std::uint16_t FirstCol = 0;
  std::uint16_t LastCol = 0;  // one past the last column
  // 0 when the body ends before this field.
  std::uint16_t Extra = 0;
};

class TDimensionsRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  TDimensionsRec Dim() const;
};

// Header and footer records share this text reader and differ only in type.
class TPageHeaderFooterRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  std::u16string Text() const;
};
class TPageHeaderRecord : public TPageHeaderFooterRecord {
 public:
  using TPageHeaderFooterRecord::TPageHeaderFooterRecord;
};
class TPageFooterRecord : public TPageHeaderFooterRecord {
 public:
  using TPageHeaderFooterRecord::TPageHeaderFooterRecord;
};

class TPrintGridLinesRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  // Only exactly 1 counts as true; any other value reads as false.
  bool GetValue() const { return GetU16(0) == 1; }
};

class TMarginRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  double GetValue() const { return GetF64(0); }  // inches
};

class TSetupRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  std::uint16_t GetOptions() const { return GetU16(10); }
  // Only the low 8 bits are kept, while GetOptions returns the whole word.
  void SetOptions(std::uint16_t v) { SetU16(10, static_cast<std::uint16_t>(v & 0xFF)); }
  // Paper size, scale, resolutions and copies read as 0, 100, 100, 100 and 1 while bit 0x0004 is
  // set. Page start, fit and margins are always read from the body.
  std::uint16_t GetPaperSize() const { return NoPrinterData() ? 0 : GetU16(0); }
  std::uint16_t GetScale() const { return NoPrinterData() ? 100 : GetU16(2); }
  std::uint16_t GetPageStart() const { return GetU16(4); }
  std::uint16_t GetFitWidth() const { return GetU16(6); }
  std::uint16_t GetFitHeight() const { return GetU16(8); }
  std::uint16_t GetHResolution() const { return NoPrinterData() ? 100 : GetU16(12); }
  std::uint16_t GetVResolution() const { return NoPrinterData() ? 100 : GetU16(14); }
  double GetHeaderMargin() const { return GetF64(16); }
  double GetFooterMargin() const { return GetF64(24); }
  std::uint16_t GetCopies() const { return NoPrinterData() ? 1 : GetU16(32); }
  // Each printer setter goes through SetPrinterField, which also clears bit 0x0004, so the new
  // value and the other printer fields stop reading as defaults.
  void SetPaperSize(std::uint16_t v) { SetPrinterField(0, v); }
  void SetScale(std::uint16_t v) { SetPrinterField(2, v); }
  void SetHResolution(std::uint16_t v) { SetPrinterField(12, v); }
  void SetVResolution(std::uint16_t v) { SetPrinterField(14, v); }
  void SetCopies(std::uint16_t v) { SetPrinterField(32, v); }

 private:
  // Bit 2: the printer fields are not valid and read as their defaults.
  bool NoPrinterData() const { return GetOptions() & 0x0004; }
  void SetPrinterField(std::size_t pos, std::uint16_t v);
};

class TPlsRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  std::uint16_t Environment() const { return GetU16(0); }
};

class TPrintCenteredRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  bool GetCentered() const { return GetU16(0) == 1; }
};

class TWsBoolRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  bool GetFitToPage() const { return GetU16(0) & 0x0100; }
  bool GetOutlineSummaryRowsBelowDetail() const { return GetU16(0) & 0x0040; }
  bool GetOutlineSummaryColsRightOfDetail() const { return GetU16(0) & 0x0080; }
  bool GetOutlineAutomaticStyles() const { return GetU16(0) & 0x0020; }
};

class T1904Record : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  bool GetIs1904() const { return GetU16(0) == 1; }
  void SetIs1904(bool v) { SetU16(0, v ? 1 : 0); }
};

class TRefModeRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  // Any value other than 1, including 0, reads as R1C1.
  bool GetIsR1C1() const { return GetU16(0) != 1; }
};

class TPrecisionRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  // The sense is inverted: 0 means precision as displayed, and the setter writes 0 for true and 1
  // for false.
  bool GetPrecisionAsDisplayed() const { return GetU16(0) == 0; }
  void SetPrecisionAsDisplayed(bool v) { SetU16(0, v ? 0 : 1); }
};

class TBookBoolRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  // The sense is inverted: any value other than 1 reads as true, and the setter writes 0 for true.
  bool GetSaveExternalLinkValues() const { return GetU16(0) != 1; }
  void SetSaveExternalLinkValues(bool v) { SetU16(0, v ? 0 : 1); }
};

class TAutoFilterInfoRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  std::uint16_t DropDownCount() const { return GetU16(0); }
};

class TGutsRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  // This lives outside the body, so DoCopyTo carries it over explicitly.
  bool RecalcNeeded = false;
  std::uint16_t GetRowLevel() const { return GetU16(4); }
  std::uint16_t GetColLevel() const { return GetU16(6); }
  std::unique_ptr<TBaseRecord> DoCopyTo(TRecordMaker aMaker) const override;
};

class TCodeNameRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  // Decoded with the same string layout as the page header and footer text.
  std::u16string Value() const;
};

}  // namespace xls
