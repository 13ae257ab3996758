/*
 * Reads and rewrites a compound file holding a workbook stream. Open checks the header and loads
 * the whole FAT and mini FAT into memory, bounding every count and chain by the sectors the file
 * could hold. SelectStream then finds a directory entry by name, and ReadMem walks its sector
 * chain, going through the root's mini stream when the entry is below the cutoff. PrepareForWrite
 * copies the container to a new stream with the named entry emptied, after which writes append
 * that entry's bytes. FinishWrite, run by Close or the destructor, pads them and appends the DIFAT
 * and FAT; once prepared for write, the object no longer reads.
 */
#include "xls/storage/ole2_file.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <unordered_set>

#include "base/byte_cursor.h"
#include "base/excel_exception.h"
#include "base/messages.h"
#include "base/text.h"

namespace xls {

namespace {

// Sector sizes outside 128 bytes .. 64 KiB cannot hold a directory entry or would make a
// single sector buffer absurdly large; real containers use 512 or 4096.
constexpr int kMinSectorShift = 7;
constexpr int kMaxSectorShift = 16;
// The writer pads the written stream up to the mini cutoff; real containers use 4096.
// A larger cutoff taken from a damaged header would have it write gigabytes of zeros.
constexpr std::uint32_t kMaxWritableCutoff = 65536;

// Every structural fault of the container ends here, as an exception with the invalid-file
// message.
[[noreturn]] void FailInvalid() { Fail(kErrFileInvalid); }

// Little-endian access at a byte offset of the container's blocks; a short block is
// damage to the file.
std::uint32_t GetU32(std::span<const std::uint8_t> d, std::size_t pos) {
  // These wrappers turn an offset past the end of the span into the invalid-file failure instead
  // of an out-of-range access.
  return xls::GetU32(d.data(), d.size(), pos, kErrFileInvalid);
}
std::uint16_t GetU16(std::span<const std::uint8_t> d, std::size_t pos) {
  return xls::GetU16(d.data(), d.size(), pos, kErrFileInvalid);
}
std::uint8_t GetU8(std::span<const std::uint8_t> d, std::size_t pos) {
  return xls::GetU8(d.data(), d.size(), pos, kErrFileInvalid);
}
void PutU32(std::span<std::uint8_t> d, std::size_t pos, std::uint32_t v) {
  SetU32(d.data(), d.size(), pos, v, kErrFileInvalid);
}
void PutU8(std::span<std::uint8_t> d, std::size_t pos, std::uint8_t v) {
  SetU8(d.data(), d.size(), pos, v, kErrFileInvalid);
}

// Case folding covers only A-Z and a-z; any other character must match exactly.
bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

}  // namespace

namespace {

// Remembers which sectors one walk has visited; restarting a walk is O(1).
class TVisitGuard {
 public:
  // One flag per table entry, all clear, so a walk can mark each sector id once.
  explicit TVisitGuard(std::size_t size) : seen_(size, 0) {}
  // Fails when id is outside the table or was visited since the last Restart.
  void Visit(std::int64_t id) {
    // A negative id, an id at or past the table size, or a repeated one all fail, which catches
    // loops and out-of-range links in a chain.
    if (id < 0 || static_cast<std::uint64_t>(id) >= seen_.size() || seen_[id]) FailInvalid();
    seen_[id] = true;
  }

