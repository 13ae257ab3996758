#include "xls/records/flat_string.h"

namespace xls {

void CheckLenLength(int aStrLenLength) {
  if (aStrLenLength != 1 && aStrLenLength != 2) Fail("StrLenLength should be 1 or 2");
}

TRichString ReadFlatString(TByteCursor& Cursor, int aStrLenLength) {
  CheckLenLength(aStrLenLength);
  const std::uint16_t len = aStrLenLength == 1 ? Cursor.U8() : Cursor.U16();
  const std::uint8_t option = Cursor.U8();
  const std::uint16_t runs = option & kStrRich ? Cursor.U16() : 0;
  const std::uint32_t farEast = option & kStrFarEast ? Cursor.U32() : 0;
  TRichString out;
  if (option & kStrWide) {
    const std::uint8_t* p = Cursor.Bytes(std::size_t{len} * 2);
    out.Value.resize(len);
    for (std::size_t i = 0; i < len; ++i) out.Value[i] = static_cast<char16_t>(p[2 * i] | p[2 * i + 1] << 8);
  } else {
    const std::uint8_t* p = Cursor.Bytes(len);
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
