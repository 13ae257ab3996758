/*
 * Decodes the BIFF8 records that describe cell appearance and unfolds an XF record into a
 * TVntFormat. VntFormat takes the font from the FONT list and the number-format text from the
 * FORMAT list, which falls back to the built-in table. It reads borders, fill, alignment and
 * protection straight from the XF bytes. The FORMAT list sorts itself on the first lookup after
 * any Add, so a lookup can reorder it. Palette colours come from a PALETTE record when there is
 * one, else from the default table.
 */
#include "xls/sheet/formats.h"

#include <algorithm>

#include "xls/sheet/format_tables.h"

namespace xls {

namespace {

// Reads CharCount characters of a BIFF8 string whose option byte sits at OptionPos,
// crossing into CONTINUE records, and returns them as UTF-8.
std::string ReadText(const TBaseRecord& r, std::size_t OptionPos, std::uint16_t CharCount) {
  // A zero count returns before the option byte is read, so a record that ends right at OptionPos
  // still decodes to empty text.
  if (CharCount == 0) return {};
  std::uint8_t option = r.GetU8(OptionPos);
  std::int64_t pos = static_cast<std::int64_t>(OptionPos) + 1;
  const TBaseRecord* rec = &r;
  // Rich-text run count and phonetic block size come before the characters.
  if (option & 0x08) ReadContinuedMem(rec, pos, 2, nullptr);
  if (option & 0x04) ReadContinuedMem(rec, pos, 4, nullptr);
  std::string shortText;
  std::u16string wideText;
  std::uint16_t read = 0;
  std::uint8_t wideState = 0;
  ReadContinuedStr(rec, pos, shortText, CharCount, read, option, wideState, wideText);
  // Bit 0 of wideState selects the two-byte buffer; otherwise the single-byte characters are
  // widened before the UTF-8 conversion.
  return ToUtf8((wideState & 1) ? wideText : ShortToWide(shortText));
}

}  // namespace

// ---- FONT ----

TFontRecord::TFontRecord(std::uint16_t aId, std::vector<std::uint8_t> aData)
    : TBaseRecord(aId, std::move(aData)) {
  RequireSize(16);
}

// The character count is the byte at offset 14, and the option byte follows at 15.
std::string TFontRecord::Name() const { return ReadText(*this, 15, GetU8(14)); }

TVntFontStyles TFontRecord::Style() const {
  TVntFontStyles s;
  // Only a weight of exactly 700 counts as bold; 400, 800 or any other weight leaves the flag
  // clear.
  if (GetU16(6) == 700) s.Include(flsBold);
  const std::uint16_t options = GetU16(2);
  if (options & 0x02) s.Include(flsItalic);
  if (options & 0x08) s.Include(flsStrikeOut);
  // An escapement of 1 gives superscript and 2 gives subscript; any other value adds neither.
  switch (GetU16(8)) {
    case 1: s.Include(flsSuperscript); break;
    case 2: s.Include(flsSubscript); break;
    default: break;
  }
  return s;
}

TVntUnderline TFontRecord::Underline() const {
  switch (GetU8(10)) {
    case 0x01: return fu_Single;
    case 0x02: return fu_Double;
    case 0x21: return fu_SingleAccounting;
    case 0x22: return fu_DoubleAccounting;
    default: return fu_None;
  }
}

TVntFont TFontRecord::VntFont() const {
  TVntFont f;
  f.Name = Name();
  f.Size20 = Height();
  // FontColorToPosition turns the raw index into a 1-based palette position (raw 8 gives 1),
  // whereas ColorIndex() subtracts 8 and gives a 0-based one.
  f.ColorIndex = FontColorToPosition(GetU16(4));
  f.Style = Style();
  f.Underline = Underline();
  f.Family = Family();
  f.CharSet = Charset();
  return f;
}

// ---- FORMAT ----

TFormatRecord::TFormatRecord(std::uint16_t aId, std::vector<std::uint8_t> aData)
    : TBaseRecord(aId, std::move(aData)) {
  RequireSize(4);
}

const std::string& TFormatRecord::Value() const {
  // Decoded on the first call and cached in the mutable member, so the returned reference stays
  // valid as long as the record does.
  if (!FValue) FValue = ReadText(*this, 4, GetU16(2));
  return *FValue;
}

std::size_t TFormatRecordList::Add(std::unique_ptr<TBaseRecord> aRecord) {
  // Clearing the flag makes the next Find sort again, since a new record can break the id order.
  Sorted = false;
  return TBaseRecordList::Add(std::move(aRecord));
}

void TFormatRecordList::Sort() {
  // The stable sort keeps records with equal ids in file order, and lower_bound in Find returns
  // the first of them, so the earliest FORMAT record of a duplicated id wins.
  std::stable_sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) {
    return static_cast<const TFormatRecord&>(*a).FormatId() <
           static_cast<const TFormatRecord&>(*b).FormatId();
  });
  Sorted = true;
}

