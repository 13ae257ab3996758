// The one string layout of the workbook stream (character count, option byte,
// optional rich-text runs and extended data) and the cell records that hold their
// text inside the record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xls/records/base_record.h"
#include "xls/records/flat_string.h"

namespace xls {

class TExcelString {
 public:
  // Reads one string at aPos of aRecord, crossing into its CONTINUE records; leaves
  // aRecord and aPos just after the string.
  TExcelString(int aStrLenLength, const TBaseRecord*& aRecord, std::int64_t& aPos);
  // A plain string (no runs, no extended data), 16-bit when ForceWide is set or any
  // character is above 255.
  TExcelString(int aStrLenLength, std::u16string_view aText, bool ForceWide = false);

  int StrLenLength = 2;
  std::uint16_t StrLen = 0;
  std::uint8_t OptionFlags = 0;
  std::u16string WideData;
  std::string ShortData;
  std::uint16_t NumberRichTextFormats = 0;
  std::vector<std::uint8_t> RichTextFormats;
  std::uint32_t FarEastDataSize = 0;
  std::vector<std::uint8_t> FarEastData;

  std::u16string GetValue() const;
  int GetCharSize() const { return OptionFlags & kStrWide ? 2 : 1; }
  bool HasRichText() const { return OptionFlags & kStrRich; }
  bool HasFarInfo() const { return OptionFlags & kStrFarEast; }
  std::int64_t TotalSize() const;
  void SaveToStream(TStream& DataStream, bool IncludeLen = true) const;
  // Writes the same bytes as SaveToStream into Buffer at aPos; the buffer must have
  // room for them.
  void CopyToPtr(std::uint8_t* Buffer, std::size_t BufferSize, std::size_t aPos, bool IncludeLen = true) const;
  std::vector<std::uint8_t> Bytes(bool IncludeLen = true) const;
  int Compare(const TExcelString& Str2) const;
};

// LABEL: a cell whose text follows the common cell fields.
class TLabelRecord : public TCellRecord {
 public:
  using TCellRecord::TCellRecord;
  std::u16string AsString() const;
  TCellVariant GetValue() const override;
};

// RSTRING: like LABEL, with rich-text runs after the text.
class TRStringRecord : public TCellRecord {
 public:
  using TCellRecord::TCellRecord;
  std::u16string AsString() const;
  TRichString AsRichString() const;
  TCellVariant GetValue() const override;
};

}  // namespace xls
