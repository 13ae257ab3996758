#include "xls/sheet/hyperlink.h"

#include <algorithm>
#include <cstring>

#include "base/downcast.h"

namespace xls {

namespace {

constexpr std::uint8_t kUrlMoniker[16] = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                          0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr std::uint8_t kFileMoniker[16] = {0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                           0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

std::u16string CutAtZero(std::u16string s) {
  const auto z = s.find(u'\0');
  if (z != std::u16string::npos) s.resize(z);
  return s;
}

std::u16string Utf16(const std::uint8_t* p, std::size_t chars) {
  std::u16string s;
  s.reserve(chars);
  AppendUtf16LE(s, p, chars);
  return s;
}

// A 32-bit count of UTF-16 characters that includes the terminating zero, then the
// characters. A count past the body fails the read.
std::u16string CharCounted(TByteCursor& c) {
  const std::uint32_t n = c.U32();
  if (n > c.Left() / 2) Fail(kErrReadingRecord);
  const std::uint8_t* p = c.Bytes(std::size_t(n) * 2);
  return CutAtZero(Utf16(p, n > 0 ? n - 1 : 0));
}

// A 32-bit count of bytes that includes a 2-byte terminating zero, then the bytes.
std::u16string ByteCounted(TByteCursor& c) {
  const std::uint32_t n = c.U32();
  if (n > c.Left()) Fail(kErrReadingRecord);
  const std::uint8_t* p = c.Bytes(n);
  return CutAtZero(Utf16(p, n >= 2 ? (n - 2) / 2 : 0));
}

std::u16string FileMoniker(TByteCursor& c) {
  const std::uint16_t up = c.U16();
  const std::uint32_t len = c.U32();
  if (len > c.Left()) Fail(kErrReadingRecord);
  const std::uint8_t* path8 = c.Bytes(len);
  c.Skip(24);
  const std::uint32_t extension = c.U32();
  std::u16string text;
  for (unsigned i = 0; i < up; ++i) text += u"..\\";
  if (extension > 0) {
    const std::uint32_t bytes = c.U32();
    c.Skip(2);
    if (bytes > c.Left()) Fail(kErrReadingRecord);
    text += Utf16(c.Bytes(bytes), bytes / 2);
  } else {
    std::size_t n = len > 0 ? len - 1 : 0;
    const auto* z = static_cast<const std::uint8_t*>(std::memchr(path8, 0, n));
    if (z) n = std::size_t(z - path8);
    for (std::size_t i = 0; i < n; ++i) text += static_cast<char16_t>(path8[i]);
  }
  return text;
}

}  // namespace

std::u16string TScreenTipRecord::GetText() const {
  if (Data.size() <= 12) return {};
  return CutAtZero(Utf16(Data.data() + 10, (Data.size() - 12) / 2));
}

std::unique_ptr<TBaseRecord> THLinkRecord::DoCopyTo(TRecordMaker aMaker) const {
  auto copy = std::make_unique<THLinkRecord>(Id, Data);
  CopyContinuesTo(*copy);
  if (FHint) copy->FHint = TakeAs<TScreenTipRecord>(FHint->DoCopyTo(aMaker));
  return copy;
}

TCompanion THLinkRecord::AcceptCompanion(std::uint16_t aNextId) const {
  return aNextId == kIdScreenTip ? TCompanion::Attach : TCompanion::Refuse;
}

void THLinkRecord::AttachCompanion(std::unique_ptr<TBaseRecord> aCompanion) {
  if (auto tip = TakeAs<TScreenTipRecord>(aCompanion)) AddHint(std::move(tip));
}

void THLinkRecord::SaveToStream(TStream& Workbook) const {
  TBaseRecord::SaveToStream(Workbook);
  if (FHint) FHint->SaveToStream(Workbook);
}

std::int64_t THLinkRecord::TotalSize() const {
  return TBaseRecord::TotalSize() + (FHint ? FHint->TotalSize() : 0);
}

TXlsCellRange THLinkRecord::GetCellRange() const {
  if (Data.size() < 8) return {};
  return {GetU16(4), GetU16(0), GetU16(6), GetU16(2)};
}

THyperLink THLinkRecord::GetProperties() const {
  THyperLink h;
  if (FHint) h.Hint = FHint->GetText();
  if (Data.size() < 32) return h;
  const std::uint16_t flags = GetU16(28);
  TByteCursor c = Cursor(32);
  try {
    // The description is there whenever 0x0010 is set, with or without 0x0004;
    // skipping it would misplace every field after it.
    if (flags & 0x0010) h.Description = CharCounted(c);
    if (flags & 0x0080) h.TargetFrame = CharCounted(c);
    const auto monikerIs = [&](const std::uint8_t* id) {
      return c.Left() >= 16 && std::memcmp(Data.data() + c.Pos(), id, 16) == 0;
    };
    // A GUID (0x0020) and a creation time (0x0040) come after the text mark, so
    // they do not keep the link from being read.
    if ((flags & 0x0003) == 0x0003 && !(flags & 0x0100) && monikerIs(kUrlMoniker)) {
      h.LinkType = THyperLinkType::hl_URL;
      c.Skip(16);
      h.Text = ByteCounted(c);
    } else if ((flags & 0x0001) && !(flags & 0x0100) && monikerIs(kFileMoniker)) {
      h.LinkType = THyperLinkType::hl_LocalFile;
      c.Skip(16);
      h.Text = FileMoniker(c);
    } else if ((flags & 0x0003) == 0x0003 && (flags & 0x0100)) {
      h.LinkType = THyperLinkType::hl_UNC;
      h.Text = CharCounted(c);
    }
    if (flags & 0x0008) h.TextMark = CharCounted(c);
  } catch (const EExcelException&) {
    // A count past the end: the fields read so far stand.
  }
  return h;
}

void THLinkList::Sort() {
  std::stable_sort(FList.begin(), FList.end(), [](const auto& a, const auto& b) {
    const TXlsCellRange x = static_cast<const THLinkRecord&>(*a).GetCellRange();
    const TXlsCellRange y = static_cast<const THLinkRecord&>(*b).GetCellRange();
    return x.Top != y.Top ? x.Top < y.Top : x.Left < y.Left;
  });
  Sorted = true;
}

}  // namespace xls
