/*
 * Loads image bytes into a TPicture after checking them, and guesses an image format from the
 * leading bytes of data. For JPEG, PNG, GIF and bitmap, LoadFromBytes first checks that the
 * leading bytes fit the stated kind. It then asks stb_image for the dimensions alone, so an
 * oversized image is refused before any pixel memory is taken, and only then decodes fully. The
 * decoded pixels are dropped at once; only the original bytes, the kind and the size are kept.
 * Other kinds are stored unchecked with a size of 0 by 0.
 */
#include "vcard/picture.h"

#include <algorithm>
#include <climits>

#include "base/byte_cursor.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
// Limits each side of an image inside stb_image itself; kMaxPixels below limits the area on top of
// that.
#define STBI_MAX_DIMENSIONS (1 << 15)
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace vcard {
namespace {

// Names used only in EInvalidGraphic messages; kinds without a decoder fall back to "image".
const char* KindName(TGraphicKind kind) {
  switch (kind) {
    case TGraphicKind::Bitmap: return "bitmap";
    case TGraphicKind::JPEG: return "JPEG";
    case TGraphicKind::PNG: return "PNG";
    case TGraphicKind::GIF: return "GIF";
    default: return "image";
  }
}

// A few header bytes can declare an image of billions of pixels; the decoder would
// allocate for all of them. 40 million pixels covers photos from today's cameras.
constexpr long long kMaxPixels = 40'000'000;

// These four kinds are exactly the formats enabled by the STBI_ONLY defines above.
bool Decodable(TGraphicKind kind) {
  return kind == TGraphicKind::Bitmap || kind == TGraphicKind::JPEG || kind == TGraphicKind::PNG ||
         kind == TGraphicKind::GIF;
}

// stb_image guesses the format itself; insisting on the stated kind keeps a PNG that
// was labelled JPEG from loading as something it claims not to be.
bool StbSaysKind(const std::vector<std::uint8_t>& b, TGraphicKind kind) {
  std::span<const std::uint8_t> d(b);
  switch (kind) {
    case TGraphicKind::Bitmap: return d.size() >= 2 && d[0] == 'B' && d[1] == 'M';
    case TGraphicKind::JPEG: return d.size() >= 2 && d[0] == 0xFF && d[1] == 0xD8;
    case TGraphicKind::PNG: return d.size() >= 8 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G';
    case TGraphicKind::GIF: return d.size() >= 3 && d[0] == 'G' && d[1] == 'I' && d[2] == 'F';
    default: return false;
  }
}

}  // namespace

// The tests run in order and the first match wins; the icon test is last because a value of 1 at
// offset 2 is a loose test that other data could pass.
TGraphicKind DetectImageFormat(std::span<const std::uint8_t> d) {
  // The 44-byte floor lets the enhanced metafile test read offsets 40 to 43 without further bounds
  // checks.
  if (d.size() < 44) return TGraphicKind::None;
  if (d[0] == 'I' && d[1] == 'I' && xls::GetU16(d.data(), d.size(), 2) == 42) return TGraphicKind::TIFF;
  if (d[0] == 'B' && d[1] == 'M') return TGraphicKind::Bitmap;
  if (d[0] == 'M' && d[1] == 'M' && d[2] == 0x00 && d[3] == 0x2A) return TGraphicKind::TIFF;
  if (d[0] == 0xFF && d[1] == 0xD8) return TGraphicKind::JPEG;
  static constexpr std::uint8_t kPng[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (std::equal(kPng, kPng + 8, d.begin())) return TGraphicKind::PNG;
  if (xls::GetU32(d.data(), d.size(), 0) == 0x9AC6CDD7u) return TGraphicKind::Metafile;
  if (xls::GetU32(d.data(), d.size(), 0) == 1 && d[40] == ' ' && d[41] == 'E' && d[42] == 'M' && d[43] == 'F')
    return TGraphicKind::EnhMetafile;
  if (d[0] == 'G' && d[1] == 'I' && d[2] == 'F') return TGraphicKind::GIF;
  if (xls::GetU16(d.data(), d.size(), 2) == 1) return TGraphicKind::Icon;
  return TGraphicKind::None;
}

void TPicture::LoadFromBytes(TGraphicKind kind, std::vector<std::uint8_t> bytes) {
  if (kind == TGraphicKind::None || bytes.empty()) {
    Clear();
    return;
  }
  int w = 0, h = 0;
  if (Decodable(kind)) {
    int channels = 0;
    stbi_uc* pixels = nullptr;
    // stb_image takes an int length. A kind mismatch or oversized buffer skips decoding, leaving
    // pixels null, which leads to the "Invalid" error.
    if (StbSaysKind(bytes, kind) && bytes.size() <= static_cast<std::size_t>(INT_MAX)) {
      const int len = static_cast<int>(bytes.size());
      // The product is taken in long long so that two sides of 32768 cannot overflow int. If the
      // header cannot be read, the full load below fails instead.
      if (stbi_info_from_memory(bytes.data(), len, &w, &h, &channels) &&
          static_cast<long long>(w) * h > kMaxPixels)
        throw EInvalidGraphic(std::string(KindName(kind)) + " image too large (" + std::to_string(w) + " x " +
                              std::to_string(h) + " pixels)");
      pixels = stbi_load_from_memory(bytes.data(), len, &w, &h, &channels, 0);
    }
    if (pixels == nullptr)
      throw EInvalidGraphic(std::string("Invalid ") + KindName(kind) + " image data");
    // The pixels serve only to prove the data decodes.
    stbi_image_free(pixels);
  }
  // State changes only here, after every throw, so a failure leaves the previous picture intact.
  // Non-decodable kinds keep w and h at 0.
  kind_ = kind;
  bytes_ = std::move(bytes);
  width_ = w;
  height_ = h;
}

void TPicture::Clear() {
  kind_ = TGraphicKind::None;
  bytes_.clear();
  width_ = height_ = 0;
}

}  // namespace vcard
