/*
 * Holds the fixed data behind cell formats: a compile-time default colour palette, converted from
 * 0xRRGGBB source values into 0x00BBGGRR, and a table of built-in number-format texts indexed by
 * format id. BuiltInFormat is the entry point for texts. It sends ids 14 and 22 to
 * LocaleDateFormat, which builds them from the locale and uses the table entries only when the
 * locale pattern gives no order. Both tables are constexpr, so nothing here holds mutable state.
 */
#include "xls/sheet/format_tables.h"

#include <string_view>

namespace xls {

namespace {

// Swaps the red and blue bytes and keeps green, so 0x123456 becomes 0x563412; any bits above the
// low 24 are dropped.
constexpr std::uint32_t FromRgb(std::uint32_t rrggbb) {
  return ((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16);
}

constexpr std::array<std::uint32_t, kPaletteSize> MakeDefaultPalette() {
  constexpr std::uint32_t rgb[kPaletteSize] = {
      0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
      0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
      0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
      0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
      0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
      0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
      0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
  };
  std::array<std::uint32_t, kPaletteSize> out{};
  for (int i = 0; i < kPaletteSize; ++i) out[i] = FromRgb(rgb[i]);
  return out;
}

// Built at compile time, so the stored palette is already in the red-in-low-byte order that
// DefaultPalette promises.
constexpr auto kDefaultPalette = MakeDefaultPalette();

// Built-in texts of ids 0-49; ids 14 and 22 hold their fallbacks.
constexpr std::string_view kBuiltIn[50] = {
    "",                                 // 0 general
    "0",                                // 1
    "0.00",                             // 2
    "#,##0",                            // 3
    "#,##0.00",                         // 4
    "", "", "", "",                     // 5-8
    "0%",                               // 9
    "0.00%",                            // 10
    "0.00E+00",                         // 11
    "?/?",                              // 12
    "# ?\?/??",                         // 13
    "mm/dd/YYYY",                       // 14 (locale)
    "DD-MMM-YY",                        // 15
    "DD-MMM",                           // 16
    "MMM-YY",                           // 17
    "h:mm AM/PM",                       // 18
    "h:mm:ss AM/PM",                    // 19
    "hh:mm",                            // 20
    "hh:mm:ss",                         // 21
    "mm/dd/YYYY hh:mm",                 // 22 (locale)
    "", "", "", "", "", "", "", "",     // 23-30
    "", "", "", "", "", "",             // 31-36
    "#,##0 _$;-#,##0 _$",               // 37
    "#,##0 _$;[Red]-#,##0 _$",          // 38
    "#,##0.00 _$;-#,##0.00 _$",         // 39
    "#,##0.00 _$;[Red]-#,##0.00 _$",    // 40
    "", "", "", "",                     // 41-44
    "mm:ss",                            // 45
    "[h]:mm:ss",                        // 46
    "mm:ss,0",                          // 47
    "##0.0E+0",                         // 48
    "@",                                // 49
};

}  // namespace

const std::array<std::uint32_t, kPaletteSize>& DefaultPalette() { return kDefaultPalette; }

std::string LocaleDateFormat(const TFormatSettings& locale, bool withTime) {
  const std::string& sep = locale.DateSeparator;
  std::string date;
  // Only the first y, m or d letter of the pattern, in either case, decides the order; other
  // characters are skipped and the rest of the pattern is ignored. For "dd.MM.yyyy" with separator
  // "." the result is "dd.mm.YYYY".
  for (char c : locale.ShortDateFormat) {
    if (c == 'y' || c == 'Y') {
      date = "YYYY" + sep + "mm" + sep + "dd";
    } else if (c == 'm' || c == 'M') {
      date = "mm" + sep + "dd" + sep + "YYYY";
    } else if (c == 'd' || c == 'D') {
      date = "dd" + sep + "mm" + sep + "YYYY";
    } else {
      continue;
    }
    break;
  }
  // A pattern with none of those letters, including an empty one, yields the table text, whose
  // separators are fixed rather than taken from the locale.
  if (date.empty()) return std::string(kBuiltIn[withTime ? 22 : 14]);
  // With TimeSeparator ":" the example above becomes "dd.mm.YYYY hh:mm".
  if (withTime) date += " hh" + locale.TimeSeparator + "mm";
  return date;
}

std::string BuiltInFormat(int formatId, const TFormatSettings& locale) {
  if (formatId == 14) return LocaleDateFormat(locale, false);
  if (formatId == 22) return LocaleDateFormat(locale, true);
  // The locale ids are tested before this range check, so they never reach the table. A negative
  // id or one of 50 and up returns empty, as does any id whose slot is empty, such as 0 or 5.
  if (formatId < 0 || formatId >= 50) return {};
  return std::string(kBuiltIn[formatId]);
}

}  // namespace xls
