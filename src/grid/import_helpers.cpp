#include "grid/import_helpers.h"

#include <algorithm>

namespace grid {

std::string CrLfBreaks(std::string s) {
  // A plain loop: find_first_of would look each character up in the set.
  if (std::none_of(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; })) return s;
  std::string out;
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      out += "\r\n";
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
