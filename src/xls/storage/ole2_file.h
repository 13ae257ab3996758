// The compound document container (OLE2 structured storage) that holds a workbook's
// record stream. TOle2File opens a container over a caller-owned seekable stream, hands
// out one named stream sequentially, and can write a copy of the container in which one
// stream is replaced by fresh content.
//
// Reading:
//   TFileStream in(path, TFileStream::Mode::ReadOnly);
//   TOle2File ole(in);                   // throws EExcelException on a bad container
//   ole.SelectStream("Workbook");
//   while (!ole.NextEof(3)) { ... ole.ReadMem(buf, n); ... }
//
// Writing (copy every other stream, then append the new stream's bytes):
//   ole.PrepareForWrite(out, "Workbook", {});
//   ole.WriteMem(bytes, n); ...
//   ole.Close();                         // lays out FAT, DIFAT, directory entry, header
//
// Every walk over sector links read from the file is bounded by what the input can hold
// and fails with "Error reading Excel records. File invalid" on a cycle or an overrun.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_stream.h"
#include "xls/storage/encryption.h"

namespace xls {

// Special sector ids.
inline constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
inline constexpr std::uint32_t kDifSector = 0xFFFFFFFC;

// Directory entry types.
enum STGTY : std::uint8_t {
  STGTY_INVALID = 0,
  STGTY_STORAGE = 1,
  STGTY_STREAM = 2,
  STGTY_LOCKBYTES = 3,
  STGTY_PROPERTY = 4,
  STGTY_ROOT = 5,
};

// Red-black tree colour of a directory entry.
enum DECOLOR : std::uint8_t {
  DECOLOR_RED = 0,
  DECOLOR_BLACK = 1,
};

// The first 76 bytes of the container header plus what is derived from them. The 109
// header DIFAT entries that follow are read only while the FAT is built.
class TOle2Header {
 public:
  static constexpr std::size_t kDataSize = 76;
  static constexpr std::size_t kHeaderSize = 512;
  static constexpr std::size_t kHeaderDifEntries = 109;
  static constexpr std::array<std::uint8_t, 8> FileSignature = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

  bool NotXls97 = false;
  std::array<std::uint8_t, kDataSize> Data{};
  std::int64_t StartOfs = 0;
  std::uint32_t SectorSize = 512;
  int uSectorShift = 9;
  std::uint32_t ulMiniSectorCutoff = 4096;

  // Fields stored in Data.
  std::uint16_t uMiniSectorShift() const;
  std::uint32_t csectFat() const;
  void SetcsectFat(std::uint32_t v);
  std::uint32_t sectDirStart() const;
  void SetsectDirStart(std::uint32_t v);
  std::uint32_t FulMiniSectorCutoff() const;
  std::uint32_t sectMiniFatStart() const;
  void SetsectMiniFatStart(std::uint32_t v);
  std::uint32_t csectMiniFat() const;
  std::uint32_t sectDifStart() const;
  void SetsectDifStart(std::uint32_t v);
  std::uint32_t csectDif() const;
  void SetcsectDif(std::uint32_t v);

  std::uint32_t MiniSectorSize() const { return std::uint32_t{1} << uMiniSectorShift(); }
  // Base-2 logarithm of the 32-bit entries per sector.
  int uDIFEntryShift() const { return uSectorShift - 2; }
  // Bytes before sector 0: the 512-byte header, padded to a whole sector when sectors
  // are larger (4096-byte sector files keep sector 0 at offset 4096).
  std::int64_t HeaderSpan() const;
  // Stream position of sector Sect of this container, and of a container that starts at
  // Ofs (used by the writer).
  std::int64_t SectToStPos(std::int64_t Sect) const { return SectToStPos(Sect, StartOfs); }
  std::int64_t SectToStPos(std::int64_t Sect, std::int64_t Ofs) const;

  // Writes the 76 bytes of Data at the stream's position.
  void Save(TStream& aStream) const;
};

// Common part of both allocation tables: the entries, and the chain walk with its find
// cache and its revisit check.
class TOle2AllocTable {
 public:
  std::vector<std::uint32_t> Entries;
  const TOle2Header* Header = nullptr;
  std::int64_t LastFindSectorOfs = -1;
  std::int64_t LastFindSectorStart = -1;
  std::int64_t LastFindSectorRes = 0;