 private:
  std::vector<bool> seen_;
};

}  // namespace

// ---------------------------------------------------------------- TOle2Header

std::uint16_t TOle2Header::uMiniSectorShift() const { return GetU16(Data, 32); }
// Header fields at fixed little-endian offsets in the header block; the setters change only the
// in-memory copy, which Save writes out.
std::uint32_t TOle2Header::csectFat() const { return GetU32(Data, 44); }
void TOle2Header::SetcsectFat(std::uint32_t v) { PutU32(Data, 44, v); }
std::uint32_t TOle2Header::sectDirStart() const { return GetU32(Data, 48); }
void TOle2Header::SetsectDirStart(std::uint32_t v) { PutU32(Data, 48, v); }
std::uint32_t TOle2Header::FulMiniSectorCutoff() const { return GetU32(Data, 56); }
std::uint32_t TOle2Header::sectMiniFatStart() const { return GetU32(Data, 60); }
void TOle2Header::SetsectMiniFatStart(std::uint32_t v) { PutU32(Data, 60, v); }
std::uint32_t TOle2Header::csectMiniFat() const { return GetU32(Data, 64); }
std::uint32_t TOle2Header::sectDifStart() const { return GetU32(Data, 68); }
void TOle2Header::SetsectDifStart(std::uint32_t v) { PutU32(Data, 68, v); }
std::uint32_t TOle2Header::csectDif() const { return GetU32(Data, 72); }
void TOle2Header::SetcsectDif(std::uint32_t v) { PutU32(Data, 72, v); }

// The header takes a whole sector when sectors are larger than it, so for 4096-byte sectors sector
// 0 starts at offset 4096.
std::int64_t TOle2Header::HeaderSpan() const {
  return std::max<std::int64_t>(static_cast<std::int64_t>(kHeaderSize), SectorSize);
}

// Sector numbers count from the end of the header span, e.g. sector 3 of a 512-byte layout starts
// at Ofs + 512 + 1536 = Ofs + 2048.
std::int64_t TOle2Header::SectToStPos(std::int64_t Sect, std::int64_t Ofs) const {
  return Ofs + HeaderSpan() + Sect * static_cast<std::int64_t>(SectorSize);
}

void TOle2Header::Save(TStream& aStream) const { aStream.Write(Data.data(), Data.size()); }

// ---------------------------------------------------------- TOle2AllocTable

std::int64_t TOle2AllocTable::GetNextSector(std::int64_t Sect) const {
  // Rejects any id outside the loaded table, so a link read from a damaged file cannot index past
  // it.
  if (Sect < 0 || static_cast<std::uint64_t>(Sect) >= Entries.size()) FailInvalid();
  return Entries[static_cast<std::size_t>(Sect)];
}

// Drops the walk cache and the visit marks; run after the table is rebuilt, so that no cached
// position refers to the old entries.
void TOle2AllocTable::ResetCache() {
  LastFindSectorOfs = -1;
  LastFindSectorStart = -1;
  LastFindSectorRes = 0;
  FSeen.clear();
  FGeneration = 0;
}

// Gives the sector that holds the SectOfs-th sector of the chain starting at StartSect. A later
// call on the same chain with an equal or larger offset continues from the cached position, so
// reading a stream in order costs one step per sector instead of a walk from the start.
std::int64_t TOle2AllocTable::FindSector(std::int64_t StartSect, std::int64_t SectOfs) {
  const auto size = static_cast<std::int64_t>(Entries.size());
  // A chain cannot hold more sectors than the table has entries.
  if (SectOfs < 0 || SectOfs >= size) FailInvalid();
  // The mark table follows the size of the entry table, and is reset whenever that size changes.
  if (FSeen.size() != Entries.size()) FSeen.assign(Entries.size(), 0);

  auto visit = [&](std::int64_t id) {
    // A mark equal to the current generation means this walk already passed the sector, so the
    // chain loops.
    if (id < 0 || id >= size || FSeen[static_cast<std::size_t>(id)] == FGeneration) FailInvalid();
    FSeen[static_cast<std::size_t>(id)] = FGeneration;
  };

  std::int64_t cur;
  std::int64_t steps;
  // The marks of the earlier walk stay valid when it is continued, so a loop is caught across the
  // whole chain, not only in the new steps.
  if (StartSect == LastFindSectorStart && SectOfs >= LastFindSectorOfs) {
    cur = LastFindSectorRes;
    steps = SectOfs - LastFindSectorOfs;
  } else {
    // A fresh walk: forget the cache first, so that a failure leaves no stale state.
    LastFindSectorStart = -1;
    LastFindSectorOfs = -1;
    // Bumping the generation clears every mark at once; only when the counter wraps to 0 do the
    // marks need a real reset, with the generation starting again at 1.
    if (++FGeneration == 0) {
      std::fill(FSeen.begin(), FSeen.end(), 0);
      FGeneration = 1;
    }
    cur = StartSect;
    steps = SectOfs;
    visit(cur);
  }
  for (; steps > 0; --steps) {
    // cur was checked by visit, so it always indexes within Entries.
    cur = Entries[static_cast<std::size_t>(cur)];
    visit(cur);
  }
  // The cache is set only after the whole walk succeeded.
  LastFindSectorStart = StartSect;
  LastFindSectorOfs = SectOfs;
  LastFindSectorRes = cur;
  return cur;
}

// ----------------------------------------------------------- TOle2Directory

TOle2Directory::TOle2Directory(std::span<const std::uint8_t> Entry) {
  // A short entry is damage; only the first kEntrySize bytes are kept, and the size field is
  // cached in ulSize.
  if (Entry.size() < kEntrySize) FailInvalid();
  std::copy_n(Entry.begin(), kEntrySize, Data.begin());
  ulSize = GetSize(Data, 0);
}

int TOle2Directory::GetNameSize(std::span<const std::uint8_t> Data, std::size_t StartPos) {
  return GetU8(Data, StartPos + 64);
}

std::u16string TOle2Directory::GetName(std::span<const std::uint8_t> Data, std::size_t StartPos) {
  const int size = GetNameSize(Data, StartPos);
  // The stored length counts bytes including the terminating zero; 0, 1 or more than the 64-byte
  // field yields an empty name.
  if (size < 2 || size > 64) return {};
  std::u16string name;
  // Reads (size - 2) / 2 characters and leaves out the terminator, e.g. a length of 10 gives 4
  // characters.
  for (int i = 0; i + 1 < size - 1; i += 2) name += char16_t(GetU16(Data, StartPos + i));
  return name;
}

STGTY TOle2Directory::GetType(std::span<const std::uint8_t> Data, std::size_t StartPos) {
  return static_cast<STGTY>(GetU8(Data, StartPos + 66));
}

DECOLOR TOle2Directory::GetColor(std::span<const std::uint8_t> Data, std::size_t StartPos) {
  return static_cast<DECOLOR>(GetU8(Data, StartPos + 67));
}

std::int64_t TOle2Directory::GetLeftSid(std::span<const std::uint8_t> Data, std::size_t StartPos) {
  return GetU32(Data, StartPos + 68);
}

std::int64_t TOle2Directory::GetRightSid(std::span<const std::uint8_t> Data, std::size_t StartPos) {
  return GetU32(Data, StartPos + 72);
}

std::int64_t TOle2Directory::GetChildSid(std::span<const std::uint8_t> Data, std::size_t StartPos) {
  return GetU32(Data, StartPos + 76);
}

std::int64_t TOle2Directory::GetSectStart(std::span<const std::uint8_t> Data, std::size_t StartPos) {
  return GetU32(Data, StartPos + 116);
}

std::int64_t TOle2Directory::GetSize(std::span<const std::uint8_t> Data, std::size_t StartPos) {
  return GetU32(Data, StartPos + 120);
}

void TOle2Directory::SetName(std::span<std::uint8_t> Data, std::size_t StartPos, std::u16string_view Name) {
  // 31 characters and the terminating zero fill the 64-byte field.
  const std::size_t n = std::min<std::size_t>(Name.size(), 31);
  // All 32 slots are written, so unused ones are zeroed and no bytes of an earlier, longer name
  // remain.
  for (std::size_t i = 0; i < 32; ++i) {
    char16_t c = i < n ? Name[i] : u'\0';
    PutU8(Data, StartPos + 2 * i, std::uint8_t(c));
    PutU8(Data, StartPos + 2 * i + 1, std::uint8_t(c >> 8));
  }
  // The length field counts the characters plus the terminator in bytes, e.g. a 5-character name
  // stores 12.
  PutU8(Data, StartPos + 64, std::uint8_t(2 * (n + 1)));
  PutU8(Data, StartPos + 65, 0);
}

void TOle2Directory::SetType(std::span<std::uint8_t> Data, std::size_t StartPos, STGTY v) {
  PutU8(Data, StartPos + 66, v);
}

void TOle2Directory::SetColor(std::span<std::uint8_t> Data, std::size_t StartPos, DECOLOR v) {
  PutU8(Data, StartPos + 67, v);
}

void TOle2Directory::SetLeftSid(std::span<std::uint8_t> Data, std::size_t StartPos, std::int64_t v) {
  PutU32(Data, StartPos + 68, static_cast<std::uint32_t>(v));
}

void TOle2Directory::SetRightSid(std::span<std::uint8_t> Data, std::size_t StartPos, std::int64_t v) {
  PutU32(Data, StartPos + 72, static_cast<std::uint32_t>(v));
}

void TOle2Directory::SetChildSid(std::span<std::uint8_t> Data, std::size_t StartPos, std::int64_t v) {
  PutU32(Data, StartPos + 76, static_cast<std::uint32_t>(v));
}

void TOle2Directory::SetSectStart(std::span<std::uint8_t> Data, std::size_t StartPos, std::int64_t v) {
  PutU32(Data, StartPos + 116, static_cast<std::uint32_t>(v));
}

void TOle2Directory::SetSize(std::span<std::uint8_t> Data, std::size_t StartPos, std::int64_t v) {
  PutU32(Data, StartPos + 120, static_cast<std::uint32_t>(v));
}

// Names differing in length never match; otherwise only letters compare without regard to case.
bool TOle2Directory::SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (IsAsciiLetter(x) && IsAsciiLetter(y)) {
      x = AsciiLower(x);
      y = AsciiLower(y);
    }
    if (x != y) return false;
  }
  return true;
}

