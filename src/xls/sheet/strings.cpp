/*
 * Reads, builds, writes and orders the workbook's string layout, and pulls the text out of LABEL
 * and RSTRING cell records. The reading constructor uses the option byte's flags to decide which
 * count fields follow, reads the characters with ReadContinuedStr, and then reads the run and
 * extended blocks that come after the text. Bytes is the one serializer behind SaveToStream and
 * CopyToPtr. The cell records read a flat string that starts 6 bytes into their data.
 */
#include "xls/sheet/strings.h"

#include <algorithm>

namespace xls {

namespace {

// Reads width bytes into a zeroed 4-byte buffer and takes it as one 32-bit value, so the high
// bytes that a 1- or 2-byte field leaves unread stay zero.
std::uint32_t ReadLE(const TBaseRecord*& aRecord, std::int64_t& aPos, std::size_t width) {
  std::uint8_t b[4] = {0, 0, 0, 0};
  ReadContinuedMem(aRecord, aPos, width, b);
  return GetU32(b, 4, 0);
}

// Reads Count bytes through the continuation chain. The block grows as the bytes
// arrive, so a size field from the file can never make us reserve more than the
// records actually hold.
std::vector<std::uint8_t> ReadBlock(const TBaseRecord*& aRecord, std::int64_t& aPos, std::uint64_t Count) {
  // Each pass grows the block by at most 64 KiB; for example, 150000 bytes arrive as 65536, 65536
  // and 18928.
  constexpr std::uint64_t kStep = 65536;
  std::vector<std::uint8_t> out;
  while (Count > 0) {
    const std::size_t n = static_cast<std::size_t>(std::min(Count, kStep));
    const std::size_t old = out.size();
    out.resize(old + n);
    ReadContinuedMem(aRecord, aPos, n, out.data() + old);
    Count -= n;
  }
  return out;
}

}  // namespace

TExcelString::TExcelString(int aStrLenLength, const TBaseRecord*& aRecord, std::int64_t& aPos)
    : StrLenLength(aStrLenLength) {
  CheckLenLength(aStrLenLength);
  StrLen = static_cast<std::uint16_t>(ReadLE(aRecord, aPos, static_cast<std::size_t>(aStrLenLength)));
  OptionFlags = static_cast<std::uint8_t>(ReadLE(aRecord, aPos, 1));
  // Both counts come before the characters, while the blocks they size are read after the
  // characters at the end.
  if (HasRichText()) NumberRichTextFormats = static_cast<std::uint16_t>(ReadLE(aRecord, aPos, 2));
  if (HasFarInfo()) FarEastDataSize = ReadLE(aRecord, aPos, 4);

  std::uint16_t charsRead = 0;
  std::uint8_t option = OptionFlags;
  // ReadContinuedStr may change wideState, because each continuation can switch widths.
  // Afterwards, bit 0 says which buffer holds the whole text, and the other buffer is emptied.
  std::uint8_t wideState = OptionFlags & kStrWide;
  if (wideState)
    WideData.reserve(StrLen);
  else
    ShortData.reserve(StrLen);
  ReadContinuedStr(aRecord, aPos, ShortData, StrLen, charsRead, option, wideState, WideData);
  if (wideState & 1) {
    OptionFlags |= kStrWide;
    ShortData.clear();
  } else {
    WideData.clear();
  }
  // Each rich-text run takes 4 bytes. The product is taken in 64 bits, so 3 runs read a 12-byte
  // block.
  RichTextFormats = ReadBlock(aRecord, aPos, std::uint64_t{NumberRichTextFormats} * 4);
  FarEastData = ReadBlock(aRecord, aPos, FarEastDataSize);
}

TExcelString::TExcelString(int aStrLenLength, std::u16string_view aText, bool ForceWide)
    : StrLenLength(aStrLenLength) {
  CheckLenLength(aStrLenLength);
  // A 1-byte count allows at most 255 characters; a longer text fails instead of being cut short.
  const std::size_t max = aStrLenLength == 1 ? 0xFF : 0xFFFF;
  if (aText.size() > max) Fail(kErrInvalidString);
  StrLen = static_cast<std::uint16_t>(aText.size());
  if (ForceWide || IsWide(aText)) {
    OptionFlags = kStrWide;
    WideData = aText;
  } else {
    ShortData = WideToShort(aText);
  }
}

std::u16string TExcelString::GetValue() const {
  return OptionFlags & kStrWide ? WideData : ShortToWide(ShortData);
}

std::int64_t TExcelString::TotalSize() const {
  // For example, a 2-byte count, a wide 5-character text and 2 runs give 2 + 1 + 10 + 2 + 8 = 23.
  std::int64_t size = StrLenLength + 1 + std::int64_t{StrLen} * GetCharSize();
  if (HasRichText()) size += 2 + 4 * std::int64_t{NumberRichTextFormats};
  if (HasFarInfo()) size += 4 + std::int64_t{FarEastDataSize};
  return size;
}

std::vector<std::uint8_t> TExcelString::Bytes(bool IncludeLen) const {
  // Layout: count if asked for, option byte, run count, extended size, characters, run block,
  // extended block. put writes each integer low byte first.
  CheckLenLength(StrLenLength);
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(TotalSize()));
  auto put = [&out](std::uint32_t v, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  if (IncludeLen) put(StrLen, StrLenLength);
  put(OptionFlags, 1);
  if (HasRichText()) put(NumberRichTextFormats, 2);
  if (HasFarInfo()) put(FarEastDataSize, 4);
  if (OptionFlags & kStrWide) {
    for (char16_t c : WideData) put(c, 2);
  } else {
    out.insert(out.end(), ShortData.begin(), ShortData.end());
  }
  if (HasRichText()) out.insert(out.end(), RichTextFormats.begin(), RichTextFormats.end());
  if (HasFarInfo()) out.insert(out.end(), FarEastData.begin(), FarEastData.end());
  return out;
}

void TExcelString::SaveToStream(TStream& DataStream, bool IncludeLen) const {
  const std::vector<std::uint8_t> b = Bytes(IncludeLen);
  if (!b.empty()) DataStream.Write(b.data(), b.size());
}

void TExcelString::CopyToPtr(std::uint8_t* Buffer, std::size_t BufferSize, std::size_t aPos, bool IncludeLen) const {
  const std::vector<std::uint8_t> b = Bytes(IncludeLen);
  // The check is written so that BufferSize - aPos is only computed when aPos is within the
  // buffer, so it cannot wrap.
  if (aPos > BufferSize || b.size() > BufferSize - aPos) Fail(kErrReadingRecord);
  std::copy(b.begin(), b.end(), Buffer + aPos);
}

// Orders by count width, then option byte, then text; run and extended blocks are not compared.
// Narrow texts compare length first, so "b" sorts before "aa".
int TExcelString::Compare(const TExcelString& Str2) const {
  if (StrLenLength != Str2.StrLenLength) return StrLenLength < Str2.StrLenLength ? -1 : 1;
  if (OptionFlags != Str2.OptionFlags) return OptionFlags < Str2.OptionFlags ? -1 : 1;
  if (OptionFlags & kStrWide) {
    // Code unit by code unit; a prefix comes before the longer text.
    const int c = WideData.compare(Str2.WideData);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  if (ShortData.size() != Str2.ShortData.size()) return ShortData.size() < Str2.ShortData.size() ? -1 : 1;
  for (std::size_t i = 0; i < ShortData.size(); ++i) {
    const auto a = static_cast<std::uint8_t>(ShortData[i]), b = static_cast<std::uint8_t>(Str2.ShortData[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

std::u16string TLabelRecord::AsString() const {
  // The text starts after the 6 bytes of common cell fields and has a 2-byte count.
  TByteCursor c = Cursor(6);
  return ReadFlatString(c, 2).Value;
}

TCellVariant TLabelRecord::GetValue() const { return ToUtf8(AsString()); }

std::u16string TRStringRecord::AsString() const {
  TByteCursor c = Cursor(6);
  return ReadFlatString(c, 2).Value;
}

TRichString TRStringRecord::AsRichString() const {
  TByteCursor c = Cursor(6);
  TRichString out = ReadFlatString(c, 2);
  // The run count follows the text, and each run is a 16-bit first character and a 16-bit font
  // index.
  const std::uint16_t runs = c.U16();
  for (std::uint16_t i = 0; i < runs; ++i) {
    TRTFRun r;
    r.FirstChar = c.U16();
    r.FontIndex = c.U16();
    out.RTFRuns.push_back(r);
  }
  return out;
}

TCellVariant TRStringRecord::GetValue() const { return ToUtf8(AsString()); }

}  // namespace xls