  // The entry at index Sect; an index outside the table fails.
  std::int64_t GetNextSector(std::int64_t Sect) const;
  // Id of sector number SectOfs (from 0) of the chain beginning at StartSect. Continues
  // the previous walk when it is the same chain and not behind it, so sequential reading
  // costs one step per sector. Fails on a step outside the table, on an end-of-chain or
  // free id before the wanted sector, and on a sector the walk has already visited.
  std::int64_t FindSector(std::int64_t StartSect, std::int64_t SectOfs);
  void ResetCache();

 private:
  // Walk generation that last visited each sector: a revisit within one walk is a cycle.
  std::vector<std::uint32_t> FSeen;
  std::uint32_t FGeneration = 0;
};

class TOle2FAT : public TOle2AllocTable {
 public:
  int uFATEntryShift() const { return Header->uSectorShift - 2; }
};

class TOle2MiniFAT : public TOle2AllocTable {};

// A copy of one 128-byte directory entry. The static helpers decode entries in place
// inside a whole directory sector.
class TOle2Directory {
 public:
  static constexpr std::size_t kEntrySize = 128;

  std::array<std::uint8_t, kEntrySize> Data{};
  std::int64_t ulSize = 0;

  explicit TOle2Directory(std::span<const std::uint8_t> Entry);

  int NameSize() const { return GetNameSize(Data, 0); }
  std::u16string Name() const { return GetName(Data, 0); }
  STGTY ObjType() const { return GetType(Data, 0); }
  std::int64_t SectStart() const { return GetSectStart(Data, 0); }
  void SetSectStart(std::int64_t v) { SetSectStart(Data, 0, v); }
  std::int64_t xulSize() const { return GetSize(Data, 0); }
  void SetxulSize(std::int64_t v) { SetSize(Data, 0, v); }

  static int GetNameSize(std::span<const std::uint8_t> Data, std::size_t StartPos);
  static std::u16string GetName(std::span<const std::uint8_t> Data, std::size_t StartPos);
  static STGTY GetType(std::span<const std::uint8_t> Data, std::size_t StartPos);
  static std::int64_t GetSectStart(std::span<const std::uint8_t> Data, std::size_t StartPos);
  static std::int64_t GetSize(std::span<const std::uint8_t> Data, std::size_t StartPos);
  static std::int64_t GetLeftSid(std::span<const std::uint8_t> Data, std::size_t StartPos);
  static std::int64_t GetRightSid(std::span<const std::uint8_t> Data, std::size_t StartPos);
  static std::int64_t GetChildSid(std::span<const std::uint8_t> Data, std::size_t StartPos);
  static DECOLOR GetColor(std::span<const std::uint8_t> Data, std::size_t StartPos);

  static void SetName(std::span<std::uint8_t> Data, std::size_t StartPos, std::u16string_view Name);
  static void SetType(std::span<std::uint8_t> Data, std::size_t StartPos, STGTY v);
  static void SetSectStart(std::span<std::uint8_t> Data, std::size_t StartPos, std::int64_t v);
  static void SetSize(std::span<std::uint8_t> Data, std::size_t StartPos, std::int64_t v);
  static void SetLeftSid(std::span<std::uint8_t> Data, std::size_t StartPos, std::int64_t v);
  static void SetRightSid(std::span<std::uint8_t> Data, std::size_t StartPos, std::int64_t v);
  static void SetChildSid(std::span<std::uint8_t> Data, std::size_t StartPos, std::int64_t v);
  static void SetColor(std::span<std::uint8_t> Data, std::size_t StartPos, DECOLOR v);

  // Directory names compare ASCII letters without regard to case, everything else exactly.
  static bool SameName(std::u16string_view a, std::u16string_view b);
};

// One sector of the container, loaded on demand and kept until another is needed.
class TSectorBuffer {
 public:
  std::vector<std::uint8_t> Data;
  bool Changed = false;
  const TOle2Header* Header = nullptr;
  TStream* DataStream = nullptr;

  TSectorBuffer(const TOle2Header& aHeader, TStream& aStream);
  std::int64_t SectorId() const { return FSectorId; }
  void Load(std::int64_t SectNo);