// ------------------------------------------------------------ TSectorBuffer

TSectorBuffer::TSectorBuffer(const TOle2Header& aHeader, TStream& aStream)
    : Data(aHeader.SectorSize), Header(&aHeader), DataStream(&aStream) {}

void TSectorBuffer::Load(std::int64_t SectNo) {
  // The buffer holds one sector and reloads only when another sector is asked for.
  if (SectNo == FSectorId) return;
  DataStream->Seek(Header->SectToStPos(SectNo));
  // The id is cleared before reading, so a failing read never leaves the buffer claiming a sector
  // it does not hold.
  FSectorId = -1;
  std::size_t n = DataStream->Read(Data.data(), Data.size());
  // A short read at the end of the file is filled with zeros.
  std::fill(Data.begin() + static_cast<std::ptrdiff_t>(n), Data.end(), 0);
  FSectorId = SectNo;
}

// ---------------------------------------------------------------- TOle2File

TOle2File::TOle2File(TStream& aStream, bool AvoidExceptions) : FStream(&aStream) { Open(AvoidExceptions); }

TOle2File::~TOle2File() {
  // Finishing runs only if writing began and was not completed; errors are swallowed here.
  if (PreparedForWrite && !FWriteFinished) {
    // A destructor must not throw; writers that care about failures call Close().
    try {
      FinishWrite();
    } catch (const std::exception&) {
    }
  }
}

void TOle2File::RawRead(std::int64_t Pos, void* Dest, std::size_t Count) {
  FStream->Seek(Pos);
  std::size_t n = FStream->Read(Dest, Count);
  // Bytes past the end of the stream read as zeros instead of failing; the sector chains are
  // checked elsewhere.
  if (n < Count) std::memset(static_cast<std::uint8_t*>(Dest) + n, 0, Count - n);
}

void TOle2File::Open(bool AvoidExceptions) {
  Header.StartOfs = FStream->Position();
  Header.Data.fill(0);
  // A stream shorter than the header block, or without the signature, is not a compound file.
  bool valid = FStream->Size() - Header.StartOfs >= static_cast<std::int64_t>(TOle2Header::kDataSize);
  if (valid) {
    RawRead(Header.StartOfs, Header.Data.data(), Header.Data.size());
    valid = std::equal(TOle2Header::FileSignature.begin(), TOle2Header::FileSignature.end(), Header.Data.begin());
  }
  if (!valid) {
    // Without AvoidExceptions this throws; otherwise the object is marked as not a compound file
    // and the stream is returned to where it was.
    if (!AvoidExceptions) Fail(kErrInvalidFile, {FileName()});
    Header.NotXls97 = FNotXls97 = true;
    FStream->Seek(Header.StartOfs);
    return;
  }

  // The shift is limited to 5 bits before the range check, so the shift that follows can never
  // overflow.
  Header.uSectorShift = GetU16(Header.Data, 30) & 31;
  if (Header.uSectorShift < kMinSectorShift || Header.uSectorShift > kMaxSectorShift) FailInvalid();
  Header.SectorSize = std::uint32_t{1} << Header.uSectorShift;
  // ReadMem relies on a mini sector being no larger than a sector, since it splits each sector
  // into 1 << (shift difference) mini sectors.
  if (Header.uMiniSectorShift() > Header.uSectorShift) FailInvalid();
  Header.ulMiniSectorCutoff = Header.FulMiniSectorCutoff();

  // FMaxSectors is the most sectors the file body can hold, rounded up, plus the header's DIFAT
  // slots, and bounds every count read from the header; e.g. a body of 5120 bytes with 512-byte
  // sectors allows 10 plus those slots.
  const std::int64_t body = std::max<std::int64_t>(0, FStream->Size() - Header.StartOfs - Header.HeaderSpan());
  FMaxSectors = (body + Header.SectorSize - 1) / Header.SectorSize +
                static_cast<std::int64_t>(TOle2Header::kHeaderDifEntries);

  FAT.Header = &Header;
  MiniFAT.Header = &Header;
  BuildFat();
  BuildMiniFat();

  std::array<std::uint8_t, TOle2Directory::kEntrySize> root{};
  // Only the first directory entry, the root, is read here; its chain holds the mini stream that
  // small streams live in.
  RawRead(Header.SectToStPos(Header.sectDirStart()), root.data(), root.size());
  ROOT = std::make_unique<TOle2Directory>(root);
  SectorBuffer = std::make_unique<TSectorBuffer>(Header, *FStream);
  FEncryption.ReadPassword.clear();
  FEncryption.Engine.reset();
}

