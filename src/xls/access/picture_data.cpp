/*
 * Turns picture bytes stored in a drawing into files a picture class can load. A metafile record
 * gets an optional placeable WMF header in front, and its body is inflated with zlib when the
 * compression byte is 0. A bitmap without a file header gets a 14-byte BMP file header, with the
 * pixel offset worked out from the bitmap header. The little-endian readers and writers at the top
 * serve both builders, and malformed input ends in Fail with the matching invalid-picture message.
 */
#include "xls/access/picture_data.h"

#include <zlib.h>

#include <algorithm>

#include "base/byte_cursor.h"
#include "base/excel_exception.h"

namespace xls {
namespace {

// Read little-endian values at a byte offset through GetU32 and GetU16, which are given the span's
// size along with its data.
std::uint32_t U32(std::span<const std::uint8_t> d, std::size_t at) { return GetU32(d.data(), d.size(), at); }
std::uint16_t U16(std::span<const std::uint8_t> d, std::size_t at) { return GetU16(d.data(), d.size(), at); }

// Low byte first, so Put32 of 0x11223344 appends 44 33 22 11.
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, static_cast<std::uint16_t>(v));
  Put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Inflates exactly the zlib stream in In into at most Limit bytes.
std::vector<std::uint8_t> Inflate(std::span<const std::uint8_t> In, std::size_t Limit) {
  // The output buffer is sized to Limit up front and inflate gets exactly that room, so a stream
  // that needs more stops short of Z_STREAM_END and is refused below.
  std::vector<std::uint8_t> out(Limit);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) Fail(kErrWmfInvalid);
  z.next_in = const_cast<Bytef*>(In.data());
  z.avail_in = static_cast<uInt>(In.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  // Taken before inflateEnd, as the part of the buffer inflate did not leave unused.
  const std::size_t produced = out.size() - z.avail_out;
  inflateEnd(&z);
  // Anything but a complete stream within the limit (more data than declared, a cut
  // or damaged stream) is refused.
  if (rc != Z_STREAM_END) Fail(kErrWmfInvalid);
  out.resize(produced);
  return out;
}

}  // namespace

std::vector<std::uint8_t> MetafileFromRecord(std::span<const std::uint8_t> Data, bool Wmf) {
  // Fixed record header in front of the metafile body; a shorter record cannot be read at all.
  constexpr std::size_t kHeader = 34;
  if (Data.size() < kHeader) Fail(kErrWmfInvalid);
  const std::uint32_t declared = U32(Data, 0);
  const std::span<const std::uint8_t> body = Data.subspan(kHeader);
  std::vector<std::uint8_t> out;
  if (Wmf) {
    // Placeable header: key, handle, bounds, 96 units per inch, reserved, checksum.
    std::vector<std::uint16_t> words = {0xCDD7, 0x9AC6, 0};
    for (std::size_t i = 0; i < 4; ++i) words.push_back(static_cast<std::uint16_t>(U32(Data, 4 + 4 * i)));
    words.push_back(96);
    words.push_back(0);
    words.push_back(0);
    std::uint16_t sum = 0;
    // The checksum is the XOR of the ten words and is written after them, so the placeable header
    // is 22 bytes.
    for (std::uint16_t w : words) sum ^= w;
    for (std::uint16_t w : words) Put16(out, w);
    Put16(out, sum);
  }
  // A compression byte other than 0 copies the whole body unchanged, with no look at the
  // compressed size.
  if (Data[32] == 0) {
    const std::uint32_t compressed = U32(Data, 28);
    // The declared size is the inflate limit, so it must be nonzero and at most kMaxMetafileSize.
    // Only the first compressed bytes of the body are inflated, and any bytes after them are
    // ignored.
    if (compressed > body.size() || declared == 0 || declared > kMaxMetafileSize) Fail(kErrWmfInvalid);
    const std::vector<std::uint8_t> meta = Inflate(body.first(compressed), declared);
    out.insert(out.end(), meta.begin(), meta.end());
  } else {
    out.insert(out.end(), body.begin(), body.end());
  }
  return out;
}

std::vector<std::uint8_t> BitmapFileFromDib(std::span<const std::uint8_t> Data) {
  // Data already starting with "BM" come back as a copy, with nothing else checked.
  if (Data.size() >= 2 && Data[0] == 'B' && Data[1] == 'M') return {Data.begin(), Data.end()};
  if (Data.size() < 16) Fail(kErrBmpInvalid);
  const std::uint32_t headerSize = U32(Data, 0);
  std::uint64_t colours = 0;
  std::uint64_t masks = 0;
  // Headers of 40 bytes or more keep the bit count at 14 and the colours-used count at 32. A used
  // count of 0 means 2^bits entries for 8 bits or fewer and no palette above that; for example, 8
  // bits with used 0 gives 256 entries.
  if (headerSize >= 40 && Data.size() >= 40) {
    const std::uint16_t bits = U16(Data, 14);
    const std::uint32_t used = U32(Data, 32);
    colours = used ? used : bits <= 8 ? (1u << bits) : 0;
    // Only the 40-byte header with compression 3 is followed by three 4-byte masks that sit before
    // the palette.
    if (headerSize == 40 && U32(Data, 16) == 3) masks = 12;  // BI_BITFIELDS
  } else if (headerSize == 12) {
    // The 12-byte core header keeps the bit count at 10 and has 3-byte palette entries.
    const std::uint16_t bits = U16(Data, 10);
    colours = bits <= 8 ? (1u << bits) : 0;
  }
  // The pixel offset is 14 + header + masks + palette, capped at the end of the file. Example: a
  // 40-byte header at 8 bits gives 14 + 40 + 256 * 4 = 1078.
  const std::uint64_t offset =
      std::min<std::uint64_t>(14 + std::uint64_t(headerSize) + masks + colours * (headerSize == 12 ? 3 : 4),
                              14 + Data.size());
  std::vector<std::uint8_t> out;
  out.reserve(Data.size() + 14);
  out.push_back('B');
  out.push_back('M');
  // The file size field is the DIB plus the 14-byte file header, held to 32 bits.
  Put32(out, static_cast<std::uint32_t>(std::min<std::uint64_t>(Data.size() + 14, 0xFFFFFFFFu)));
  // The two reserved 16-bit fields, both zero.
  Put32(out, 0);
  Put32(out, static_cast<std::uint32_t>(offset));
  out.insert(out.end(), Data.begin(), Data.end());
  return out;
}

}  // namespace xls