 private:
  std::int64_t FSectorId = -1;
};

// One stream entry as listed by StreamEntries().
struct TOle2StreamEntry {
  std::u16string Name;
  std::int64_t Size = 0;
};

class TOle2File {
 public:
  // Opens the container that starts at aStream's position. With AvoidExceptions an
  // invalid header does not fail: NotXls97() is set and the stream position restored.
  explicit TOle2File(TStream& aStream, bool AvoidExceptions = false);
  // Completes a write nobody finished with Close(); failures there are lost, so writers
  // call Close() themselves.
  ~TOle2File();
  TOle2File(const TOle2File&) = delete;
  TOle2File& operator=(const TOle2File&) = delete;

  // --- reading ---
  // Makes the named stream current at position 0; fails with "The file "%s" is invalid"
  // when no directory entry has that name. Names are UTF-8.
  void SelectStream(std::string_view StreamName);
  void SelectStream(std::u16string_view StreamName);
  // Copies the next Count bytes of the current stream. Past the end it fails with
  // "End of stream reached with %d bytes left to read" and the position does not move.
  // Count 0 or no stream selected: nothing happens.
  void ReadMem(void* aBuffer, std::size_t Count);
  // The same into a byte array (Count must fit in it); an empty array reads nothing.
  void Read(std::vector<std::uint8_t>& aBuffer, std::size_t Count);
  // True when Position() + Count >= Length().
  bool NextEof(std::int64_t Count) const;
  // Size of the current stream (0 when none is selected).
  std::int64_t Length() const;
  // Read position; while writing, the number of bytes written.
  std::int64_t Position() const;
  bool Eof() const;
  // Moves forward to Offset by reading and dropping the bytes between.
  void SeekForward(std::int64_t Offset);
  // Always empty: the container knows only a stream.
  std::string FileName() const { return {}; }
  bool NotXls97() const { return FNotXls97; }
  TEncryptionData& Encryption() { return FEncryption; }
  // Every stream entry of the directory, in directory order (developer inspection).
  std::vector<TOle2StreamEntry> StreamEntries();

  // --- writing ---
  // Copies the container into OutStream without the content of OStreamName and switches
  // to writing; the caller then appends that stream's new bytes with the Write calls.
  // DeleteStorages names storages to leave out of the copy (their entries become empty).
  void PrepareForWrite(TStream& OutStream, std::string_view OStreamName,
                       const std::vector<std::string>& DeleteStorages = {});
  void WriteMem(const void* Buffer, std::size_t Count);
  void WriteRawMem(const void* Buffer, std::size_t Count);
  void WriteRaw(const std::vector<std::uint8_t>& Buffer, std::size_t Count);
  void WriteRaw(const std::vector<std::uint8_t>& Buffer, std::size_t StartPos, std::size_t Count);
  // Appends a 16-bit value, through the encryption engine's Encode when one is installed.
  void Write16(std::uint16_t Buffer);
  // Completes a pending write (allocation tables, directory entry, header) and releases
  // the tables. Further operations fail. Safe to call on a reader.
  void Close();

 private:
  void Open(bool AvoidExceptions);
  void BuildFat();
  void BuildMiniFat();
  std::vector<std::int64_t> DirectorySectors();
  std::unique_ptr<TOle2Directory> FindDir(std::u16string_view DirName);
  void RawRead(std::int64_t Pos, void* Dest, std::size_t Count);
  void CheckReading(std::string_view StreamName = {}) const;
  void CheckWriting() const;
  void AppendToOutput(const void* Buffer, std::size_t Count);
  void FinishWrite();
  // Follows a chain of the input FAT to its end, failing on a cycle or a step outside it.
  std::vector<std::int64_t> ChainOf(std::int64_t Start) const;

  TStream* FStream;
  TOle2Header Header;
  TOle2FAT FAT;
  TOle2MiniFAT MiniFAT;
  std::unique_ptr<TSectorBuffer> SectorBuffer;
  std::unique_ptr<TOle2Directory> ROOT;
  TEncryptionData FEncryption;
  std::unique_ptr<TOle2Directory> DIR;
  std::int64_t StreamPos = 0;
  bool PreparedForWrite = false;
  std::int64_t DIRStartPos = -1;
  bool FNotXls97 = false;
  bool FClosed = false;
  bool FWriteFinished = false;
  // Sectors the input can hold plus the header's 109 DIFAT entries: no valid walk over
  // sector links takes more steps than this.
  std::int64_t FMaxSectors = 0;
};

}  // namespace xls
