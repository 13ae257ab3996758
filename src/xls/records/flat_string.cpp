/*
 * Reads a string whose length field, option byte, optional run count and extended-data size come
 * before its characters, rich-text runs and skipped extended data, all in that order from one
 * cursor.
 */
#include "xls/records/flat_string.h"

namespace xls {

void CheckLenLength(int aStrLenLength) {
  if (aStrLenLength != 1 && aStrLenLength != 2) Fail(kErrStrLenLength);
}

TRichString ReadFlatString(TByteCursor& Cursor, int aStrLenLength) {
  CheckLenLength(aStrLenLength);
  const std::uint16_t len = aStrLenLength == 1 ? Cursor.U8() : Cursor.U16();
  const std::uint8_t option = Cursor.U8();
  const std::uint16_t runs = option & kStrRich ? Cursor.U16() : 0;
  const std::uint32_t farEast = option & kStrFarEast ? Cursor.U32() : 0;
  TRichString out;
  if (option & kStrWide) {
    out.Value = Cursor.Utf16(len);
  } else {
    const std::uint8_t* p = Cursor.Bytes(len);
    // Eight-bit characters widen one to one into UTF-16 code units.
    out.Value.assign(p, p + len);
  }
  for (std::uint16_t i = 0; i < runs; ++i) {
    TRTFRun r;
    r.FirstChar = Cursor.U16();
    r.FontIndex = Cursor.U16();
    out.RTFRuns.push_back(r);
  }
  Cursor.Skip(farEast);
  return out;
}

}  // namespace xls
