// The records that give cells their appearance: XF (extended format), FONT, FORMAT,
// STYLE and PALETTE, and the lists the workbook globals keep them in. An XF record
// unfolds into a TVntFormat through its font and number-format lists.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "xls/records/base_record.h"
#include "xls/records/record_list.h"
#include "xls/render/format_settings.h"
#include "xls/sheet/vnt_format.h"

namespace xls {


class TFontRecord : public TBaseRecord {
 public:
  // Fails with "Record with ID 0x%x is invalid" below the 16 fixed bytes.
  TFontRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);

  std::string Name() const;  // UTF-8
  std::uint16_t Height() const { return GetU16(0); }
  std::int32_t ColorIndex() const { return std::int32_t(GetU16(4)) - 8; }
  std::uint8_t Family() const { return GetU8(11); }
  std::uint8_t Charset() const { return GetU8(12); }
  TVntFontStyles Style() const;
  TVntUnderline Underline() const;
  TVntFont VntFont() const;
};

class TFontRecordList : public TTypedRecordList<TFontRecord> {};

class TFormatRecord : public TBaseRecord {
 public:
  // Fails with "Record with ID 0x%x is invalid" below the 4 bytes of id and count.
  TFormatRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);

  std::uint16_t FormatId() const { return GetU16(0); }
  // The format text in UTF-8, decoded once; the characters may run on into
  // CONTINUE records.
  const std::string& Value() const;

 private:
  mutable std::optional<std::string> FValue;
};

// FORMAT records in file order until the first lookup sorts them by format id.
class TFormatRecordList : public TTypedRecordList<TFormatRecord> {
 public:
  bool Sorted = false;

  std::size_t Add(std::unique_ptr<TBaseRecord> aRecord) override;
  void Sort();
  bool Find(int aItem, std::size_t& Index);
  // The text of a format id: its FORMAT record, else the built-in text (ids 14 and 22
  // built from the locale), else empty.
  std::string GetFormat(int FormatId, const TFormatSettings& Locale);
  std::string GetFormat(int FormatId) { return GetFormat(FormatId, TFormatSettings::Default()); }
};

class TXFRecord : public TBaseRecord {
 public:
  // Fails with "Record with ID 0x%x is invalid" below its 20 bytes.
  TXFRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);

  std::uint16_t FontIndex() const { return GetU16(0); }
  std::uint16_t FormatIndex() const { return GetU16(2); }
  // List position of the font: BIFF8 has no font 4, so indexes above 3 are one
  // further along the list than their position; 0 when outside the list.
  std::size_t GetActualFontIndex(const TFontRecordList& FontList) const;

  std::uint8_t GetBorderStyle(std::size_t aPos, int FirstBit) const;
  std::uint8_t GetBorderStyleExt(std::size_t aPos, int FirstBit) const;
  std::int32_t GetBorderColorIndex(std::size_t aPos, int FirstBit) const;
  std::int32_t GetBorderColorIndexExt(std::size_t aPos, int FirstBit) const;

  TVntDiagonalBorder DiagonalStyle() const;
  std::uint8_t HAlign() const { return GetU8(6) & 0x07; }
  std::uint8_t VAlign() const { return (GetU8(6) >> 4) & 0x07; }
  std::uint8_t Rotation() const { return GetU8(7); }
  bool WrapText() const { return GetU8(6) & 0x08; }
  std::uint8_t CellPattern() const { return static_cast<std::uint8_t>(GetU32(14) >> 26); }
  std::int32_t CellFgColorIndex() const;
  std::int32_t CellBgColorIndex() const;
  // Locked, hidden, indent, rotation, shrink, wrap and parent into aFormat.
  void FillMisc(TVntFormat& aFormat) const;

  TVntFormat VntFormat(const TFontRecordList& FontList, TFormatRecordList& FormatList,
                       const TFormatSettings& Locale) const;
  // With the user's locale for the date formats 14 and 22.
  TVntFormat VntFormat(const TFontRecordList& FontList, TFormatRecordList& FormatList) const {
    return VntFormat(FontList, FormatList, TFormatSettings::Default());
  }
};

class TXFRecordList : public TTypedRecordList<TXFRecord> {};

// Kept as read and written back unchanged.
class TStyleRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
};

class TPaletteRecord : public TBaseRecord {
 public:
  using TBaseRecord::TBaseRecord;
  // A standard palette record holding the 56 default colours.
  static std::unique_ptr<TPaletteRecord> CreateStandard();

  int Count() const { return GetU16(0); }
  // Colour (0x00BBGGRR) at 0-based position Index; fails with the index message
  // outside 0..Count-1.
  std::uint32_t GetColor(int Index) const;
  void SetColor(int Index, std::uint32_t Value);
};

// The palette lookups of the workbook globals: from the PALETTE record when there is
// one, else from the default palette.
std::uint32_t GetColorPalette(const TPaletteRecord* Palette, int Index);

}  // namespace xls