bool TFormatRecordList::Find(int aItem, std::size_t& Index) {
  if (!Sorted) Sort();
  auto it = std::lower_bound(FList.begin(), FList.end(), aItem, [](const auto& r, int id) {
    return static_cast<const TFormatRecord&>(*r).FormatId() < id;
  });
  // Index is set even on a miss, to the position where aItem would be inserted.
  Index = static_cast<std::size_t>(it - FList.begin());
  return it != FList.end() && static_cast<const TFormatRecord&>(**it).FormatId() == aItem;
}

std::string TFormatRecordList::GetFormat(int FormatId, const TFormatSettings& Locale) {
  std::size_t i = 0;
  // A FORMAT record overrides the built-in text, including the locale-built ids 14 and 22.
  if (Find(FormatId, i)) return Items(i)->Value();
  return BuiltInFormat(FormatId, Locale);
}

// ---- XF ----

TXFRecord::TXFRecord(std::uint16_t aId, std::vector<std::uint8_t> aData)
    : TBaseRecord(aId, std::move(aData)) {
  RequireSize(20);
}

std::size_t TXFRecord::GetActualFontIndex(const TFontRecordList& FontList) const {
  std::size_t i = FontIndex();
  // Font index 5 maps to position 4, while indexes 3 and 4 both map to position 3.
  if (i > 3) --i;
  // An index beyond the list falls back to the first font rather than failing.
  return i < FontList.Count() ? i : 0;
}

std::uint8_t TXFRecord::GetBorderStyle(std::size_t aPos, int FirstBit) const {
  return static_cast<std::uint8_t>((GetU8(aPos) >> FirstBit) & 0x0F);
}

std::uint8_t TXFRecord::GetBorderStyleExt(std::size_t aPos, int FirstBit) const {
  return static_cast<std::uint8_t>((GetU32(aPos) >> FirstBit) & 0x0F);
}

std::int32_t TXFRecord::GetBorderColorIndex(std::size_t aPos, int FirstBit) const {
  // Only bits 0-6 after the shift are kept, and positions below 1 are raised to 1, so raw values 0
  // through 8 all give position 1.
  return BorderColorToPosition(static_cast<std::uint32_t>(GetU16(aPos)) >> FirstBit);
}

std::int32_t TXFRecord::GetBorderColorIndexExt(std::size_t aPos, int FirstBit) const {
  return BorderColorToPosition(GetU32(aPos) >> FirstBit);
}

TVntDiagonalBorder TXFRecord::DiagonalStyle() const {
  return static_cast<TVntDiagonalBorder>((GetU16(12) >> 14) & 0x03);
}

std::int32_t TXFRecord::CellFgColorIndex() const { return FillColorToPosition(GetU16(18)); }
// The foreground sits in bits 0-6 and the background in bits 7-13 of the word at offset 18. Unlike
// the border colours these are not clamped, so raw 64 gives 57 and raw 0 gives -7.
std::int32_t TXFRecord::CellBgColorIndex() const { return FillColorToPosition(GetU16(18) >> 7); }

void TXFRecord::FillMisc(TVntFormat& f) const {
  const std::uint16_t protection = GetU16(4);
  f.Locked = protection & 0x0001;
  f.Hidden = protection & 0x0002;
  // Bits 4-15 are kept in place, not shifted down.
  f.Parent = protection & 0xFFF0;
  f.WrapText = WrapText();
  f.ShrinkToFit = GetU8(8) & 0x10;
  f.Rotation = Rotation();
  f.Indent = GetU8(8) & 0x0F;
}