void TOle2File::BuildFat() {
  // Each FAT sector holds SectorSize / 4 entries, 128 for 512-byte sectors.
  const std::size_t perSector = Header.SectorSize / 4;
  std::vector<std::uint8_t> sector(Header.SectorSize);     // a FAT sector
  std::vector<std::uint8_t> difSector(Header.SectorSize);  // the DIFAT sector listing it
  // FAT sector slots taken so far, and free slots seen since the last real one. Free
  // slots keep the indexes of later FAT sectors aligned; trailing ones add nothing, so a
  // DIFAT full of free ids cannot inflate the table.
  std::int64_t slots = 0;
  std::int64_t pendingFree = 0;
  FAT.Entries.clear();
  // The reservation is capped by FMaxSectors, so a huge count in a damaged header cannot reserve a
  // huge block.
  FAT.Entries.reserve(std::min<std::int64_t>(Header.csectFat(), FMaxSectors) * perSector);

  // Reads one list of FAT sector ids, stopping at the end marker. Free ids become runs of free
  // entries only once a real id follows, e.g. [5, free, 9, end] loads sector 5, then perSector
  // free entries, then sector 9. pendingFree carries over from the header list into the DIFAT
  // sectors.
  auto processList = [&](std::span<const std::uint8_t> list, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t id = GetU32(list, 4 * i);
      if (id == kEndOfChain) return;
      if (id == kFreeSector) {
        ++pendingFree;
        continue;
      }
      // Every slot taken, free ones included, counts toward FMaxSectors, so the table cannot grow
      // past what the file could hold.
      if (slots + pendingFree + 1 > FMaxSectors) FailInvalid();
      FAT.Entries.insert(FAT.Entries.end(), static_cast<std::size_t>(pendingFree) * perSector, kFreeSector);
      slots += pendingFree + 1;
      pendingFree = 0;
      RawRead(Header.SectToStPos(id), sector.data(), sector.size());
      for (std::size_t k = 0; k < perSector; ++k) FAT.Entries.push_back(GetU32(sector, 4 * k));
    }
  };

  std::vector<std::uint8_t> headerDif(4 * TOle2Header::kHeaderDifEntries);
  RawRead(Header.StartOfs + static_cast<std::int64_t>(TOle2Header::kDataSize), headerDif.data(), headerDif.size());
  // The header holds the first FAT sector ids; further ids come from the DIFAT sector chain.
  processList(headerDif, TOle2Header::kHeaderDifEntries);

  const std::int64_t count = Header.csectDif();
  if (count > FMaxSectors) FailInvalid();
  std::unordered_set<std::int64_t> visited;
  std::int64_t cur = Header.sectDifStart();
  // Follows exactly csectDif DIFAT sectors; an early end marker or a sector seen twice is damage.
  for (std::int64_t i = 0; i < count; ++i) {
    if (cur == kEndOfChain) FailInvalid();
    if (!visited.insert(cur).second) FailInvalid();
    RawRead(Header.SectToStPos(cur), difSector.data(), difSector.size());
    // The last 4 bytes of a DIFAT sector link to the next one instead of naming a FAT sector.
    processList(difSector, perSector - 1);
    cur = GetU32(difSector, Header.SectorSize - 4);
  }
  FAT.ResetCache();
}

// Reads csectMiniFat sectors along the FAT chain from sectMiniFatStart and loads each as mini FAT
// entries; no mini FAT leaves the table empty.
void TOle2File::BuildMiniFat() {
  const std::size_t perSector = Header.SectorSize / 4;
  std::vector<std::uint8_t> sector(Header.SectorSize);
  const std::int64_t count = Header.csectMiniFat();
  if (count > FMaxSectors) FailInvalid();
  MiniFAT.Entries.clear();
  if (count == 0) return;
  // The guard is sized to the FAT, so any mini FAT sector id outside the FAT fails.
  TVisitGuard guard(FAT.Entries.size());
  std::int64_t cur = Header.sectMiniFatStart();
  for (std::int64_t i = 0; i < count; ++i) {
    if (cur == kEndOfChain) FailInvalid();
    guard.Visit(cur);
    RawRead(Header.SectToStPos(cur), sector.data(), sector.size());
    for (std::size_t k = 0; k < perSector; ++k) MiniFAT.Entries.push_back(GetU32(sector, 4 * k));
    // The next link is read only between sectors, so the chain does not have to end in an end
    // marker after the counted sectors.
    if (i + 1 < count) cur = FAT.GetNextSector(cur);
  }
  MiniFAT.ResetCache();
}

