// The picture holder of a contact: the image bytes in their own file format and the
// kind of image they hold. Loading a decodable kind really decodes the bytes, so data
// that is not an image of that kind is refused instead of being carried along.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vcard {

enum class TGraphicKind : std::uint8_t {
  None,
  Bitmap,
  JPEG,
  PNG,
  GIF,
  TIFF,
  Metafile,
  EnhMetafile,
  Icon,
};

// Raised when bytes cannot be loaded as the image kind they were given as.
class EInvalidGraphic : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Recognises an image file format from the start of the data; shorter data than 44
// bytes is never recognised.
TGraphicKind DetectImageFormat(std::span<const std::uint8_t> data);

class TPicture {
 public:
  // Loads bytes as the given kind. JPEG, PNG, GIF and bitmap data are decoded and
  // must be valid; the other kinds are kept as given (no decoder for them here).
  // On failure the picture keeps its previous content.
  void LoadFromBytes(TGraphicKind kind, std::vector<std::uint8_t> bytes);
  void Clear();
  void Assign(const TPicture& other) { *this = other; }

  bool Empty() const { return kind_ == TGraphicKind::None || bytes_.empty(); }
  TGraphicKind Kind() const { return kind_; }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  TGraphicKind kind_ = TGraphicKind::None;
  std::vector<std::uint8_t> bytes_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace vcard
