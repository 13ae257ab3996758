#include "xls/sheet/token_walk.h"

#include <cstdio>

#include "base/excel_exception.h"
#include "xls/records/record_bytes.h"

namespace xls {

namespace {

[[noreturn]] void Unsupported(int row, int col, std::uint8_t id) {
  // The token id is shown in a two-character field, space padded.
  char hex[8];
  std::snprintf(hex, sizeof hex, "%2x", static_cast<unsigned>(id));
  Fail(kErrFormulaNotSupported, {row + 1, col + 1, hex});
}

// Adds the cell's row to a row field flagged relative in its column word.
void RebaseRow(std::uint8_t* t, std::size_t n, std::size_t rowPos, std::size_t colPos, int row) {
  if (GetU16(t, n, colPos) & 0x8000)
    SetU16(t, n, rowPos, static_cast<std::uint16_t>(GetU16(t, n, rowPos) + row));
}

// Adds the cell's column to a column word flagged relative; the column is its low 8
// bits, so a negative offset stored there wraps back into range.
void RebaseCol(std::uint8_t* t, std::size_t n, std::size_t colPos, int col) {
  const std::uint16_t w = GetU16(t, n, colPos);
  if (w & 0x4000) SetU16(t, n, colPos, static_cast<std::uint16_t>(w + col));
}

}  // namespace

void RebaseSharedTokens(std::uint8_t* t, std::size_t n, int row, int col) {
  std::size_t pos = 0;
  while (pos < n) {
    const std::uint8_t id = t[pos];
    std::size_t size = 0;
    if (id >= 0x20 && id < 0x80) {
      // Operand tokens: the same layout in the reference, value and array classes.
      std::uint8_t base = static_cast<std::uint8_t>(0x20 + ((id - 0x20) & 0x1F));
      if (base == 0x2C || base == 0x2D) {
        // ptgRefN / ptgAreaN become ptgRef / ptgArea of the same class.
        t[pos] = static_cast<std::uint8_t>(id - 8);
        base = static_cast<std::uint8_t>(base - 8);
      }
      const std::size_t p = pos + 1;
      switch (base) {
        case 0x20: size = 8; break;                  // ptgArray
        case 0x21: size = 3; break;                  // ptgFunc
        case 0x22: size = 4; break;                  // ptgFuncVar
        case 0x23: size = 5; break;                  // ptgName
        case 0x29: size = 3; break;                  // ptgMemFunc
        case 0x26: case 0x27: case 0x28: size = 7; break;  // ptgMemArea, ptgMemErr, ptgMemNoMem
        case 0x2E: case 0x2F: size = 3; break;       // ptgMemAreaN, ptgMemNoMemN
        case 0x39: size = 7; break;                  // ptgNameX
        case 0x24: case 0x2A:                        // ptgRef, ptgRefErr
          size = 5;
          RebaseRow(t, n, p, p + 2, row);
          RebaseCol(t, n, p + 2, col);
          break;
        case 0x25: case 0x2B:                        // ptgArea, ptgAreaErr
          size = 9;
          RebaseRow(t, n, p, p + 4, row);
          RebaseRow(t, n, p + 2, p + 6, row);
          RebaseCol(t, n, p + 4, col);
          RebaseCol(t, n, p + 6, col);
          break;
        case 0x3A: case 0x3C:                        // ptgRef3d, ptgRefErr3d
          size = 7;
          RebaseRow(t, n, p + 2, p + 4, row);
          RebaseCol(t, n, p + 4, col);
          break;
        case 0x3B: case 0x3D:                        // ptgArea3d, ptgAreaErr3d
          size = 11;
          RebaseRow(t, n, p + 2, p + 6, row);
          RebaseRow(t, n, p + 4, p + 8, row);
          RebaseCol(t, n, p + 6, col);
          RebaseCol(t, n, p + 8, col);
          break;
        default:
          Unsupported(row, col, id);
      }
    } else if (id >= 0x03 && id <= 0x16) {
      size = 1;                                      // operators, parentheses, missing arg
    } else {
      switch (id) {
        case 0x01: case 0x02: size = 5; break;       // ptgExp, ptgTbl
        case 0x17: {                                 // ptgStr: count, option byte, chars
          const std::size_t chars = GetU8(t, n, pos + 1);
          const bool wide = GetU8(t, n, pos + 2) & 1;
          size = 3 + chars * (wide ? 2 : 1);
          break;
        }
        case 0x19: {                                 // ptgAttr
          size = 4;
          if (GetU8(t, n, pos + 1) & 0x04)           // choose: jump table of count + 1
            size += (std::size_t(GetU16(t, n, pos + 2)) + 1) * 2;
          break;
        }
        case 0x1C: case 0x1D: size = 2; break;       // ptgErr, ptgBool
        case 0x1E: size = 3; break;                  // ptgInt
        case 0x1F: size = 9; break;                  // ptgNum
        default:
          Unsupported(row, col, id);
      }
    }
    if (size > n - pos) Fail(kErrReadingRecord);
    pos += size;
  }
}

}  // namespace xls