// Lists the FAT chain from Start up to the end marker; an id outside the table, or a repeat, fails
// through the guard.
std::vector<std::int64_t> TOle2File::ChainOf(std::int64_t Start) const {
  std::vector<std::int64_t> chain;
  TVisitGuard guard(FAT.Entries.size());
  for (std::int64_t cur = Start; cur != kEndOfChain; cur = FAT.Entries[static_cast<std::size_t>(cur)]) {
    guard.Visit(cur);
    chain.push_back(cur);
  }
  return chain;
}

std::vector<std::int64_t> TOle2File::DirectorySectors() {
  // When the stream is not a compound file there is no directory to walk.
  if (FNotXls97) return {};
  return ChainOf(Header.sectDirStart());
}

// Scans every entry of every directory sector in order, without following the entry tree, and
// returns a copy of the first entry whose name matches, or nullptr.
std::unique_ptr<TOle2Directory> TOle2File::FindDir(std::u16string_view DirName) {
  std::vector<std::uint8_t> sector(Header.SectorSize);
  for (std::int64_t s : DirectorySectors()) {
    RawRead(Header.SectToStPos(s), sector.data(), sector.size());
    for (std::size_t off = 0; off + TOle2Directory::kEntrySize <= sector.size(); off += TOle2Directory::kEntrySize) {
      if (TOle2Directory::SameName(TOle2Directory::GetName(sector, off), DirName))
        return std::make_unique<TOle2Directory>(std::span<const std::uint8_t>(sector).subspan(off));
    }
  }
  return nullptr;
}

// Lists only entries of stream type, in directory order, with their declared sizes.
std::vector<TOle2StreamEntry> TOle2File::StreamEntries() {
  CheckReading();
  std::vector<TOle2StreamEntry> out;
  std::vector<std::uint8_t> sector(Header.SectorSize);
  for (std::int64_t s : DirectorySectors()) {
    RawRead(Header.SectToStPos(s), sector.data(), sector.size());
    for (std::size_t off = 0; off + TOle2Directory::kEntrySize <= sector.size(); off += TOle2Directory::kEntrySize) {
      if (TOle2Directory::GetType(sector, off) == STGTY_STREAM)
        out.push_back({TOle2Directory::GetName(sector, off), TOle2Directory::GetSize(sector, off)});
    }
  }
  return out;
}

void TOle2File::CheckReading(std::string_view StreamName) const {
  // Reading is refused once writing has begun or the file is closed.
  if (PreparedForWrite || FClosed) Fail(kErrInvalidOperation, {StreamName});
}

void TOle2File::SelectStream(std::string_view StreamName) {
  CheckReading(StreamName);
  SelectStream(Utf8ToUtf16(StreamName));
}

void TOle2File::SelectStream(std::u16string_view StreamName) {
  if (PreparedForWrite || FClosed) {
    Fail(kErrInvalidOperation, {ToUtf8(StreamName)});
  }
  // The old entry is dropped first, so a failed lookup leaves no stream selected.
  DIR.reset();
  DIR = FindDir(StreamName);
  if (!DIR) Fail(kErrInvalidFile, {FileName()});
  StreamPos = 0;
}

void TOle2File::ReadMem(void* aBuffer, std::size_t Count) {
  if (Count == 0 || !DIR) return;
  CheckReading();
  // Caps Count so that StreamPos + count below cannot overflow.
  if (Count > static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max() / 2))
    Fail(kErrEndOfStream, {static_cast<std::int64_t>(Count / 2)});
  const auto count = static_cast<std::int64_t>(Count);
  if (StreamPos + count > DIR->ulSize) Fail(kErrEndOfStream, {StreamPos + count - DIR->ulSize});

  auto* dest = static_cast<std::uint8_t*>(aBuffer);
  const std::int64_t saved = StreamPos;
  const std::int64_t sectorSize = Header.SectorSize;
  std::int64_t done = 0;
  try {
    // Streams at or above the cutoff live in regular sectors; smaller ones live in mini sectors
    // inside the root's chain.
    if (DIR->ulSize >= static_cast<std::int64_t>(Header.ulMiniSectorCutoff)) {
      while (done < count) {
        // Each pass copies up to the end of the current sector; the FindSector cache makes
        // consecutive sectors cheap.
        const std::int64_t sect = FAT.FindSector(DIR->SectStart(), StreamPos >> Header.uSectorShift);
        SectorBuffer->Load(sect);
        const std::int64_t off = StreamPos & (sectorSize - 1);
        const std::int64_t n = std::min(sectorSize - off, count - done);
        std::memcpy(dest + done, SectorBuffer->Data.data() + off, static_cast<std::size_t>(n));
        StreamPos += n;
        done += n;
      }
    } else {
      const int miniShift = Header.uMiniSectorShift();
      const std::int64_t miniSize = std::int64_t{1} << miniShift;
      // With 512-byte sectors and 64-byte mini sectors, k is 3, so each sector holds 8 mini
      // sectors.
      const int k = Header.uSectorShift - miniShift;
      while (done < count) {
        // Example: StreamPos 200 is mini sector 200 >> 6 = 3 of the chain; if that is mini id 19,
        // it lies in sector 19 >> 3 = 2 of the root chain at base (19 & 7) << 6 = 192, so off is
        // 192 + 8 = 200 and at most 56 bytes are copied.
        const std::int64_t mini = MiniFAT.FindSector(DIR->SectStart(), StreamPos >> miniShift);
        const std::int64_t sect = FAT.FindSector(ROOT->SectStart(), mini >> k);
        SectorBuffer->Load(sect);
        const std::int64_t base = (mini & ((std::int64_t{1} << k) - 1)) << miniShift;
        const std::int64_t off = base + (StreamPos & (miniSize - 1));
        const std::int64_t n = std::min(base + miniSize - off, count - done);
        std::memcpy(dest + done, SectorBuffer->Data.data() + off, static_cast<std::size_t>(n));
        StreamPos += n;
        done += n;
      }
    }
  } catch (const EExcelException&) {
    // Bytes already copied into aBuffer are left there.
    StreamPos = saved;  // a failed read leaves the position where it was
    throw;
  }
}

