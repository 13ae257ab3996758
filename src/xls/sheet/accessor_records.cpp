/*
 * Implements the accessor records whose behaviour goes beyond reading one field. Save overrides
 * patch a copy of the body, write it, then write each chained continue record unchanged, so the
 * stored Data is never altered by saving. Setters write in place through SetU16 and sometimes
 * reset related fields too. Copies may adjust the duplicate or carry state that lives outside the
 * body. Both text readers share one string decoder.
 */
#include "xls/sheet/accessor_records.h"

#include <cmath>

#include "xls/sheet/strings.h"

namespace xls {

namespace {
// A Unicode string with a 16-bit count at the start of the body; empty body, empty text.
std::u16string BodyString(const TBaseRecord& r) {
  // An empty body gives empty text without building a string reader over no bytes.
  if (r.Data.empty()) return {};
  const TBaseRecord* rec = &r;
  std::int64_t pos = 0;
  // Decoding starts at offset 0 of this record's body.
  return TExcelString(2, rec, pos).GetValue();
}
}  // namespace

// Besides the active sheet at offset 10, this writes 0 to offset 12 (read back by
// GetFirstSheetVisible) and 1 to offset 14.
void TWindow1Record::SetActiveSheet(std::uint16_t v) {
  SetU16(10, v);
  SetU16(12, 0);
  SetU16(14, 1);
}

void TWindow1Record::SaveToStream(TStream& Workbook) const {
  // A window of width or height 0 cannot be shown again; store 1 instead.
  std::vector<std::uint8_t> data = Data;
  // Only the low byte becomes 1, and only when both bytes are zero; a body too short for a field
  // leaves it alone.
  for (std::size_t pos : {4u, 6u})
    if (pos + 2 <= data.size() && data[pos] == 0 && data[pos + 1] == 0) data[pos] = 1;
  SaveDataToStream(Workbook, data);
  for (const TContinueRecord* c = Continue.get(); c; c = c->Continue.get()) c->SaveDataToStream(Workbook, c->Data);
}

void TDefColWidthRecord::SaveToStream(TStream& Workbook) const {
  std::vector<std::uint8_t> data = Data;
  // A stored width above 255, such as 300, is written as 255; the record's own Data keeps 300.
  if (data.size() >= 2 && xls::GetU16(data.data(), data.size(), 0) > 255) {
    data[0] = 255;
    data[1] = 0;
  }
  SaveDataToStream(Workbook, data);
  for (const TContinueRecord* c = Continue.get(); c; c = c->Continue.get()) c->SaveDataToStream(Workbook, c->Data);
}

void TWindow2Record::SetSelected(bool v) {
  const std::uint16_t o = Options();
  // Both bits 0x0200 and 0x0400 are set or cleared together.
  SetU16(0, static_cast<std::uint16_t>(v ? o | 0x0600 : o & ~0x0600));
}

std::unique_ptr<TBaseRecord> TWindow2Record::DoCopyTo(TRecordMaker) const {
  auto copy = std::make_unique<TWindow2Record>(Id, Data);
  CopyContinuesTo(*copy);
  // The duplicate always starts unselected, unless its body is shorter than two bytes.
  if (copy->Data.size() >= 2) copy->SetSelected(false);
  return copy;
}

int TSCLRecord::GetZoom() const {
  const std::uint16_t num = GetU16(0), den = GetU16(2);
  // A zero denominator reads as 100 rather than dividing by zero.
  if (den == 0) return 100;
  // For example, 3/4 gives 75, and 1/8 gives 12.5, which rounds to 12.
  return static_cast<int>(std::nearbyint(num * 100.0 / den));  // default rounding: ties to even
}

void TSCLRecord::SetZoom(int v) {
  // The zoom is stored as a percentage over 100, so 150 becomes 150/100 and GetZoom returns 150.
  SetU16(0, ClampU16(v, 10, 400));
  SetU16(2, 100);
}

TDimensionsRec TDimensionsRecord::Dim() const {
  TByteCursor c = Cursor();
  TDimensionsRec d;
  d.FirstRow = c.U32();
  d.LastRow = c.U32();
  d.FirstCol = c.U16();
  d.LastCol = c.U16();
  // Extra is read only when two bytes remain after the 12 bytes above; otherwise it is 0.
  d.Extra = c.Left() >= 2 ? c.U16() : 0;
  return d;
}

std::u16string TPageHeaderFooterRecord::Text() const { return BodyString(*this); }

void TSetupRecord::SetPrinterField(std::size_t pos, std::uint16_t v) {
  SetU16(pos, v);
  // Clearing bit 0x0004 makes every printer field read from the body, not its default, including
  // the value just written.
  SetU16(10, static_cast<std::uint16_t>(GetOptions() & ~0x0004));
}

std::unique_ptr<TBaseRecord> TGutsRecord::DoCopyTo(TRecordMaker) const {
  auto copy = std::make_unique<TGutsRecord>(Id, Data);
  CopyContinuesTo(*copy);
  // RecalcNeeded is not part of the body, so it must be copied by hand.
  copy->RecalcNeeded = RecalcNeeded;
  return copy;
}

std::u16string TCodeNameRecord::Value() const { return BodyString(*this); }

}  // namespace xls
