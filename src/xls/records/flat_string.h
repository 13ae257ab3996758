// The string layout of the workbook stream read from one flat block (formula text
// tokens, a record that holds a single string): character count, option byte,
// optional rich-text runs and extended data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xls/records/record_bytes.h"

namespace xls {

struct TRTFRun {
  std::uint16_t FirstChar = 0;  // first character the run applies to, from 0
  std::uint16_t FontIndex = 0;  // font number as stored in the file
  friend bool operator==(const TRTFRun&, const TRTFRun&) = default;
};
using TRTFRunList = std::vector<TRTFRun>;

struct TRichString {
  std::u16string Value;
  TRTFRunList RTFRuns;
};

inline constexpr std::uint8_t kStrWide = 0x01;
inline constexpr std::uint8_t kStrFarEast = 0x04;
inline constexpr std::uint8_t kStrRich = 0x08;

// Fails with "StrLenLength should be 1 or 2" for any other length-field width.
void CheckLenLength(int aStrLenLength);

// Decodes a string from a flat buffer that never crosses a record boundary. Cursor
// ends after the string.
TRichString ReadFlatString(TByteCursor& Cursor, int aStrLenLength);

}  // namespace xls