void TOle2File::Read(std::vector<std::uint8_t>& aBuffer, std::size_t Count) {
  if (aBuffer.empty()) return;
  // Count must fit in the buffer; an empty buffer reads nothing, whatever Count is.
  if (Count > aBuffer.size()) Fail(kErrInvalidOperation, {""});
  ReadMem(aBuffer.data(), Count);
}

bool TOle2File::NextEof(std::int64_t Count) const {
  CheckReading();
  // True when fewer than Count bytes are left after the current position.
  return Position() >= Length() - Count;
}

std::int64_t TOle2File::Length() const { return DIR ? DIR->ulSize : 0; }

std::int64_t TOle2File::Position() const {
  // While writing, the position is the number of bytes written so far.
  if (PreparedForWrite) return DIR ? DIR->ulSize : 0;
  return StreamPos;
}

bool TOle2File::Eof() const {
  CheckReading();
  return StreamPos >= Length();
}

void TOle2File::SeekForward(std::int64_t Offset) {
  if (Offset == StreamPos) return;
  // Only forward moves are possible; a move to the current position does nothing.
  if (Offset < StreamPos) Fail(kErrPropertiesUnreadable);
  if (DIR && Offset > DIR->ulSize) {
    CheckReading();
    Fail(kErrEndOfStream, {Offset - DIR->ulSize});
  }
  // Skipping reads and discards the bytes through a buffer of at most 64 KiB, so the stream checks
  // still run on the skipped sectors.
  std::vector<std::uint8_t> scratch(std::min<std::int64_t>(Offset - StreamPos, 65536));
  while (StreamPos < Offset && DIR) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(Offset - StreamPos, scratch.size()));
    ReadMem(scratch.data(), n);
  }
}

// ----------------------------------------------------------------- writing

