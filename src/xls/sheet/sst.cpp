#include "xls/sheet/sst.h"

#include <algorithm>
#include <cstring>

#include "base/text.h"

namespace xls {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080u;

std::uint64_t Word(const std::uint8_t* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// How many of the eight bytes of w have their high bit set.
std::size_t HighBytes(std::uint64_t w) { return static_cast<std::size_t>(((w & kHighBits) >> 7) * 0x0101010101010101u >> 56); }

}  // namespace

TSST::TSST() {
  MemSST.Buffer.reset(new std::uint8_t[kSSTArenaStep]);
  MemSST.Capacity = kSSTArenaStep;
}

void TSST::Clear() {
  FList.clear();
  FSortPending = false;
  MemSST.UsedSize = 0;
}

std::uint8_t* TSST::Reserve(std::size_t aSize) {
  const std::size_t need = MemSST.UsedSize + aSize;
  // Offsets are 32-bit signed; an arena beyond that cannot be addressed by cells.
  if (need > 0x7FFFFFFF) Fail(kErrFileInvalid);
  if (need > MemSST.Capacity) {
    std::size_t cap = MemSST.Capacity;
    while (cap < need) cap += kSSTArenaStep;
    std::unique_ptr<std::uint8_t[]> grown(new std::uint8_t[cap]);
    if (MemSST.UsedSize) std::memcpy(grown.get(), MemSST.Buffer.get(), MemSST.UsedSize);
    MemSST.Buffer = std::move(grown);
    MemSST.Capacity = cap;
  }
  return MemSST.Buffer.get() + MemSST.UsedSize;
}

namespace {

// The stored size of the string at pos of a record body when the whole string lies in
// that body (then its bytes are its stored form); 0 when it runs on into the next
// record or the body ends before it.
std::size_t WholeStringSize(const std::uint8_t* d, std::size_t size, std::size_t pos) {
  if (pos + 3 > size) return 0;
  const std::uint64_t len = GetU16(d, size, pos);
  const std::uint8_t option = d[pos + 2];
  std::uint64_t total = 3, runs = 0, farEast = 0;
  if (option & kStrRich) {
    if (pos + total + 2 > size) return 0;
    runs = GetU16(d, size, pos + total);
    total += 2;
  }
  if (option & kStrFarEast) {
    if (pos + total + 4 > size) return 0;
    farEast = GetU32(d, size, pos + total);
    total += 4;
  }
  total += len * (option & kStrWide ? 2 : 1) + runs * 4 + farEast;
  return pos + total <= size ? static_cast<std::size_t>(total) : 0;
}

}  // namespace

void TSST::Load(const TSSTRecord& aSSTRecord) {
  const std::uint32_t count = aSSTRecord.Count();
  const TBaseRecord* record = &aSSTRecord;
  // Room for every entry at once in the usual case: the stored strings take no more
  // than the records hold, plus a header each (each string takes at least 3 bytes).
  const std::size_t bytes = static_cast<std::size_t>(aSSTRecord.TotalSizeNoHeaders());
  FList.reserve(FList.size() + std::min<std::size_t>(count, bytes / 3));
  if (MemSST.UsedSize == 0) {
    const std::size_t want = bytes + kSSTEntryHeader * std::min<std::size_t>(count, bytes / 3);
    if (want > MemSST.Capacity && want <= 0x7FFFFFFF) {
      MemSST.Buffer.reset(new std::uint8_t[want]);
      MemSST.Capacity = want;
    }
  }
  std::int64_t pos = 8;
  for (std::uint32_t i = 0; i < count; ++i) {
    // A string within one record is copied as it stands: its bytes are its stored form.
    const std::size_t upos = static_cast<std::size_t>(pos);
    if (const std::size_t n = pos >= 0 ? WholeStringSize(record->Data.data(), record->Data.size(), upos) : 0) {
      std::uint8_t* p = Reserve(kSSTEntryHeader + n);
      std::memset(p, 0, kSSTEntryHeader);
      std::memcpy(p + kSSTEntryHeader, record->Data.data() + upos, n);
      FList.push_back(static_cast<std::int32_t>(MemSST.UsedSize));
      MemSST.UsedSize += kSSTEntryHeader + n;
      pos += static_cast<std::int64_t>(n);
      continue;
    }
    // Each string takes at least 3 bytes, so a count larger than the data fails on
    // the data, not on memory.
    TExcelString s(2, record, pos);
    const std::vector<std::uint8_t> bytes = s.Bytes(true);
    std::uint8_t* p = Reserve(kSSTEntryHeader + bytes.size());
    std::memset(p, 0, kSSTEntryHeader);
    std::memcpy(p + kSSTEntryHeader, bytes.data(), bytes.size());
    FList.push_back(static_cast<std::int32_t>(MemSST.UsedSize));
    MemSST.UsedSize += kSSTEntryHeader + bytes.size();
  }
}

const std::uint8_t* TSST::GetEntry(std::int32_t aEntry) const {
  if (aEntry < 0 || static_cast<std::size_t>(aEntry) + kSSTEntryHeader + 3 > MemSST.UsedSize) Fail(kErrReadingRecord);
  return MemSST.Buffer.get() + aEntry;
}

std::size_t TSST::EntrySize(std::int32_t aEntry) const {
  const std::uint8_t* e = GetEntry(aEntry);
  TByteCursor c(e, MemSST.UsedSize - static_cast<std::size_t>(aEntry), kSSTEntryHeader);
  (void)ReadFlatString(c, 2);
  return c.Pos();
}

int TSST::CompareEntries(std::int32_t a, std::int32_t b) const {
  const std::size_t sa = EntrySize(a), sb = EntrySize(b);
  if (sa != sb) return sa < sb ? -1 : 1;
  const int c = std::memcmp(GetEntry(a) + kSSTEntryHeader, GetEntry(b) + kSSTEntryHeader, sa - kSSTEntryHeader);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void TSST::SortNow() const {
  FSortPending = false;
  // Sizes are computed once; comparing by size first settles most pairs without
  // looking at the text.
  std::vector<std::pair<std::size_t, std::int32_t>> keyed;
  keyed.reserve(FList.size());
  for (std::int32_t e : FList) keyed.emplace_back(EntrySize(e), e);
  const std::uint8_t* base = MemSST.Buffer.get();
  std::sort(keyed.begin(), keyed.end(), [base](const auto& x, const auto& y) {
    if (x.first != y.first) return x.first < y.first;
    return std::memcmp(base + x.second + kSSTEntryHeader, base + y.second + kSSTEntryHeader,
                       x.first - kSSTEntryHeader) < 0;
  });
  for (std::size_t i = 0; i < keyed.size(); ++i) FList[i] = keyed[i].second;
}

bool TSST::Find(std::int32_t s, std::size_t& Index) const {
  SortIfPending();
  std::int64_t low = 0, high = static_cast<std::int64_t>(FList.size()) - 1;
  bool found = false;
  while (high >= low) {
    const std::int64_t mid = (low + high) / 2;
    const int c = CompareEntries(FList[static_cast<std::size_t>(mid)], s);
    if (c < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;
      if (c == 0) {
        low = mid;
        found = true;
      }
    }
  }
  Index = static_cast<std::size_t>(low);
  return found;
}

std::size_t TSST::AddString(std::u16string_view s, const TRTFRunList* RTFRuns) {
  TExcelString str(2, s);
  if (RTFRuns && !RTFRuns->empty()) {
    if (RTFRuns->size() > 0xFFFF) Fail(kErrTooManyEntries, {RTFRuns->size(), 0xFFFF});
    str.OptionFlags |= kStrRich;
    str.NumberRichTextFormats = static_cast<std::uint16_t>(RTFRuns->size());
    for (const TRTFRun& r : *RTFRuns)
      for (std::uint16_t v : {r.FirstChar, r.FontIndex}) {
        str.RichTextFormats.push_back(static_cast<std::uint8_t>(v));
        str.RichTextFormats.push_back(static_cast<std::uint8_t>(v >> 8));
      }
  }
  const std::vector<std::uint8_t> bytes = str.Bytes(true);
  std::uint8_t* p = Reserve(kSSTEntryHeader + bytes.size());
  std::memset(p, 0, kSSTEntryHeader);
  std::memcpy(p + kSSTEntryHeader, bytes.data(), bytes.size());
  const auto probe = static_cast<std::int32_t>(MemSST.UsedSize);
  MemSST.UsedSize += kSSTEntryHeader + bytes.size();
  std::size_t index;
  if (Find(probe, index)) {
    AddRef(FList[index]);
    MemSST.UsedSize = static_cast<std::size_t>(probe);  // the probe is not kept
  } else {
    FList.insert(FList.begin() + static_cast<std::ptrdiff_t>(index), probe);
    AddRef(probe);
  }
  return index;
}

void TSST::FixRefs() {
  SortIfPending();
  std::erase_if(FList, [this](std::int32_t e) { return RefCount(e) == 0; });
}

std::uint16_t TSST::RefCount(std::int32_t aEntry) const {
  const std::uint8_t* e = GetEntry(aEntry);
  return GetU16(e, 2, 0);
}

void TSST::AddRef(std::int32_t aEntry) {
  const std::uint16_t n = RefCount(aEntry);
  // A count that reached the top stays there: the entry is then simply never
  // dropped, where wrapping to 0 would drop a string still in use.
  if (n == 0xFFFF) return;
  std::uint8_t* e = MemSST.Buffer.get() + aEntry;
  e[0] = static_cast<std::uint8_t>(n + 1);
  e[1] = static_cast<std::uint8_t>((n + 1) >> 8);
}

void TSST::Release(std::int32_t aEntry) {
  // Called from cell destructors: an offset the table no longer holds is ignored
  // rather than reported.
  if (aEntry < 0 || static_cast<std::size_t>(aEntry) + kSSTEntryHeader + 3 > MemSST.UsedSize) return;
  const std::uint16_t n = RefCount(aEntry);
  if (n == 0 || n == 0xFFFF) return;
  std::uint8_t* e = MemSST.Buffer.get() + aEntry;
  e[0] = static_cast<std::uint8_t>(n - 1);
  e[1] = static_cast<std::uint8_t>((n - 1) >> 8);
}

TRichString TSST::AsRichString(std::int32_t aEntry) const {
  const std::uint8_t* e = GetEntry(aEntry);
  TByteCursor c(e, MemSST.UsedSize - static_cast<std::size_t>(aEntry), kSSTEntryHeader);
  return ReadFlatString(c, 2);
}

std::u16string TSST::AsString(std::int32_t aEntry) const { return AsRichString(aEntry).Value; }

TLabelSSTRecord::~TLabelSSTRecord() {
  if (pSSTEntry >= 0 && FSST) FSST->Release(pSSTEntry);
}

void TLabelSSTRecord::AttachToSST(TSST& aSST) {
  FSST = &aSST;
  const std::uint32_t index = GetU32(6);
  if (index >= aSST.Count()) Fail(kErrFileInvalid);
  pSSTEntry = aSST[index];
  aSST.AddRef(pSSTEntry);
}

std::u16string TLabelSSTRecord::AsString() const {
  if (pSSTEntry < 0 || !FSST) return {};
  return FSST->AsString(pSSTEntry);
}

TRichString TLabelSSTRecord::AsRichString() const {
  if (pSSTEntry < 0 || !FSST) return {};
  return FSST->AsRichString(pSSTEntry);
}

void TLabelSSTRecord::SetAsString(std::u16string_view aValue) { SetAsRichString({std::u16string(aValue), {}}); }

void TLabelSSTRecord::SetAsRichString(const TRichString& aValue) {
  if (!FSST) return;
  const std::size_t index = FSST->AddString(aValue.Value, &aValue.RTFRuns);
  const std::int32_t old = pSSTEntry;
  pSSTEntry = (*FSST)[index];
  if (old >= 0) FSST->Release(old);
}

std::string TSST::AsUtf8(std::int32_t aEntry) const {
  std::string out;
  ReadUtf8(aEntry, out);
  return out;
}

// Walked like ReadFlatString. The text is written over out's content in one go, its
// length counted first, so a reused buffer grows only for a longer text.
void TSST::ReadUtf8(std::int32_t aEntry, std::string& out) const {
  const std::uint8_t* e = GetEntry(aEntry);
  TByteCursor c(e, MemSST.UsedSize - static_cast<std::size_t>(aEntry), kSSTEntryHeader);
  const std::uint16_t len = c.U16();
  const std::uint8_t option = c.U8();
  const std::uint16_t runs = option & kStrRich ? c.U16() : 0;
  const std::uint32_t farEast = option & kStrFarEast ? c.U32() : 0;
  if (option & kStrWide) {
    const std::uint8_t* p = c.Bytes(std::size_t{len} * 2);
    const auto unit = [p](std::size_t i) { return static_cast<char32_t>(p[2 * i] | p[2 * i + 1] << 8); };
    // A high surrogate followed by a low one is one code point; any other surrogate
    // shows as U+FFFD.
    const auto next = [&](std::size_t& i) -> char32_t {
      char32_t u = unit(i++);
      if (u >= 0xD800 && u < 0xDC00 && i < len && unit(i) >= 0xDC00 && unit(i) < 0xE000)
        return 0x10000 + ((u - 0xD800) << 10) + (unit(i++) - 0xDC00);
      return u >= 0xD800 && u < 0xE000 ? char32_t{0xFFFD} : u;
    };
    std::size_t size = 0;
    for (std::size_t i = 0; i < len;) {
      const char32_t u = next(i);
      size += u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : 4;
    }
    out.clear();
    out.reserve(size);
    for (std::size_t i = 0; i < len;) AppendUtf8(out, next(i));
  } else {
    // Compressed characters are the first 256 code points: one or two UTF-8 bytes. The
    // high bytes are counted eight at a time.
    const std::uint8_t* p = c.Bytes(len);
    std::size_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= len; i += 8) high += HighBytes(Word(p + i));
    for (; i < len; ++i) high += p[i] >> 7;
    if (high == 0) {
      out.assign(reinterpret_cast<const char*>(p), len);
    } else {
      out.clear();
      out.resize(len + high);
      char* o = out.data();
      for (i = 0; i < len; ++i) {
        if (p[i] < 0x80) {
          *o++ = static_cast<char>(p[i]);
        } else {
          *o++ = static_cast<char>(0xC0 | p[i] >> 6);
          *o++ = static_cast<char>(0x80 | (p[i] & 0x3F));
        }
      }
    }
  }
  c.Skip(std::size_t{runs} * 4);
  c.Skip(farEast);
}

TCellVariant TLabelSSTRecord::GetValue() const {
  if (pSSTEntry < 0 || !FSST) return std::string();
  return FSST->AsUtf8(pSSTEntry);
}

std::unique_ptr<TBaseRecord> TLabelSSTRecord::DoCopyTo(TRecordMaker) const {
  auto copy = std::make_unique<TLabelSSTRecord>(Id, Data);
  CopyContinuesTo(*copy);
  copy->FSST = FSST;
  copy->pSSTEntry = pSSTEntry;
  if (pSSTEntry >= 0 && FSST) FSST->AddRef(pSSTEntry);
  return copy;
}

}  // namespace xls
