// Picture bytes as a drawing stores them, turned into files a picture class can load.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace xls {

// Largest metafile this program inflates, whatever the picture record declares.
inline constexpr std::size_t kMaxMetafileSize = 64u << 20;

// A metafile picture record: a 4-byte uncompressed size, the bounds as four 32-bit
// integers (left, top, right, bottom), the size in EMU (8 bytes), the compressed size
// (4 bytes), a compression byte at 32 (0 = deflate) and a filter byte at 33; the
// metafile follows from byte 34. Returns the metafile file: for WMF with a placeable
// header in front. Fails with "Wmf file is invalid" when the record is cut short, its
// compressed size is more than the bytes present, or the data do not inflate to at
// most the declared size.
std::vector<std::uint8_t> MetafileFromRecord(std::span<const std::uint8_t> Data, bool Wmf);

// A device-independent bitmap as a drawing stores it (no file header) as a .bmp
// file; data that already carry the "BM" header come back unchanged. Fails with
// "Bmp file is invalid" when the bitmap header is cut short.
std::vector<std::uint8_t> BitmapFileFromDib(std::span<const std::uint8_t> Data);

}  // namespace xls