void TOle2File::PrepareForWrite(TStream& OutStream, std::string_view OStreamName,
                                const std::vector<std::string>& DeleteStorages) {
  // Works only once, on an open compound file that is still being read.
  if (PreparedForWrite || FClosed || FNotXls97) Fail(kErrInvalidOperation, {""});
  // Dropping storages would mean unlinking them from the directory tree; nothing asks
  // for it, and silently keeping them would report a success that did not happen.
  if (!DeleteStorages.empty()) Fail(kErrInvalidOperation, {DeleteStorages.front()});
  if (Header.ulMiniSectorCutoff > kMaxWritableCutoff) FailInvalid();

  DIRStartPos = -1;
  DIR.reset();
  const std::u16string target = Utf8ToUtf16(OStreamName);
  const std::int64_t out0 = OutStream.Position();
  const std::int64_t sectorSize = Header.SectorSize;
  std::vector<std::uint32_t> newFat;
  std::unique_ptr<TOle2Directory> newDir;
  std::int64_t newDirStartPos = -1;
  std::int64_t dirStart = -1, miniFatStart = -1;

  // The copied sectors start right after the header span; the header is written last, by
  // FinishWrite.
  OutStream.Seek(out0 + Header.HeaderSpan());
  std::vector<std::uint8_t> sector(Header.SectorSize);
  std::vector<std::uint8_t> data(Header.SectorSize);

  // Appends one sector to the output and checks it landed where its index says.
  auto emit = [&](const std::vector<std::uint8_t>& bytes, std::uint32_t fatEntry) {
    const auto index = static_cast<std::int64_t>(newFat.size());
    // The output must be contiguous from out0, since each sector's FAT index comes from its place
    // in the file.
    if (OutStream.Position() != Header.SectToStPos(index, out0)) Fail(kErrNewStreamIO);
    OutStream.Write(bytes.data(), bytes.size());
    newFat.push_back(fatEntry);
  };

  // One guard for every copied chain: in a valid container no sector belongs to two
  // streams, and copying a shared chain once per entry would let a small file make the
  // output grow with the square of its size.
  TVisitGuard guard(FAT.Entries.size());
  std::int64_t prevDir = -1;
  for (std::int64_t dirSect : DirectorySectors()) {
    RawRead(Header.SectToStPos(dirSect), sector.data(), sector.size());
    std::int64_t targetOff = -1;
    for (std::size_t off = 0; off + TOle2Directory::kEntrySize <= sector.size(); off += TOle2Directory::kEntrySize) {
      const STGTY type = TOle2Directory::GetType(sector, off);
      const std::int64_t size = TOle2Directory::GetSize(sector, off);
      // Only the first entry of that name is replaced: it is the one reading finds.
      if (!newDir && TOle2Directory::SameName(TOle2Directory::GetName(sector, off), target)) {
        // The target's old data is not copied; its entry is emptied here and gets its new start
        // and size later.
        TOle2Directory::SetSectStart(sector, off, kEndOfChain);
        TOle2Directory::SetSize(sector, off, 0);
        newDir = std::make_unique<TOle2Directory>(std::span<const std::uint8_t>(sector).subspan(off));
        targetOff = static_cast<std::int64_t>(off);
        continue;
      }
      // Small streams are not copied one by one: their bytes live in the root's mini stream, which
      // is copied with the root, and the mini FAT is copied unchanged, so their mini sector ids
      // stay valid.
      const bool copy = (type == STGTY_STREAM && size >= static_cast<std::int64_t>(Header.ulMiniSectorCutoff)) ||
                        type == STGTY_ROOT;
      if (!copy) continue;
      std::int64_t cur = TOle2Directory::GetSectStart(sector, off);
      if (cur == kEndOfChain) continue;
      // The entry is changed in the sector buffer before that directory sector is written, so the
      // output directory points to the copied sectors.
      TOle2Directory::SetSectStart(sector, off, static_cast<std::int64_t>(newFat.size()));
      std::int64_t copied = 0;
      // Copying stops after the declared size, and the last copied sector is marked as the end
      // even if the old chain went on.
      while (cur != kEndOfChain && copied < size) {
        guard.Visit(cur);
        RawRead(Header.SectToStPos(cur), data.data(), data.size());
        const std::int64_t next = FAT.Entries[static_cast<std::size_t>(cur)];
        copied += sectorSize;
        const bool last = next == kEndOfChain || copied >= size;
        emit(data, last ? kEndOfChain : static_cast<std::uint32_t>(newFat.size() + 1));
        cur = next;
      }
    }
    // Records where the target entry will sit in the output, so FinishWrite can write its final
    // start and size there.
    if (targetOff >= 0) newDirStartPos = OutStream.Position() + targetOff;
    const auto index = static_cast<std::int64_t>(newFat.size());
    // Directory sectors come after the streams they describe and are linked to each other
    // afterwards, in their old order.
    emit(sector, kEndOfChain);
    if (prevDir < 0)
      dirStart = index;
    else
      newFat[static_cast<std::size_t>(prevDir)] = static_cast<std::uint32_t>(index);
    prevDir = index;
  }
  // The target stream must already exist in the directory; nothing is created.
  if (!newDir) Fail(kErrInvalidOperation, {""});

  std::int64_t prevMini = -1;
  if (Header.sectMiniFatStart() != kEndOfChain) {
    // The mini FAT sectors are copied in chain order and relinked the same way as the directory
    // sectors.
    for (std::int64_t s : ChainOf(Header.sectMiniFatStart())) {
      RawRead(Header.SectToStPos(s), data.data(), data.size());
      const auto index = static_cast<std::int64_t>(newFat.size());
      emit(data, kEndOfChain);
      if (prevMini < 0)
        miniFatStart = index;
      else
        newFat[static_cast<std::size_t>(prevMini)] = static_cast<std::uint32_t>(index);
      prevMini = index;
    }
  }

  // Switch to writing; nothing above changed the object, so a failure left it readable.
  FAT.Entries = std::move(newFat);
  FAT.ResetCache();
  MiniFAT.Entries.clear();
  MiniFAT.ResetCache();
  FStream = &OutStream;
  Header.StartOfs = out0;
  // A container without a mini FAT keeps its header value.
  if (dirStart >= 0) Header.SetsectDirStart(static_cast<std::uint32_t>(dirStart));
  if (miniFatStart >= 0) Header.SetsectMiniFatStart(static_cast<std::uint32_t>(miniFatStart));
  SectorBuffer = std::make_unique<TSectorBuffer>(Header, OutStream);
  ROOT.reset();
  DIR = std::move(newDir);
  // The written stream starts at the first sector after everything copied.
  DIR->SetSectStart(static_cast<std::int64_t>(FAT.Entries.size()));
  DIR->ulSize = 0;
  DIRStartPos = newDirStartPos;
  StreamPos = 0;
  PreparedForWrite = true;
  OutStream.Seek(Header.SectToStPos(static_cast<std::int64_t>(FAT.Entries.size()), out0));
}

void TOle2File::CheckWriting() const {
  if (!PreparedForWrite || FClosed || FWriteFinished) Fail(kErrInvalidOperation, {""});
}

void TOle2File::AppendToOutput(const void* Buffer, std::size_t Count) {
  if (!DIR) return;
  CheckWriting();
  if (Count == 0) return;
  // The directory entry records the size in 32 bits.
  if (Count > 0xFFFFFFFFu || DIR->ulSize + static_cast<std::int64_t>(Count) > 0xFFFFFFFFll)
    Fail(kErrInvalidOperation, {""});
  FStream->Write(Buffer, Count);
  DIR->ulSize += static_cast<std::int64_t>(Count);
}

// Neither WriteMem nor WriteRawMem passes through the encryption engine.
void TOle2File::WriteMem(const void* Buffer, std::size_t Count) { AppendToOutput(Buffer, Count); }

void TOle2File::WriteRawMem(const void* Buffer, std::size_t Count) { AppendToOutput(Buffer, Count); }

void TOle2File::WriteRaw(const std::vector<std::uint8_t>& Buffer, std::size_t Count) {
  WriteRaw(Buffer, 0, Count);
}

void TOle2File::WriteRaw(const std::vector<std::uint8_t>& Buffer, std::size_t StartPos, std::size_t Count) {
  if (StartPos > Buffer.size() || Count > Buffer.size() - StartPos) Fail(kErrInvalidOperation, {""});
  AppendToOutput(Buffer.data() + StartPos, Count);
}

void TOle2File::Write16(std::uint16_t Buffer) {
  if (!DIR) return;
  CheckWriting();
  // With an engine installed, the value is encoded for its position before it is appended.
  if (FEncryption.Engine) Buffer = FEncryption.Engine->Encode(Buffer, Position(), FEncryption.ActualRecordLen);
  const std::uint8_t bytes[2] = {std::uint8_t(Buffer), std::uint8_t(Buffer >> 8)};
  AppendToOutput(bytes, 2);
}

