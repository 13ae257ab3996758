// What every importer of a sheet into the grid does alike: texts with CR LF line
// breaks, a fresh grid laid out like the target, and the target's content replaced in
// one update once the import has succeeded.
#pragma once

#include <string>
#include <string_view>

#include "grid/sheet_grid.h"

namespace grid {

// Every line break (LF, CR or CR LF) as CR LF; a text without breaks comes back as it is.
std::string CrLfBreaks(std::string s);

// An empty grid of Cols x Rows with the target's fixed rows and columns, offsets,
// default sizes and print settings.
TSheetGrid FreshGridLike(const TSheetGrid& target, int cols, int rows);

// Puts fresh's content into target inside one update bracket, vertical alignment at
// the bottom as an imported sheet shows.
void ReplaceContent(TSheetGrid& target, TSheetGrid&& fresh);

}  // namespace grid
