/*
 * Lays out an OLE2 compound file in memory. Streams of 4096 bytes or more are appended to a body
 * of regular sectors, and smaller ones are packed into a mini stream. The mini stream, the mini
 * FAT and the directory are then appended to the same body as chains. The fat vector grows in step
 * with the body through addChain, so a sector's index in fat is also its sector id. The DIFAT and
 * FAT sectors are sized last because they must describe themselves. The header, body, DIFAT and
 * FAT are concatenated in that order.
 */
#include "support/compound_builder.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "base/excel_exception.h"
#include "base/text.h"
#include "xls/storage/ole2_file.h"

namespace xls {

namespace {

// Value for an absent left, right or child link in a directory entry. Unused directory slots also
// get it in all three link fields.
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
// Streams at or above this size go to regular sectors. The same value is written into the header,
// so a reader applies the same split.
constexpr std::size_t kMiniCutoff = 4096;
constexpr std::size_t kMiniSectorSize = 64;
constexpr std::size_t kEntrySize = 128;

// Writes little-endian. at() throws std::out_of_range rather than writing past the buffer.
void Put16(std::vector<std::uint8_t>& d, std::size_t pos, std::uint16_t v) {
  d.at(pos) = std::uint8_t(v);
  d.at(pos + 1) = std::uint8_t(v >> 8);
}

void Put32(std::vector<std::uint8_t>& d, std::size_t pos, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) d.at(pos + i) = std::uint8_t(v >> (8 * i));
}

// Rounds up. An a of zero gives zero, which is how empty inputs end up with no sectors.
std::size_t CeilDiv(std::size_t a, std::size_t b) { return (a + b - 1) / b; }

// Sibling order of a storage's children: shorter names first, then by upper-cased name.
bool NameLess(const std::u16string& a, const std::u16string& b) {
  // Comparing lengths first makes "B" sort before "aa". Names of equal length compare by code unit
  // after folding ASCII a-z only.
  if (a.size() != b.size()) return a.size() < b.size();
  auto up = [](char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (up(a[i]) != up(b[i])) return up(a[i]) < up(b[i]);
  return false;
}

// A directory entry under construction. Its index in entries is its directory id, and the root is
// at index 0.
struct Entry {
  std::u16string name;
  std::uint8_t type = STGTY_INVALID;
  std::uint32_t left = kNoStream, right = kNoStream, child = kNoStream;
  std::uint32_t start = kEndOfChain;
  std::uint32_t size = 0;
};

}  // namespace

std::vector<std::uint8_t> BuildCompoundFile(
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& streams,
    const TCompoundBuildOptions& options) {
  // Accepts sector sizes from 128 bytes (shift 7) to 65536 bytes (shift 16).
  if (options.SectorShift < 7 || options.SectorShift > 16) Fail("Invalid sector shift %d", {options.SectorShift});
  const std::size_t sectorSize = std::size_t{1} << options.SectorShift;
  const std::size_t perSector = sectorSize / 4;

  std::vector<std::uint32_t> fat;
  std::vector<std::uint8_t> body;  // the sectors, in id order
  // Appends bytes as a chain of whole sectors; returns the first sector id.
  auto addChain = [&](const std::uint8_t* data, std::size_t size) -> std::uint32_t {
    if (size == 0) return kEndOfChain;
    const auto first = static_cast<std::uint32_t>(fat.size());
    const std::size_t n = CeilDiv(size, sectorSize);
    // For example, 1000 bytes with 512-byte sectors gives n = 2. If fat already holds 3 entries,
    // sector 3 points to 4 and sector 4 ends the chain.
    for (std::size_t i = 0; i < n; ++i) fat.push_back(i + 1 < n ? first + static_cast<std::uint32_t>(i) + 1 : kEndOfChain);
    const std::size_t at = body.size();
    body.resize(at + n * sectorSize, 0);
    std::memcpy(body.data() + at, data, size);
    return first;
  };

  std::vector<Entry> entries(1);
  entries[0].name = u"Root Entry";
  entries[0].type = STGTY_ROOT;
  std::vector<std::uint8_t> mini;
  std::vector<std::uint32_t> miniFat;
  for (const auto& [name, bytes] : streams) {
    Entry e;
    e.name = Utf8ToUtf16(name);
    // The 31-unit limit fits the name and its terminating NUL in the 64-byte field before offset
    // 64: 31 units take 62 bytes, and the NUL takes 2 more.
    if (e.name.size() > 31) Fail("Stream name too long: \"%s\"", {name});
    e.type = STGTY_STREAM;
    e.size = static_cast<std::uint32_t>(bytes.size());
    if (bytes.size() >= kMiniCutoff) {
      e.start = addChain(bytes.data(), bytes.size());
    } else if (!bytes.empty()) {
      // Mini sector ids index miniFat the same way sector ids index fat. A 100-byte stream takes
      // two 64-byte mini sectors.
      e.start = static_cast<std::uint32_t>(miniFat.size());
      const std::size_t n = CeilDiv(bytes.size(), kMiniSectorSize);
      for (std::size_t i = 0; i < n; ++i)
        miniFat.push_back(i + 1 < n ? e.start + static_cast<std::uint32_t>(i) + 1 : kEndOfChain);
      const std::size_t at = mini.size();
      mini.resize(at + n * kMiniSectorSize, 0);
      std::memcpy(mini.data() + at, bytes.data(), bytes.size());
    }
    entries.push_back(e);
  }
  // The mini stream is stored as the root entry's own chain. With no small streams, mini is empty,
  // so the root gets kEndOfChain and size 0.
  entries[0].start = addChain(mini.data(), mini.size());
  entries[0].size = static_cast<std::uint32_t>(mini.size());

  // Padded to whole sectors with all-ones bytes, so slots past the last mini FAT entry read as
  // 0xFFFFFFFF.
  std::vector<std::uint8_t> miniFatBytes(CeilDiv(miniFat.size() * 4, sectorSize) * sectorSize, 0xFF);
  for (std::size_t i = 0; i < miniFat.size(); ++i) Put32(miniFatBytes, 4 * i, miniFat[i]);
  const std::uint32_t miniFatStart = addChain(miniFatBytes.data(), miniFatBytes.size());
  const auto miniFatSectors = static_cast<std::uint32_t>(miniFatBytes.size() / sectorSize);

  // The root's children form a balanced binary tree in sibling order, all black.
  std::vector<std::uint32_t> order;
  for (std::uint32_t i = 1; i < entries.size(); ++i) order.push_back(i);
  // stable_sort keeps the input order for names that compare equal.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return NameLess(entries[a].name, entries[b].name); });
  // Taking the middle of each range puts names that sort before the parent in its left subtree and
  // names after it in its right. Subtree depths differ by at most one, so an all-black tree is
  // acceptable. With three children, the middle one becomes the root's child and the other two
  // become its left and right.
  std::function<std::uint32_t(std::size_t, std::size_t)> tree = [&](std::size_t lo, std::size_t hi) -> std::uint32_t {
    if (lo >= hi) return kNoStream;
    const std::size_t mid = lo + (hi - lo) / 2;
    Entry& e = entries[order[mid]];
    e.left = tree(lo, mid);
    e.right = tree(mid + 1, hi);
    return order[mid];
  };
  entries[0].child = tree(0, order.size());

  // A 512-byte sector holds four entries. Slots beyond the last entry keep a zero name and set all
  // three links to kNoStream.
  const std::size_t perDirSector = sectorSize / kEntrySize;
  std::vector<std::uint8_t> dir(CeilDiv(entries.size(), perDirSector) * sectorSize, 0);
  for (std::size_t i = 0; i < dir.size() / kEntrySize; ++i) {
    const std::size_t at = i * kEntrySize;
    Put32(dir, at + 68, kNoStream);
    Put32(dir, at + 72, kNoStream);
    Put32(dir, at + 76, kNoStream);
    if (i >= entries.size()) continue;
    const Entry& e = entries[i];
    for (std::size_t k = 0; k < e.name.size(); ++k) Put16(dir, at + 2 * k, e.name[k]);
    // The name length is in bytes and includes the terminating NUL. "Workbook" has 8 units, so 18
    // is written.
    Put16(dir, at + 64, static_cast<std::uint16_t>(2 * (e.name.size() + 1)));
    dir[at + 66] = e.type;
    dir[at + 67] = DECOLOR_BLACK;
    Put32(dir, at + 68, e.left);
    Put32(dir, at + 72, e.right);
    Put32(dir, at + 76, e.child);
    Put32(dir, at + 116, e.start);
    Put32(dir, at + 120, e.size);
  }
  const std::uint32_t dirStart = addChain(dir.data(), dir.size());
  const auto dirSectors = static_cast<std::uint32_t>(dir.size() / sectorSize);

  // FAT and DIFAT sectors go last; their count depends on itself.
  const std::size_t used = fat.size();
  // F must count every sector in the file, including the DIFAT and FAT sectors themselves, and D
  // depends on F, so both are iterated until they stop changing. Example with 512-byte sectors
  // (128 ids each) and 300 used sectors: f starts at CeilDiv(301, 128) = 3. Then 303 ids still
  // need 3 sectors, and d is 0, so F = 3 and D = 0.
  std::size_t F = 0, D = 0;
  for (;;) {
    std::size_t f = CeilDiv(used + D + 1, perSector);
    while (CeilDiv(used + D + f, perSector) != f) f = CeilDiv(used + D + f, perSector);
    // The header holds the first 109 FAT sector ids. Each DIFAT sector holds perSector - 1 more,
    // because its last slot links to the next DIFAT sector.
    const std::size_t d = f > 109 ? CeilDiv(f - 109, perSector - 1) : 0;
    F = f;
    if (d == D) break;
    D = d;
  }
  const auto difStart = static_cast<std::uint32_t>(used);
  const auto fatStart = static_cast<std::uint32_t>(used + D);
  // DIFAT sectors follow the body directly, then the FAT sectors, and the FAT marks each with its
  // own kind.
  for (std::size_t i = 0; i < D; ++i) fat.push_back(kDifSector);
  for (std::size_t i = 0; i < F; ++i) fat.push_back(kFatSector);

  std::vector<std::uint8_t> difat(D * sectorSize, 0xFF);
  for (std::size_t j = 0; j < D; ++j) {
    for (std::size_t i = 0; i < perSector - 1; ++i) {
      const std::size_t k = 109 + j * (perSector - 1) + i;
      if (k < F) Put32(difat, j * sectorSize + 4 * i, fatStart + static_cast<std::uint32_t>(k));
    }
    // The last DIFAT sector ends its link with kFreeSector, not kEndOfChain.
    Put32(difat, j * sectorSize + sectorSize - 4, j + 1 < D ? difStart + static_cast<std::uint32_t>(j) + 1 : kFreeSector);
  }
  // FAT slots past fat.size() stay all-ones bytes.
  std::vector<std::uint8_t> fatBytes(F * sectorSize, 0xFF);
  for (std::size_t i = 0; i < fat.size(); ++i) Put32(fatBytes, 4 * i, fat[i]);

  // With sectors larger than 512 bytes, the header still fills a whole first sector, so the body
  // starts at offset sectorSize and the header's unused bytes stay zero.
  const std::size_t headerSpan = std::max<std::size_t>(512, sectorSize);
  std::vector<std::uint8_t> out(headerSpan, 0);
  std::copy(TOle2Header::FileSignature.begin(), TOle2Header::FileSignature.end(), out.begin());
  Put16(out, 24, 0x003E);                              // minor version
  Put16(out, 26, options.SectorShift == 12 ? 4 : 3);   // major version
  Put16(out, 28, 0xFFFE);                              // byte order mark
  Put16(out, 30, static_cast<std::uint16_t>(options.SectorShift));
  Put16(out, 32, 6);                                   // 64-byte mini sectors
  // The directory sector count is written as 0 for 512-byte sectors and as the real count
  // otherwise.
  Put32(out, 40, options.SectorShift == 9 ? 0 : dirSectors);
  Put32(out, 44, static_cast<std::uint32_t>(F));
  Put32(out, 48, dirStart);
  Put32(out, 56, static_cast<std::uint32_t>(kMiniCutoff));
  Put32(out, 60, miniFatStart);
  Put32(out, 64, miniFatSectors);
  Put32(out, 68, D > 0 ? difStart : kEndOfChain);
  Put32(out, 72, static_cast<std::uint32_t>(D));
  // Header slots from F up to 109 are filled with kFreeSector.
  for (std::size_t k = 0; k < 109; ++k)
    Put32(out, 76 + 4 * k, k < F ? fatStart + static_cast<std::uint32_t>(k) : kFreeSector);
  out.insert(out.end(), body.begin(), body.end());
  out.insert(out.end(), difat.begin(), difat.end());
  out.insert(out.end(), fatBytes.begin(), fatBytes.end());
  return out;
}

}  // namespace xls
