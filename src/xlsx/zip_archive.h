// The ZIP container of an Office Open XML package, read from memory. Parts are found by
// name without regard to case (and with "\" taken as "/", as some writers store them)
// and are only ever read through a bounded inflate: a part may not expand past an
// absolute size, nor past a multiple of its compressed size once it is larger than a
// floor. Every part is checked against the size and checksum the directory gives it, so
// a directory that lies about a part makes reading that part fail. (The stricter
// directory check at open time is not used: it refuses the data descriptors that
// common writers use.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct zip;

namespace xlsx {

struct TZipLimits {
  std::uint64_t MaxPartSize = std::uint64_t{1} << 30;    // bytes a part may expand to
  std::uint64_t RatioFloor = std::uint64_t{16} << 20;    // below this the ratio is not checked
  std::uint64_t MaxRatio = 250;                          // expanded / compressed size
  std::size_t MaxEntries = 100000;
};

// Chunks of an expanding part, in order.
using TChunkSink = std::function<void(const char* data, std::size_t size)>;

class TZipArchive {
 public:
  // Keeps Bytes for its lifetime. Fails with "File is not a valid .xlsx workbook: %s"
  // when the bytes are no ZIP archive or the archive is inconsistent.
  explicit TZipArchive(std::vector<std::uint8_t> Bytes, TZipLimits Limits = {});
  ~TZipArchive();
  TZipArchive(const TZipArchive&) = delete;
  TZipArchive& operator=(const TZipArchive&) = delete;

  bool HasPart(std::string_view Name) const;
  // Streams the part's expanded bytes into Sink. A missing part fails with
  // "The part \"%s\" is missing from the workbook"; a part past the limits with
  // "The part \"%s\" expands beyond the allowed size"; a damaged one with
  // "The part \"%s\" is damaged: %s".
  void ReadPart(std::string_view Name, const TChunkSink& Sink) const;
  std::string ReadPartText(std::string_view Name) const;
  // Entry names as stored, in directory order.
  std::vector<std::string> PartNames() const;

 private:
  std::int64_t Find(std::string_view Name) const;

  std::vector<std::uint8_t> bytes_;
  TZipLimits limits_;
  zip* archive_ = nullptr;
  std::unordered_map<std::string, std::uint64_t> index_;  // normalised name -> entry
};

// Whether the bytes start like a ZIP archive ("PK\3\4", or "PK\5\6" for an empty one).
bool LooksLikeZip(const std::uint8_t* data, std::size_t size);

// Part names compare without regard to ASCII case, "\" and a leading "/".
std::string NormalisePartName(std::string_view Name);

}  // namespace xlsx
