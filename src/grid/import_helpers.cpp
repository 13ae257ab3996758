/*
 * Helpers for imports: line breaks made CR LF, a new grid carrying the target's layout settings,
 * and the swap of its content into the target inside one update bracket.
 */
#include "grid/import_helpers.h"

#include <cstring>

namespace grid {

std::string CrLfBreaks(std::string s) {
  // Two scans for one character each: find_first_of would look every character up in
  // the set.
  if (!std::memchr(s.data(), '\n', s.size()) && !std::memchr(s.data(), '\r', s.size())) return s;
  std::string out;
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      out += "\r\n";
      // CR LF counts as one break: "a\r\nb" and "a\nb" both give "a\r\nb", and a lone CR gives one
      // break too.
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

TSheetGrid FreshGridLike(const TSheetGrid& target, int cols, int rows) {
  TSheetGrid fresh;
  fresh.SetFixedRows(target.FixedRows());
  fresh.SetFixedCols(target.FixedCols());
  fresh.SetXYOffset(target.XYOffset());
  fresh.SetDefaultRowHeight(target.DefaultRowHeight());
  fresh.SetDefaultColWidth(target.DefaultColWidth());
  fresh.PrintSettings() = target.PrintSettings();
  fresh.SetColCount(cols);
  fresh.SetRowCount(rows);
  return fresh;
}

void ReplaceContent(TSheetGrid& target, TSheetGrid&& fresh) {
  fresh.SetVAlignment(vtaBottom);
  target.BeginUpdate();
  target.TakeContent(std::move(fresh));
  target.EndUpdate();
}

}  // namespace grid