TVntFormat TXFRecord::VntFormat(const TFontRecordList& FontList, TFormatRecordList& FormatList,
                                const TFormatSettings& Locale) const {
  TVntFormat f;
  // A workbook without any FONT record is damaged, but its cells still have values.
  if (FontList.Count() > 0) f.Font = FontList[GetActualFontIndex(FontList)]->VntFont();

  auto& b = f.Borders;
  // Left and right take their styles from the two nibbles of byte 10 and their colours from bits
  // 0-6 and 7-13 of the word at 12. Top, bottom and diagonal read the double word at 14: colours
  // at bits 0-6, 7-13 and 14-20, and the diagonal style at bits 21-24.
  b.Left = {static_cast<TVntBorderStyle>(GetBorderStyle(10, 0)), GetBorderColorIndex(12, 0)};
  b.Right = {static_cast<TVntBorderStyle>(GetBorderStyle(10, 4)), GetBorderColorIndex(12, 7)};
  b.Top = {static_cast<TVntBorderStyle>(GetBorderStyle(11, 0)), GetBorderColorIndexExt(14, 0)};
  b.Bottom = {static_cast<TVntBorderStyle>(GetBorderStyle(11, 4)), GetBorderColorIndexExt(14, 7)};
  b.Diagonal = {static_cast<TVntBorderStyle>(GetBorderStyleExt(14, 21)), GetBorderColorIndexExt(14, 14)};
  b.DiagonalStyle = DiagonalStyle();

  // FormatList is non-const because this lookup may sort it.
  f.Format = FormatList.GetFormat(FormatIndex(), Locale);

  // Adding 1 shifts the 6-bit raw pattern, so raw 0 becomes enum value 1.
  f.FillPattern.Pattern = static_cast<TVntPatternStyle>(CellPattern() + 1);
  f.FillPattern.FgColorIndex = CellFgColorIndex();
  f.FillPattern.BgColorIndex = CellBgColorIndex();

  f.HAlignment = static_cast<THVntAlignment>(HAlign());
  f.VAlignment = static_cast<TVVntAlignment>(VAlign());
  FillMisc(f);
  return f;
}

// ---- PALETTE ----

std::unique_ptr<TPaletteRecord> TPaletteRecord::CreateStandard() {
  // The body is a 2-byte colour count of 56, then one 4-byte colour per entry, 226 bytes in all.
  std::vector<std::uint8_t> data(2 + 4 * kPaletteSize);
  xls::SetU16(data.data(), data.size(), 0, kPaletteSize);
  for (int i = 0; i < kPaletteSize; ++i)
    xls::SetU32(data.data(), data.size(), 2 + 4 * std::size_t(i), DefaultPalette()[std::size_t(i)]);
  return std::make_unique<TPaletteRecord>(0x0092, std::move(data));
}

std::uint32_t TPaletteRecord::GetColor(int Index) const {
  if (Index < 0 || Index >= Count())
    Fail(kErrIndexRange,
         {Index, "Palette Color Index", 0, Count() - 1});
  // The top byte is masked off, so only the three colour bytes are returned.
  return GetU32(2 + 4 * std::size_t(Index)) & 0x00FFFFFFu;
}

void TPaletteRecord::SetColor(int Index, std::uint32_t Value) {
  if (Index < 0 || Index >= Count())
    Fail(kErrIndexRange,
         {Index, "Palette Color Index", 0, Count() - 1});
  SetU32(2 + 4 * std::size_t(Index), Value & 0x00FFFFFFu);
}

std::uint32_t GetColorPalette(const TPaletteRecord* Palette, int Index) {
  if (Palette) return Palette->GetColor(Index);
  // Without a PALETTE record the valid range is fixed at 0-55 rather than taken from the record's
  // count.
  if (Index < 0 || Index >= kPaletteSize)
    Fail(kErrIndexRange,
         {Index, "Palette index", 0, kPaletteSize - 1});
  return DefaultPalette()[std::size_t(Index)];
}

}  // namespace xls