void TOle2File::FinishWrite() {
  if (!PreparedForWrite || FWriteFinished) return;
  // Marked first, so a failure cannot lead to a second attempt from Close or the destructor.
  FWriteFinished = true;  // a failure below leaves the output incomplete; never retry
  const std::int64_t sectorSize = Header.SectorSize;
  const std::int64_t cutoff = Header.ulMiniSectorCutoff;
  const std::int64_t out0 = Header.StartOfs;

  // The written stream always lives in regular sectors, so it is at least the cutoff long.
  if (DIR->ulSize < cutoff) {
    // Pads the stream up to the cutoff with zeros and counts the padding in its size, so it is
    // never read as a mini stream.
    std::vector<std::uint8_t> zeros(static_cast<std::size_t>(cutoff - DIR->ulSize), 0);
    FStream->Write(zeros.data(), zeros.size());
    DIR->ulSize = cutoff;
  }
  // Fills the last sector; this padding is not counted in the size.
  if (const std::int64_t rest = DIR->ulSize % sectorSize; rest != 0) {
    std::vector<std::uint8_t> zeros(static_cast<std::size_t>(sectorSize - rest), 0);
    FStream->Write(zeros.data(), zeros.size());
  }

  const auto C = static_cast<std::int64_t>(FAT.Entries.size());
  // S is the stream's sectors rounded up, e.g. 10000 bytes in 512-byte sectors gives 20.
  const std::int64_t S = DIR->ulSize == 0 ? 0 : ((DIR->ulSize - 1) >> Header.uSectorShift) + 1;
  const std::int64_t E = sectorSize / 4;
  const auto H = static_cast<std::int64_t>(TOle2Header::kHeaderDifEntries);
  auto ceilDiv = [](std::int64_t a, std::int64_t b) { return (a + b - 1) / b; };
  std::int64_t D = 0, F = 0;
  // F FAT sectors of E entries must cover base + F entries, since they also describe themselves; D
  // DIFAT sectors are needed for FAT sectors beyond the H in the header, each holding E - 1 of
  // them. The loop runs until D no longer changes. Example: E = 128, C = 10, S = 20, D = 0 gives
  // base 31 and F = 1, which stays if H is at least 1.
  for (;;) {
    const std::int64_t base = C + 1 + S + D;
    F = ceilDiv(base, E);
    for (std::int64_t next = ceilDiv(base + F, E); next != F; next = ceilDiv(base + F, E)) F = next;
    const std::int64_t newD = F > H ? ceilDiv(F - H, E - 1) : 0;
    if (newD == D) break;
    D = newD;
  }

  // After the stream come one more chained sector, the DIFAT sectors and then the FAT sectors.
  const std::int64_t difStart = C + S + 1;
  const std::int64_t fatStart = difStart + D;
  Header.SetcsectFat(static_cast<std::uint32_t>(F));
  Header.SetcsectDif(static_cast<std::uint32_t>(D));
  Header.SetsectDifStart(D > 0 ? static_cast<std::uint32_t>(difStart) : kEndOfChain);

  DIR->SetxulSize(DIR->ulSize);
  // Overwrites the target's entry in the copied directory with its final start and size.
  FStream->Seek(DIRStartPos);
  FStream->Write(DIR->Data.data(), DIR->Data.size());

  FStream->Seek(out0);
  Header.Save(*FStream);
  std::vector<std::uint8_t> headerDif(4 * TOle2Header::kHeaderDifEntries);
  // The header lists the first H FAT sectors; unused slots are free.
  for (std::int64_t k = 0; k < H; ++k)
    PutU32(headerDif, 4 * k, k < F ? static_cast<std::uint32_t>(fatStart + k) : kFreeSector);
  FStream->Write(headerDif.data(), headerDif.size());

  FStream->Seek(Header.SectToStPos(difStart, out0));
  std::vector<std::uint8_t> sector(static_cast<std::size_t>(sectorSize));
  for (std::int64_t j = 0; j < D; ++j) {
    for (std::int64_t i = 0; i < E - 1; ++i) {
      const std::int64_t fatIndex = H + j * (E - 1) + i;
      PutU32(sector, 4 * i, fatIndex < F ? static_cast<std::uint32_t>(fatStart + fatIndex) : kFreeSector);
    }
    // The last slot of each DIFAT sector links to the next, with free in the last one.
    PutU32(sector, 4 * (E - 1), j + 1 < D ? static_cast<std::uint32_t>(difStart + j + 1) : kFreeSector);
    FStream->Write(sector.data(), sector.size());
  }

  // Entries not written stay all 0xFF bytes.
  std::vector<std::uint8_t> fat(static_cast<std::size_t>(F * sectorSize), 0xFF);
  std::size_t at = 0;
  auto put = [&](std::uint32_t v) {
    PutU32(fat, at, v);
    at += 4;
  };
  for (std::uint32_t v : FAT.Entries) put(v);
  // Chains the stream's sectors in order from C, with the sector after them ending the chain.
  for (std::int64_t i = 1; i <= S; ++i) put(static_cast<std::uint32_t>(C + i));
  put(kEndOfChain);
  for (std::int64_t i = 0; i < D; ++i) put(kDifSector);
  for (std::int64_t i = 0; i < F; ++i) put(kFatSector);
  // Written at the current position, right after the DIFAT sectors, which is where fatStart says
  // the FAT begins.
  FStream->Write(fat.data(), fat.size());
}

void TOle2File::Close() {
  if (FClosed) return;
  // Set first, so a second Close does nothing even if finishing the write throws.
  FClosed = true;
  FinishWrite();
  SectorBuffer.reset();
  ROOT.reset();
  DIR.reset();
  FAT.Entries.clear();
  MiniFAT.Entries.clear();
}

}  // namespace xls
