// Helpers for tests that build containers and damage them at known places.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/byte_stream.h"
#include "base/excel_exception.h"
#include "support/compound_builder.h"
#include "xls/storage/ole2_file.h"

namespace storage_test {

using Bytes = std::vector<std::uint8_t>;
using Streams = std::vector<std::pair<std::string, Bytes>>;

inline constexpr const char* kDamaged = "Error reading Excel records. File invalid";
inline constexpr const char* kInvalidFile = "The file \"\" is invalid";

// Distinct content per stream, so that a byte read from the wrong place shows.
inline Bytes Pattern(std::size_t size, std::uint8_t seed) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = std::uint8_t(i * 31 + (i >> 8) * 7 + seed);
  return b;
}

inline std::uint32_t U32(const Bytes& f, std::size_t at) {
  return std::uint32_t(f.at(at)) | std::uint32_t(f.at(at + 1)) << 8 | std::uint32_t(f.at(at + 2)) << 16 |
         std::uint32_t(f.at(at + 3)) << 24;
}

inline void SetU32(Bytes& f, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) f.at(at + i) = std::uint8_t(v >> (8 * i));
}

// Positions inside a container with 512-byte sectors starting at offset 0.
inline std::size_t SectorPos(std::uint32_t sect) { return 512 + std::size_t{sect} * 512; }
inline std::size_t FatEntryPos(const Bytes& f, std::uint32_t sect) {
  return SectorPos(U32(f, 76 + 4 * (sect / 128))) + 4 * (sect % 128);
}
inline std::uint32_t FatEntry(const Bytes& f, std::uint32_t sect) { return U32(f, FatEntryPos(f, sect)); }
// Directory entry number index, following the directory chain.
inline std::size_t DirEntryPos(const Bytes& f, std::size_t index) {
  std::uint32_t sect = U32(f, 48);
  for (std::size_t i = 0; i < index / 4; ++i) sect = FatEntry(f, sect);
  return SectorPos(sect) + 128 * (index % 4);
}

// Reads the whole selected stream in chunks of the given size.
inline Bytes ReadAll(xls::TOle2File& ole, std::size_t chunk = 1000) {
  Bytes out(static_cast<std::size_t>(ole.Length()));
  std::size_t done = 0;
  while (done < out.size()) {
    const std::size_t n = std::min(chunk, out.size() - done);
    ole.ReadMem(out.data() + done, n);
    done += n;
  }
  return out;
}

// Reads the selected stream to its end without keeping it (for damaged size fields).
inline void Drain(xls::TOle2File& ole, std::size_t chunk) {
  Bytes buf(chunk);
  while (!ole.Eof()) ole.ReadMem(buf.data(), static_cast<std::size_t>(std::min<std::int64_t>(chunk, ole.Length() - ole.Position())));
}

inline Bytes ReadStream(const Bytes& file, const std::string& name) {
  xls::TMemoryStream in(file);
  xls::TOle2File ole(in);
  ole.SelectStream(name);
  return ReadAll(ole);
}

// The message of the EExcelException that f throws, or "" when it does not throw.
template <typename F>
std::string FailureOf(F&& f) {
  try {
    f();
  } catch (const xls::EExcelException& e) {
    return e.what();
  }
  return "";
}

}  // namespace storage_test
