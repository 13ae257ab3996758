/*
 * Checks RebaseSharedTokens, which walks a formula token array in place and turns reference tokens
 * relative to a cell into plain references at a given row and column, stepping over every other
 * token by its size. Each WalkCase gives the tokens, the cell and the exact bytes the walk must
 * leave behind. FailureOf runs the walk on a copy and returns the EExcelException text. The cases
 * show that bit 0x8000 of a column word marks the row as relative and bit 0x4000 the column, and
 * that unknown or cut-short tokens stop the walk with an exception.
 */
#include "xls/sheet/token_walk.h"

#include <gtest/gtest.h>

#include "base/excel_exception.h"
#include "sheet_test_util.h"

namespace xls {
namespace {

using testing_util::Body;
using testing_util::Bytes;

// PrintTo makes gtest show the description instead of raw bytes when a case fails.
struct WalkCase {
  const char* what;
  Bytes tokens;
  int row, col;
  Bytes expected;
  friend void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.what; }
};

class SharedTokens : public ::testing::TestWithParam<WalkCase> {};

TEST_P(SharedTokens, AreRebasedOntoTheCell) {
  const auto& c = GetParam();
  Bytes t = c.tokens;
  // The walk rewrites the buffer it is given, so each case works on a copy and compares the whole
  // result, token ids included.
  RebaseSharedTokens(t.data(), t.size(), c.row, c.col);
  EXPECT_EQ(t, c.expected) << c.what;
}

// Each rebased reference has its token id lowered by 8 (0x2C to 0x24, 0x4C to 0x44, 0x6D to 0x65),
// while the 3-D ids stay. In the first case, row 0 + 4 gives 4 and the column word 0xC000 + 2
// gives 0xC002. In the 3-D area, whose column words carry only 0x4000, rows 0 and 1 stay while the
// columns become 0x4009 and 0x400A.
INSTANTIATE_TEST_SUITE_P(
    Tokens, SharedTokens,
    ::testing::Values(
        WalkCase{"relative RefN becomes Ref at the cell",
                 Body().u8(0x2C).u16(0).u16(0xC000), 4, 2,
                 Body().u8(0x24).u16(4).u16(0xC002)},
        WalkCase{"negative offsets wrap: row -1, column -1",
                 Body().u8(0x4C).u16(0xFFFF).u16(0xC0FF), 5, 3,
                 // row 4; column word 0xC0FF + 3 = 0xC102, column read as its low byte 2
                 Body().u8(0x44).u16(4).u16(0xC102)},
        WalkCase{"only the flagged half moves: row relative, column absolute",
                 Body().u8(0x2C).u16(1).u16(0x8007), 10, 20,
                 Body().u8(0x24).u16(11).u16(0x8007)},
        WalkCase{"absolute Ref stays",
                 Body().u8(0x24).u16(9).u16(0x0009), 10, 20,
                 Body().u8(0x24).u16(9).u16(0x0009)},
        WalkCase{"AreaN in the array class becomes Area, each corner by its own flags",
                 Body().u8(0x6D).u16(0).u16(2).u16(0xC000).u16(0x0001), 3, 4,
                 Body().u8(0x65).u16(3).u16(2).u16(0xC004).u16(0x0001)},
        WalkCase{"3-D reference keeps its sheet index",
                 Body().u8(0x3A).u16(7).u16(1).u16(0x8000), 2, 0,
                 Body().u8(0x3A).u16(7).u16(3).u16(0x8000)},
        WalkCase{"3-D area",
                 Body().u8(0x3B).u16(1).u16(0).u16(1).u16(0x4000).u16(0x4001), 9, 9,
                 Body().u8(0x3B).u16(1).u16(0).u16(1).u16(0x4009).u16(0x400A)},
        WalkCase{"other tokens are stepped over by their size",
                 Body()
                     .u8(0x17).u8(2).u8(1).u16('a').u16('b')       // ptgStr, 16-bit characters
                     .u8(0x19).u8(0x04).u16(1).u16(4).u16(8)      // ptgAttr choose, 2-entry jump table
                     .u8(0x1F).f64(2.5)                            // ptgNum
                     .u8(0x1E).u16(0x2C2C)                         // ptgInt whose value looks like RefN
                     .u8(0x42).u8(2).u16(4)                        // ptgFuncVar
                     .u8(0x23).u32(1)                              // ptgName
                     .u8(0x39).u16(0).u32(1)                       // ptgNameX
                     .u8(0x20).zeros(7)                            // ptgArray
                     .u8(0x1C).u8(0x07).u8(0x1D).u8(1)             // ptgErr, ptgBool
                     .u8(0x03).u8(0x15).u8(0x16)                   // operator, parentheses, missing
                     .u8(0x2C).u16(0).u16(0xC000),
                 1, 1,
                 Body()
                     .u8(0x17).u8(2).u8(1).u16('a').u16('b')
                     .u8(0x19).u8(0x04).u16(1).u16(4).u16(8)
                     .u8(0x1F).f64(2.5)
                     .u8(0x1E).u16(0x2C2C)
                     .u8(0x42).u8(2).u16(4)
                     .u8(0x23).u32(1)
                     .u8(0x39).u16(0).u32(1)
                     .u8(0x20).zeros(7)
                     .u8(0x1C).u8(0x07).u8(0x1D).u8(1)
                     .u8(0x03).u8(0x15).u8(0x16)
                     .u8(0x24).u16(1).u16(0xC001)},
        WalkCase{"memory tokens are stepped over, the references they hold are rebased",
                 Body()
                     .u8(0x26).zeros(4).u16(5)                     // ptgMemArea
                     .u8(0x2C).u16(0).u16(0xC000)
                     .u8(0x47).zeros(6).u8(0x68).zeros(6)          // ptgMemErr, ptgMemNoMem
                     .u8(0x2E).u16(0).u8(0x4F).u16(0)              // ptgMemAreaN, ptgMemNoMemN
                     .u8(0x2C).u16(0).u16(0xC000),
                 2, 3,
                 Body()
                     .u8(0x26).zeros(4).u16(5)
                     .u8(0x24).u16(2).u16(0xC003)
                     .u8(0x47).zeros(6).u8(0x68).zeros(6)
                     .u8(0x2E).u16(0).u8(0x4F).u16(0)
                     .u8(0x24).u16(2).u16(0xC003)}));

// Runs the walk on a copy and returns the exception text, or "no failure" when the walk returns
// normally.
std::string FailureOf(Bytes t, int row, int col) {
  try {
    RebaseSharedTokens(t.data(), t.size(), row, col);
  } catch (const EExcelException& e) {
    return e.what();
  }
  return "no failure";
}

TEST(SharedTokens, UnknownOrCutTokensFail) {
  // Row and column in the message count from 1.
  EXPECT_EQ(FailureOf(Body().u8(0x18).zeros(6), 4, 2),
            "Formula at Row 5, column 3 is not supported. Token Id: 0x18");
  // The unknown id comes after a valid ptgInt, so the walk reaches it only by stepping over the
  // integer's two bytes.
  EXPECT_EQ(FailureOf(Body().u8(0x1E).u16(1).u8(0x58).zeros(2), 0, 0),
            "Formula at Row 1, column 1 is not supported. Token Id: 0x58");
  EXPECT_EQ(FailureOf(Body().u8(0x00), 0, 0), "Formula at Row 1, column 1 is not supported. Token Id: 0x 0");
  // A token whose size runs past the array.
  EXPECT_EQ(FailureOf(Body().u8(0x2C).u16(0), 0, 0), "Error reading record");
  // The string claims 200 characters, but only three bytes follow.
  EXPECT_EQ(FailureOf(Body().u8(0x17).u8(200).u8(0).text8("abc"), 0, 0), "Error reading record");
  // The choose token announces 0xFFFF jump-table entries, far more than the bytes that follow.
  EXPECT_EQ(FailureOf(Body().u8(0x19).u8(0x04).u16(0xFFFF), 0, 0), "Error reading record");
}

}  // namespace
}  // namespace xls
