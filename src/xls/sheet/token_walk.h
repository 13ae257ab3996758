// Rebasing of a shared formula's tokens onto one cell of the block that shares it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace xls {

// Walks the token array tokens[0, count) of the formula at (row, col) (0-based) and
// rewrites it in place: relative-reference tokens (ptgRefN, ptgAreaN) become their
// absolute forms, and every row or column flagged relative in a reference or area
// token gets the cell's row or column added. A token the walk does not know fails
// with "Formula at Row %d, column %d is not supported. Token Id: 0x%2x"; a token that
// runs past the array fails with "Error reading record".
void RebaseSharedTokens(std::uint8_t* tokens, std::size_t count, int row, int col);

}  // namespace xls
